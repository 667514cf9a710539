// Story-line splitting: names ended by "「" or "：", the hero-name marker,
// voice tokens, line breaks, the hanging rows of mode 1 and the output
// capacities.
#include "app/mes_line.h"

#include "app/sys_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
// The units of a text back as bytes, markers as their two letters.
std::string bytes_of(const uint16_t* u)
{
    std::string s;
    for (; u[0] || u[1]; ++u) {
        s += char(u[0] & 0xff);
        if (u[0] >> 8)
            s += char(u[0] >> 8);
    }
    return s;
}

struct split_out {
    uint16_t text[512];
    char voice[64];
    char name[64];
    int n;
};

split_out run(const char* line, int mode, int columns = 0)
{
    split_out o{};
    std::memset(&o, 0x55, sizeof o);
    o.n = mes_line_split(line, o.text, 512, o.voice, sizeof o.voice, o.name, sizeof o.name, mode, columns);
    return o;
}

void hero_set(const char* name)
{
    std::memset(sys_file.hero_name, 0, sizeof sys_file.hero_name);
    std::strncpy(sys_file.hero_name, name, sizeof sys_file.hero_name - 1);
}
}  // namespace

TEST(MesLine, SplitsNameTextAndVoice)
{
    hero_set("ユウ");
    struct row {
        const char* line;
        int mode;
        const char* name;
        const char* text;
        const char* voice;
    };
    const row rows[] = {
        {"アリス「こんにちは」", 0, "アリス", "「こんにちは」", ""},
        {"アリス「こんにちは」", 2, "アリス", "「こんにちは」", ""},
        {"アリス：こんにちは", 0, "アリス", "こんにちは", ""},
        {"アリス：こんにちは", 1, "アリス", "アリスこんにちは", ""},
        {"アリス「やあ」", 1, "アリス", "アリス「やあ」", ""},
        // A line break or a marker before the name's end: no name.
        {"あいう\r\nえお「か」", 0, "", "あいうCRえお「か」", ""},
        {"あいWA0030う「か」", 0, "", "あいWA0030う「か」", ""},
        // Lone CR and lone LF both break; markers and digits pass.
        {"あ\rい\nうSI0012CLえ", 0, "", "あCRいCRうSI0012CLえ", ""},
        // Voice tokens anywhere, spaces dropped; other tokens vanish.
        {"[V A 01]アリス「や[x y]あ」", 0, "アリス", "「やあ」", "VA01"},
        {"ア[ V_02 ]イ", 0, "", "アイ", "V_02"},
        // The hero-name marker, as speaker and inside the speech.
        {"NA00「よし」", 0, "ユウ", "「よし」", ""},
        {"アNA00イ", 0, "", "アユウイ", ""},
        // Other single bytes are dropped.
        {"ab!あ", 0, "", "あ", ""},
        {"", 0, "", "", ""},
    };
    for (const row& r : rows) {
        const split_out o = run(r.line, r.mode, 40);
        EXPECT_EQ(std::string(o.name), r.name) << r.line;
        EXPECT_EQ(bytes_of(o.text), r.text) << r.line;
        EXPECT_EQ(std::string(o.voice), r.voice) << r.line;
        EXPECT_EQ(o.text[o.n], 0) << r.line;
        EXPECT_EQ(o.text[o.n + 1], 0) << r.line;
    }
}

TEST(MesLine, HeroNameRules)
{
    hero_set("");
    EXPECT_STREQ(run("NA00：はい", 0).name, "（仮です）");
    hero_set("ユウ");
    mes_line_default_name = 1;
    EXPECT_STREQ(run("NA00：はい", 0).name, "主人公");
    // The flag is one-shot.
    EXPECT_EQ(mes_line_default_name, 0);
    EXPECT_STREQ(run("NA00：はい", 0).name, "ユウ");
}

TEST(MesLine, ModeOneHangsWrappedRowsUnderTheSpeech)
{
    // A 3-character name with 10 columns: the first row holds the name,
    // "「" and six characters; later rows 4 spaces and six characters.
    const split_out o = run("アリス「一二三四五六七八九十壱弐参四五」", 1, 10);
    const std::string text = bytes_of(o.text);
    EXPECT_EQ(text, "アリス「一二三四五六"
                    "　　　　七八九十壱弐"
                    "　　　　参四五」");
    // Line breaks do not restart the count.
    EXPECT_EQ(bytes_of(run("アリス「一二三四五\r\n六七」", 1, 10).text), "アリス「一二三四五CR六"
                                                                      "　　　　七」");
    // Without a name nothing hangs.
    EXPECT_EQ(bytes_of(run("一二三四五六七八九十壱弐", 1, 10).text), "一二三四五六七八九十壱弐");
    // The hero name wrapping inside a row hangs by the hero name's length.
    hero_set("ユウキ");
    EXPECT_EQ(bytes_of(run("ア「一二三四五六七NA00」", 1, 10).text), "ア「一二三四五六七ユ"
                                                                     "　　　　ウキ」");
}

TEST(MesLine, OutputsAreCutAtTheirCapacityOnACharacterBoundary)
{
    uint16_t text[6];
    std::memset(text, 0x55, sizeof text);
    char voice[4] = "zzz", name[5] = "zzzz";
    const int n = mes_line_split("アイウ「あいうえお」[V1234]", text, 6, voice, sizeof voice, name, sizeof name, 0, 0);
    EXPECT_EQ(n, 4);  // four units and the two zero units
    EXPECT_EQ(bytes_of(text), "「あいう");
    EXPECT_STREQ(voice, "V12");
    EXPECT_STREQ(name, "アイ");  // a third character would need 7 bytes
    // A null name output and tiny outputs are harmless.
    EXPECT_EQ(mes_line_split("ア「イ」", text, 2, voice, 1, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_STREQ(voice, "");
}

TEST(MesLine, PlainTextForm)
{
    char text[64], voice[16], name[16];
    mes_line("NA00「やあ\r\nまた」[V9]", text, sizeof text, voice, sizeof voice, name, sizeof name, "ケン", "タナカ");
    EXPECT_STREQ(name, "ケン");
    EXPECT_STREQ(text, "「やあCRまた」");
    EXPECT_STREQ(voice, "V9");
}
