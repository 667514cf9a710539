// The start's check of the data archives: each archive of the demo set,
// zeroed, ends the start with exit code 1 and is named with a label it
// lacks, in the box (on the terminal) and in LOG.TXT; the set whole starts.
#include "game_folder.h"
#include "platform/data_needs.h"
#include "tools/lib/crc32_fast.h"
#include "tools/lib/image_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <sys/wait.h>

namespace {

int run(const TempDir& dir, const std::string& settings)
{
    const std::string command = "cd " + (dir / "game") +
                                " && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TAV_D3D9_BACKEND=null "
                                "ASAN_OPTIONS=detect_leaks=0 XDG_CONFIG_HOME=" +
                                (dir / "config") + " XDG_RUNTIME_DIR=" + (dir / "runtime") + " " + settings +
                                " ./tav > " + (dir / "out.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The demo data set in dir/game with the log on, so that a fault is looked
// for in LOG.TXT too.
void demo_folder_with_log(const TempDir& dir)
{
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    std::vector<uint8_t> sys = dir.read("game/TAV_SYS.SAV");
    ASSERT_GT(sys.size(), 0x4d8u);
    sys[0x4d8] = 1;
    dir.write("game/TAV_SYS.SAV", sys);
}

}  // namespace

TEST(DataNeeds, AZeroedArchiveEndsTheStartNamingItAndALabel)
{
    TempDir dir;
    demo_folder_with_log(dir);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(run(dir, "TAV_FRAMES=3"), 0) << text_of(dir.read("out.txt"));

    for (const char* archive : {"TAV_BASE.DAT", "TAV_SE.DAT", "TAV_VOI.DAT", "TAV_FONT.DAT", "TAV_TABLE.DAT"}) {
        SCOPED_TRACE(archive);
        const std::string path = std::string("game/") + archive;
        const std::vector<uint8_t> whole = dir.read(path);
        ASSERT_FALSE(whole.empty());
        // The archives are linked to the shared cache: a new file, never a
        // write through the link.
        std::remove((dir / path).c_str());
        dir.write(path, std::vector<uint8_t>(whole.size(), 0));
        std::remove((dir / "game/LOG.TXT").c_str());
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find(std::string(archive) + " should hold it"), std::string::npos) << out;
        // The first label the check asks of the archive is the one named.
        std::string first;
        for (const cls_filectrl_need& need : game_data_needs())
            if (first.empty() && std::string(need.archive) == archive)
                first = need.label;
        EXPECT_NE(out.find(first + " is in none of the archives TAV_BOOT.DAT names"), std::string::npos) << out;
        EXPECT_NE(text_of(dir.read("game/LOG.TXT")).find(std::string(archive) + " should hold it"), std::string::npos);
        std::remove((dir / path).c_str());
        dir.write(path, whole);
    }
}

// A list that leaves out an archive of the set ends the start naming the
// list and the archives it lacks; a list cut inside a line names the line.
TEST(DataNeeds, AListLeavingOutAnArchiveEndsTheStartNamingTheListAndTheArchive)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::string whole = text_of(dir.read("game/TAV_BOOT.DAT"));
    const std::string without_table = [&] {
        std::string l = whole;
        l.erase(l.find("TAV_TABLE.DAT\r\n"), 15);
        return l;
    }();
    const struct {
        const char* what;
        std::string list;
        const char* says;
    } cases[] = {
        {"no table line", without_table, "TAV_BOOT.DAT leaves out TAV_TABLE.DAT, which the game needs"},
        {"the engine's archive alone", "TAV_BASE.DAT\r\n",
         "TAV_BOOT.DAT leaves out TAV_SE.DAT, TAV_VOI.DAT, TAV_FONT.DAT, TAV_TABLE.DAT, which the game needs"},
        {"cut at two thirds", whole.substr(0, whole.size() * 2 / 3),
         "TAV_BOOT.DAT leaves out TAV_FONT.DAT, TAV_TABLE.DAT, which the game needs"},
        {"cut inside the last line", whole.substr(0, whole.size() - 13), "TA is missing (line 7 of TAV_BOOT.DAT)"},
        // The program and the list itself are files, but no archives.
        {"the program named", "TAV\r\n" + whole, "TAV is not a data archive but a program (line 1 of TAV_BOOT.DAT)"},
        {"the list named", whole + "TAV_BOOT.DAT\r\n", "TAV_BOOT.DAT is not a data archive but text (line 8 of TAV_BOOT.DAT)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove((dir / "game/TAV_BOOT.DAT").c_str());
        dir.write("game/TAV_BOOT.DAT", c.list);
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    std::remove((dir / "game/TAV_BOOT.DAT").c_str());
    dir.write("game/TAV_BOOT.DAT", whole);
    EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 0) << text_of(dir.read("out.txt"));
}

namespace {

uint32_t u32_at(const std::vector<uint8_t>& a, size_t at)
{
    uint32_t v;
    std::memcpy(&v, a.data() + at, 4);
    return v;
}

// Where the archive's directory entry of the label lies (the directory's
// offset at 0x18, its count at 0x10, 64 bytes an entry: the name first),
// or 0.
size_t entry_of(const std::vector<uint8_t>& a, const std::string& label)
{
    for (uint32_t i = 0, dir_at = u32_at(a, 0x18); i < u32_at(a, 0x10); ++i)
        if (label == reinterpret_cast<const char*>(a.data() + dir_at + i * 64))
            return dir_at + i * 64;
    return 0;
}

// The label of the archive's last directory entry.
std::string last_label_of(const std::vector<uint8_t>& a)
{
    return reinterpret_cast<const char*>(a.data() + u32_at(a, 0x18) + (u32_at(a, 0x10) - 1) * 64);
}

}  // namespace

// A picture that is damaged (its header zeroed, a bit of a plane's row
// counts flipped) ends the start naming its label, its archive and what is
// wrong, instead of a screen or a table without its picture: the table's
// own, the title's, a later screen's and any other of the table's archive.
// A picture of the first screens that the set lacks is named with the
// archive that should hold it.
TEST(DataNeeds, ADamagedOrMissingPictureEndsTheStartNamingIt)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    std::map<std::string, std::vector<uint8_t>> whole;
    for (const char* archive : {"TAV_BASE.DAT", "TAV_TABLE.DAT"})
        whole[archive] = dir.read(std::string("game/") + archive);
    const struct {
        const char* archive;
        std::string label;
    } pictures[] = {
        {"TAV_TABLE.DAT", game_picture_needs().at(0)},
        {"TAV_BASE.DAT", "CID_TITLE"},
        {"TAV_BASE.DAT", "CID_SAVE_BG"},
        {"TAV_TABLE.DAT", last_label_of(whole["TAV_TABLE.DAT"])},
    };
    // Each case damages one archive of the set, then puts it back.
    auto expect_refused = [&](const char* archive, const std::vector<uint8_t>& damaged, const std::string& says) {
        const std::string path = std::string("game/") + archive;
        std::remove((dir / path).c_str());
        dir.write(path, damaged);
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find(says), std::string::npos) << out;
        std::remove((dir / path).c_str());
        dir.write(path, whole[archive]);
    };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.label);
        const std::vector<uint8_t>& a = whole[picture.archive];
        const size_t entry = entry_of(a, picture.label);
        ASSERT_NE(entry, 0u);
        const size_t data_at = u32_at(a, entry + 0x2c);
        // The first plane's first row count (big-endian, after the compression word).
        const uint32_t rec = u32_at(a, data_at + u32_at(a, data_at + 0x14));
        const size_t plane = data_at + rec + u32_at(a, data_at + rec + 0x48);
        ASSERT_EQ(a[plane] << 8 | a[plane + 1], 1) << "a run-length coded plane";
        const std::string source = picture.label + " in " + picture.archive;
        std::vector<uint8_t> zeroed = a;
        std::memset(zeroed.data() + data_at, 0, 64);
        expect_refused(picture.archive, zeroed, source + ": not a CLS_TEXFILE container");
        std::vector<uint8_t> flipped = a;
        flipped[plane + 2] ^= 0x40;
        expect_refused(picture.archive, flipped, source + ": CLS_TEXFILE: plane ");
    }
    for (const char* label : {"CID_LOGO", "CID_TITLE_SEL", "CID_WAKU_FRAME"}) {
        SCOPED_TRACE(label);
        std::vector<uint8_t> renamed = whole["TAV_BASE.DAT"];
        const size_t entry = entry_of(renamed, label);
        ASSERT_NE(entry, 0u);
        renamed[entry + 4] = 'X';
        expect_refused("TAV_BASE.DAT", renamed,
                       std::string(label) + " is in none of the archives TAV_BOOT.DAT names; TAV_BASE.DAT should hold it");
    }
    EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 0) << text_of(dir.read("out.txt"));
}

