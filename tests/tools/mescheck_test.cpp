// The script checker: the demo story passes it (text and built files, with
// the demo archives); a fixture of broken lines is named line by line, on
// the command line too; overlong captions, full effect queues, deep calls
// and big flag numbers are found; unreadable, overlong and never-shown
// lines are named and the check goes on past them.
#include "test_paths.h"
#include "temp_dir.h"
#include "flow/mes_dat.h"
#include "tools/lib/demodata.h"
#include "tools/lib/mes_writer.h"
#include "tools/lib/mescheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <sys/wait.h>

using namespace std::string_literals;

namespace {

std::string read_text(const std::string& path)
{
    bytes_t b;
    EXPECT_TRUE(tool_read_file(path, b)) << path;
    return std::string(b.begin(), b.end());
}

std::set<std::string> wheres(const std::vector<mescheck_fault>& faults)
{
    std::set<std::string> out;
    for (const mescheck_fault& f : faults)
        out.insert(f.where);
    return out;
}

// The command-line checker on one file: its exit status (-1 when it did not
// exit) and everything it printed.
std::pair<int, std::string> mescheck_run(const std::string& file)
{
    FILE* p = ::popen((std::string(TAV_BINARY_DIR) + "/mescheck " + file + " 2>&1").c_str(), "r");
    if (!p)
        return {-1, "popen failed"};
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    const int st = ::pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

}  // namespace

TEST(MesCheck, TheDemoStoryPasses)
{
    for (const char* f : {"mes_00.txt", "mes_01.txt"}) {
        const std::string path = std::string(TAV_SOURCE_DIR) + "/tools/story/" + f;
        const auto faults = mescheck_text(read_text(path), f, {});
        for (const mescheck_fault& x : faults)
            ADD_FAILURE() << x.text();
        mes_writer w;
        std::string err;
        ASSERT_TRUE(mes_text_parse(read_text(path), w, err)) << err;
        EXPECT_TRUE(mescheck_file(w.build(), f, {}).empty()) << f;
    }
}

TEST(MesCheck, EveryBrokenLineIsNamed)
{
    const std::string path = std::string(TAV_SOURCE_DIR) + "/tests/tools/data/broken_story.txt";
    mescheck_opts opts;
    opts.label_known = [](const std::string& l) { return l == "CID_BG_04" || l == "CID_DEMO_CG01"; };
    const auto faults = mescheck_text(read_text(path), "broken", opts);
    std::string all;
    for (const mescheck_fault& x : faults)
        all += x.text() + "\n";
    // Lines 7..21 each hold one fault (16 the closing PEND is fine, 20 two),
    // and the label of line 24 is not in the table.
    const std::set<std::string> expected = {"broken:7",  "broken:8",  "broken:9",  "broken:10", "broken:11",
                                            "broken:12", "broken:13", "broken:14", "broken:15", "broken:17",
                                            "broken:18", "broken:19", "broken:20", "broken:21", "broken:24"};
    EXPECT_EQ(wheres(faults), expected) << all;
    EXPECT_EQ(faults.size(), expected.size()) << all;
    EXPECT_NE(all.find("broken:8: unknown command: #NOPE:1"), std::string::npos) << all;
    EXPECT_NE(all.find("broken:7: picture CID_NO_SUCH_PICTURE is in no archive"), std::string::npos) << all;
    EXPECT_NE(all.find("broken:24: event label NOT_A_LABEL"), std::string::npos) << all;
}

TEST(MesCheck, CaptionsQueuesCallsAndFlagsBeyondTheirRoom)
{
    std::string text = "*DEMO_TOUR\n#TYPE_OP\n";
    for (int i = 0; i < 25; ++i)
        text += "caption\n";
    text += "#TYPE_OP_END\n";
    for (int i = 0; i < 65; ++i)
        text += "#MWFL:1\n";
    text += "#CALL:DEMO_CALL1\n";
    text += "*DEMO_CALL1\n#CALL:DEMO_CALL1\n";
    const auto faults = mescheck_text(text, "t", {});
    std::string all;
    for (const mescheck_fault& x : faults)
        all += x.text() + "\n";
    EXPECT_NE(all.find("t:27: caption longer than 24 rows"), std::string::npos) << all;
    EXPECT_NE(all.find("t:93: timed-effect queue past 64 entries"), std::string::npos) << all;
    EXPECT_NE(all.find("t:94: CALL nests more than 8 deep"), std::string::npos) << all;
    EXPECT_NE(all.find("t:96: CALL nests more than 8 deep"), std::string::npos) << all;
}

// Lines the game cannot read, or reads and never shows, are named one by
// one and the check goes on past them (line numbers from the case's text).
TEST(MesCheck, BadAndNeverShownLinesAreNamedAndTheCheckGoesOn)
{
    std::string aa126;  // double-byte characters (the window drops single bytes)
    for (int i = 0; i < 126; ++i)
        aa126 += "\xe3\x81\x82";
    const std::string aa127 = aa126 + "\xe3\x81\x82";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> faults;  // "t:N: reason" beginnings, in order
    } cases[] = {
        {"a line with no Shift-JIS form", "*DEMO_TOUR\n\xf0\x9f\x98\x80\n#NOPE\n",
         {"t:2: text has no Shift-JIS form", "t:3: unknown command"}},
        {"a line holding a NUL byte", "*DEMO_TOUR\nab\0c\n#NOPE\n"s,
         {"t:2: text holds a NUL byte", "t:3: unknown command"}},
        {"an event label holding a NUL byte", "*DEMO_TOUR\0x\n#NOPE\n"s,
         {"t:1: event label holds a NUL byte", "t:2: unknown command"}},
        {"text before the first event", "stray\n*DEMO_TOUR\n#NOPE\n",
         {"t:1: text before the first event", "t:3: unknown command"}},
        {"picture commands without a picture", "*DEMO_TOUR\n#BG\n#CG0:\n#STM:DEMO_ST01\n",
         {"t:2: picture command without a picture name", "t:3: picture command without a picture name"}},
        {"a story line past the window's 127 characters",
         "*DEMO_TOUR\n" + aa127 + "\nname\xe3\x80\x8c" + aa126 + "\xe3\x80\x8d\n" + aa127 + "a\xe3\x81\x82\n",
         {"t:4: story line longer than the text window's 127 characters"}},
        {"story lines after DRAW and EVT_CHK_END",
         "*DEMO_TOUR\n#DRAW\nlost\n#EVT_CHK_END\nlost too\nshown\n#DRAW\n#END\n",
         {"t:3: story line never shows: the runner passes over the line after #DRAW",
          "t:5: story line never shows: the runner passes over the line after #EVT_CHK_END"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto faults = mescheck_text(c.text, "t", {});
        std::string all;
        for (const mescheck_fault& x : faults)
            all += x.text() + "\n";
        EXPECT_EQ(faults.size(), c.faults.size()) << all;
        if (faults.size() != c.faults.size())
            continue;
        for (size_t i = 0; i < faults.size(); ++i)
            EXPECT_EQ(faults[i].text().compare(0, c.faults[i].size(), c.faults[i]), 0) << all;
    }
}

TEST(MesCheck, CommandLineNamesFileAndLineAndFails)
{
    const std::string broken = std::string(TAV_SOURCE_DIR) + "/tests/tools/data/broken_story.txt";
    const std::string good = std::string(TAV_SOURCE_DIR) + "/tools/story/mes_00.txt";
    // A NUL byte in a line is named like any other fault, not a crash.
    TempDir dir;
    const std::string nul_text = "*DEMO_TOUR\nab\0c\n"s;
    dir.write("nul.txt", bytes_t(nul_text.begin(), nul_text.end()));
    const std::string nul = dir / "nul.txt";
    for (const auto& [file, want] : {std::pair{good, 0}, std::pair{broken, 1}, std::pair{nul, 1}}) {
        const auto [status, out] = mescheck_run(file);
        EXPECT_EQ(status, want) << out;
        if (file == nul)
            EXPECT_EQ(out, file + ":2: text holds a NUL byte\n");
        else if (want)
            EXPECT_NE(out.find(file + ":8: unknown command: #NOPE:1"), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
    }
}

// A text line holding a NUL byte (which the built file could not hold) is a
// fault like any other, named by file and line, never an abort; a text with
// no Shift-JIS form is named the same way.
TEST(MesCheck, ANulByteOrAnUnwritableLineIsNamedByFileAndLine)
{
    TempDir dir;
    const std::string nul_line = std::string("*DEMO_TOUR\n#END\n*DEMO_CALL1\nHero\xe3\x80\x8c") + '\0' + "text\n";
    dir.write("nul.txt", std::vector<uint8_t>(nul_line.begin(), nul_line.end()));
    const std::string text_mes = "*DEMO_TOUR\n\xf0\x9f\x98\x80\n";
    dir.write("emoji.txt", std::vector<uint8_t>(text_mes.begin(), text_mes.end()));
    for (const auto& [name, want] : {std::pair{std::string("nul.txt"), std::string(":4: text holds a NUL byte")},
                                     std::pair{std::string("emoji.txt"), std::string(":2: text has no Shift-JIS form")}}) {
        const std::string file = dir / name;
        const auto [status, out] = mescheck_run(file);
        EXPECT_EQ(status, 1) << out;
        EXPECT_EQ(out, file + want + "\n");
    }
}