// One byte or word of a picture's header set (the storage, the format, the
// width, the height) or its record zeroed from the height on: the picture
// would be drawn blank, so the start ends naming it, its archive and the
// field, for the table's felt and the title alike.
TEST(DataNeeds, APictureWhoseHeaderItCannotDecodeEndsTheStartNamingIt)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const struct {
        const char* archive;
        const char* label;
        uint32_t at;     // in the image record
        uint32_t bytes;  // set to zero; 0x50 bytes: the record from its height on
        const char* says;
    } cases[] = {
        {"TAV_TABLE.DAT", "CID_MA_BG_SITA", 0x30, 1, "is not converted from interleaved storage"},
        {"TAV_TABLE.DAT", "CID_MA_BG_SITA", 0x31, 1, "format 0 is none of"},
        {"TAV_TABLE.DAT", "CID_MA_BG_SITA", 0x1c, 4, "has no pixel"},
        {"TAV_TABLE.DAT", "CID_MA_BG_SITA", 0x20, 4, "has no pixel"},
        {"TAV_TABLE.DAT", "CID_MA_BG_SITA", 0x20, 0x50, "format 0 is none of"},
        {"TAV_BASE.DAT", "CID_TITLE", 0x30, 1, "is not converted from interleaved storage"},
        {"TAV_BASE.DAT", "CID_TITLE", 0x1c, 4, "has no pixel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(c.at));
        const std::string path = std::string("game/") + c.archive;
        const std::vector<uint8_t> whole = dir.read(path);
        const size_t entry = entry_of(whole, c.label);
        ASSERT_NE(entry, 0u);
        const size_t data_at = u32_at(whole, entry + 0x2c);
        const size_t rec = data_at + u32_at(whole, data_at + u32_at(whole, data_at + 0x14));
        std::vector<uint8_t> damaged = whole;
        std::fill(damaged.begin() + long(rec + c.at), damaged.begin() + long(rec + c.at + c.bytes), 0);
        std::remove((dir / path).c_str());
        dir.write(path, damaged);
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find("a picture is damaged: " + std::string(c.label) + " in " + c.archive + ": CLS_TEXFILE: "),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        std::remove((dir / path).c_str());
        dir.write(path, whole);
    }
}

// A font page's character list or a story file with a stretch zeroed would
// leave the story's speaker and line, or a guide page, blank: the start
// ends naming the list or the file and what is wrong.
TEST(DataNeeds, ZeroedTextsEndTheStartNamingThem)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const struct {
        const char* archive;
        const char* label;
        double from, part;  // of the entry's data
        const char* says;
    } cases[] = {
        {"TAV_FONT.DAT", "DID_FONT26A_TXT", 0, 1,
         "a character list is damaged: DID_FONT26A_TXT in TAV_FONT.DAT: a NUL at byte 0 (row 0)"},
        {"TAV_FONT.DAT", "DID_FONT12B_TXT", 0.5, 0.1, "a character list is damaged: DID_FONT12B_TXT in TAV_FONT.DAT: a NUL"},
        {"TAV_BASE.DAT", "DID_MES_00_DAT", 0.5, 0.1, "DID_MES_00_DAT: event row "},
        {"TAV_BASE.DAT", "DID_MES_01_DAT", 0.9, 0.1, "DID_MES_01_DAT: event row "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = std::string("game/") + c.archive;
        const std::vector<uint8_t> whole = dir.read(path);
        const size_t entry = entry_of(whole, c.label);
        ASSERT_NE(entry, 0u);
        const size_t data_at = u32_at(whole, entry + 0x2c), size = u32_at(whole, entry + 0x30);
        std::vector<uint8_t> damaged = whole;
        const size_t from = data_at + size_t(double(size) * c.from), n = std::max<size_t>(1, size_t(double(size) * c.part));
        std::fill(damaged.begin() + long(from), damaged.begin() + long(std::min(from + n, data_at + size)), 0);
        std::remove((dir / path).c_str());
        dir.write(path, damaged);
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        std::remove((dir / path).c_str());
        dir.write(path, whole);
    }
}

namespace {

// A PNG of 8 x 8 pixels whose header says width x height (its checksum
// made good, so only the pixels can tell).
std::vector<uint8_t> png_declaring(const TempDir& dir, uint32_t width, uint32_t height)
{
    image_rgba image;
    image.w = image.h = 8;
    image.rgba.assign(8 * 8 * 4, 90);
    std::string error;
    EXPECT_TRUE(png_write(dir / "small.png", image, error)) << error;
    std::vector<uint8_t> png = dir.read("small.png");
    const auto put_be32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    put_be32(16, width);  // the IHDR chunk: length, type, then width and height
    put_be32(20, height);
    put_be32(29, crc32_fast(0, png.data() + 12, 17));
    return png;
}

// How many times the text holds the part.
int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

// A font page that is damaged (a PNG whose header declares a picture
// larger than a texture holds, named with its size; its data's second half
// zeroed; a PNG whose header is whole over zeroed pixels) ends the start
// naming its label and archive, instead of text drawn as white boxes or not
// at all.
TEST(DataNeeds, ADamagedFontPageEndsTheStartNamingIt)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(demo_game_folder_make(dir, error)) << error;
    const std::vector<uint8_t> whole = dir.read("game/TAV_FONT.DAT");
    const size_t entry = entry_of(whole, "CID_FONT20WA2_DAT");
    ASSERT_NE(entry, 0u);
    const size_t data_at = u32_at(whole, entry + 0x2c), size = u32_at(whole, entry + 0x30);
    // A PNG declaring the size in place of the page.
    auto declaring = [&](uint32_t side) {
        std::vector<uint8_t> a = whole;
        const std::vector<uint8_t> png = png_declaring(dir, side, side);
        EXPECT_LE(png.size(), size);
        std::copy(png.begin(), png.end(), a.begin() + long(data_at));
        const uint32_t png_size = uint32_t(png.size());
        std::memcpy(a.data() + entry + 0x30, &png_size, 4);
        return a;
    };
    std::vector<uint8_t> half_zeroed = whole;
    std::fill(half_zeroed.begin() + long(data_at + size / 2), half_zeroed.begin() + long(data_at + size), 0);
    // A PNG whose header is whole over zeroed pixel data.
    std::vector<uint8_t> pixels_zeroed = whole;
    std::vector<uint8_t> small = png_declaring(dir, 8, 8);
    std::fill(small.begin() + 33, small.end() - 12, 0);  // after the header chunk, before the end chunk
    std::copy(small.begin(), small.end(), pixels_zeroed.begin() + long(data_at));
    const uint32_t small_size = uint32_t(small.size());
    std::memcpy(pixels_zeroed.data() + entry + 0x30, &small_size, 4);
    const struct {
        std::vector<uint8_t> archive;
        const char* says;
    } cases[] = {
        {declaring(8192), "a picture of 8192x8192 has more pixels than 4096x4096"},
        {declaring(16384), "a picture of 16384x16384 has more pixels than 4096x4096"},
        {declaring(20000), "a picture of 20000x20000 is outside 1..16384 a side"},
        {half_zeroed, ""},
        {pixels_zeroed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::remove((dir / "game/TAV_FONT.DAT").c_str());
        dir.write("game/TAV_FONT.DAT", c.archive);
        EXPECT_EQ(run(dir, "TAV_FRAMES=3"), 1);
        const std::string out = text_of(dir.read("out.txt"));
        EXPECT_NE(out.find("a picture is damaged: CID_FONT20WA2_DAT in TAV_FONT.DAT: "), std::string::npos) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}

// A damaged sound (the title's music not Ogg Vorbis, the system sounds'
// data zeroed) plays nothing and the game goes on, but the first time each
// is asked for, the standard error stream and LOG.TXT name it and why.
TEST(DataNeeds, ADamagedSoundIsNamedOnceWhenItIsPlayed)
{
    TempDir dir;
    demo_folder_with_log(dir);
    ASSERT_FALSE(HasFatalFailure());
    std::remove((dir / "game/bgm/tav_title.ogg").c_str());
    dir.write("game/bgm/tav_title.ogg", std::string(5000, 'x'));
    std::vector<uint8_t> se = dir.read("game/TAV_SE.DAT");
    ASSERT_GT(se.size(), 64u);
    // Every entry's data, between the header and the directory.
    std::fill(se.begin() + 64, se.begin() + long(u32_at(se, 0x18)), 0);
    std::remove((dir / "game/TAV_SE.DAT").c_str());
    dir.write("game/TAV_SE.DAT", se);
    // The load row chosen (its sound), the list left (the cursor's and the
    // cancel's sounds), the load row chosen again.
    dir.write("input.txt", std::string("150 move 300 430\n152 click left\n200 press Escape\n"
                                       "240 move 300 430\n242 click left\n"));
    EXPECT_EQ(run(dir, "TAV_SEED=1 TAV_FRAMES=300 TAV_INPUT=" + (dir / "input.txt")), 0);
    const std::string out = text_of(dir.read("out.txt"));
    const std::string log = text_of(dir.read("game/LOG.TXT"));
    const std::string why = " cannot be played: unknown sound data: neither Ogg Vorbis nor RIFF/WAVE";
    for (const char* source : {"bgm/tav_title.ogg", "SEID_SYS_OK in TAV_SE.DAT", "SEID_SYS_SEL in TAV_SE.DAT",
                               "SEID_SYS_CANCEL in TAV_SE.DAT"}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(count_of(out, std::string("tav: ") + source + why), 1) << out;
        EXPECT_EQ(count_of(log, source + why), 1) << log;
    }
    // The decoder refused more often than the names were said: a sound
    // asked for again is not named again.
    EXPECT_GT(count_of(log, "unknown sound data") - count_of(log, why), count_of(log, why)) << log;
}
