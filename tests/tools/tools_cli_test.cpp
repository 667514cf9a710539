// The format tools on the command line: what they write reads back, and bad
// input is refused with a message and a failing exit status.
#include "test_paths.h"
#include "app/filectrl.h"
#include "app/file_io.h"
#include "app/mem_tag.h"
#include "app/sys_file.h"
#include "app/texfile.h"
#include "engine/lag_loader.h"
#include "platform/file_layer.h"
#include "tools/lib/image_io.h"
#include "tools/lib/sys_file_writer.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the built tools as child processes inside a temporary folder, then reads their files back
// through the engine's own loaders or compares them with the library writers' bytes. Each run
// comes back as an exit status and one text that mixes standard output and errors. Refusals are
// judged by both: the status must fail and the text must hold the expected reason. A status of -1
// means the pipe could not be opened or there was no normal exit.
struct ToolRun {
    int status;
    std::string output;
};

// Runs a tool of the build with its arguments, output and errors captured.
ToolRun tool(const std::string& name, const std::string& args)
{
    // The arguments reach a shell unquoted, so callers do their own quoting and escaping. popen
    // reads standard output only, hence the redirect that brings error messages along.
    std::string cmd = std::string(TAV_BINARY_DIR) + "/" + name + " " + args + " 2>&1";
    ToolRun r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    // A line longer than 511 characters arrives in pieces, which the appending joins again.
    // Reading to the end before pclose keeps a talkative tool from blocking on a full pipe.
    while (std::fgets(buf, sizeof buf, p))
        r.output += buf;
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(ToolsCli, WritersReadBack)
{
    TempDir dir;
    // The tools and loaders below use relative names, which must resolve in the temporary folder.
    // Declared after dir, so it is destroyed before it.
    ChangeDir cd(dir.path());
    std::string big(20000, 'z');
    // Breaks up the run of z with changing letters: index 0 gets 'a', 7 gets 'h', 14 gets 'b'.
    for (size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>('a' + i % 13);
    dir.write("big.bin", big);
    dir.write("small.txt", "small");

    ASSERT_EQ(tool("mklzss", "big.bin big.lz").status, 0);
    ASSERT_EQ(tool("mkpack", "game.pak --lzss tex/big.bin=big.bin b.txt=small.txt").status, 0);
    {
        CloseSearchSlots();
        ASSERT_TRUE(OpenPackFile("game.pak"));
        // The first name finds the entry packed as tex/big.bin, so case and slash direction must
        // not matter; the second is the loose file from mklzss. Both must come out unpacked, equal
        // to the original bytes.
        for (const char* name : {"TEX\\BIG.BIN", "big.lz"}) {
            void* data = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(LoadFileData(name, &data, &size)) << name;
            EXPECT_EQ(std::string(static_cast<char*>(data), size), big) << name;
            FreeAllocated(data);
        }
        // Open packs are state shared by the whole process, so they are closed before the archive
        // checks.
        CloseSearchSlots();
    }

    dir.write("voice.ogg", "outside data");
    ASSERT_EQ(tool("mkarc", "TAV_BASE.DAT DID_BIG=big.bin VID_X@voice.ogg").status, 0);
    ASSERT_EQ(tool("mklist", "TAV_BOOT.DAT TAV_BASE.DAT").status, 0);
    // The order matters: the folder is set first, then the list is opened, and only then can
    // labels from the archive it names be loaded.
    game_folder_set(dir.path().c_str());
    cls_filectrl_init();
    ASSERT_EQ(cls_filectrl_list_open("TAV_BOOT.DAT"), 0);
    for (auto [label, want] : {std::pair<const char*, std::string>{"DID_BIG", big}, {"VID_X", "outside data"}}) {
        void* block = cls_filectrl_load(label);
        ASSERT_NE(block, nullptr) << label;
        EXPECT_EQ(std::string(static_cast<char*>(block), cls_filectrl_load_size), want) << label;
        mem_tag_free(block);
    }

    image_rgba img;
    img.w = 6;
    img.h = 3;
    // 18 is 6 x 3 pixels. Red and alpha carry the pixel's index, so a misplaced pixel shows up in
    // the checks below.
    for (uint32_t i = 0; i < 18; ++i)
        img.rgba.insert(img.rgba.end(), {static_cast<uint8_t>(i), 50, 100, static_cast<uint8_t>(200 + i)});
    std::string error;
    ASSERT_TRUE(png_write(dir / "pic.png", img, error)) << error;
    ASSERT_EQ(tool("mktexfile", "pic.png pic.tex --origin 5,2").status, 0);
    bytes_t tex = dir.read("pic.tex");
    texfile_place place{};
    uint8_t* tga = texfile_to_tga(tex.data(), static_cast<uint32_t>(tex.size()), &place);
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(load_u16le(tga + 12), 16);  // pow2(8 + 5)
    // Skips the 18 header bytes, then row 2 and column 5 of a 16-pixel-wide picture: 37 pixels of
    // 4 bytes, so byte 166. Bytes are in blue, green, red, alpha order. With the rows upside down,
    // alpha here would be 212 instead of 200.
    const uint8_t* px = tga + 18 + (2 * 16 + 5) * 4;  // the picture's first pixel
    EXPECT_EQ(px[0], 100);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(px[3], 200);
    mem_tag_free(tga);

    ASSERT_EQ(tool("mklag", "pics.lag face=pic.png:1 face2=pic.png").status, 0);
    CLagLoader lag;
    // Load reports success with a null pointer, and FACE2 must match the entry given as face2.
    ASSERT_EQ(lag.Load("pics.lag", "FACE2"), nullptr);
    EXPECT_EQ(lag.width, 6u);
    EXPECT_EQ(lag.GetBuffer()[128 + 3], 200);

    ASSERT_EQ(tool("mksysfile", "TAV_SYS.SAV").status, 0);
    EXPECT_EQ(dir.read("TAV_SYS.SAV"), sys_file_write_defaults());
    ASSERT_EQ(tool("mksysfile", "PRESET.SAV --preset").status, 0);
    EXPECT_EQ(dir.read("PRESET.SAV"), sys_file_write_preset());
}

TEST(ToolsCli, BadInputIsRefusedWithAMessage)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("a.bin", "a");
    dir.write("not.png", "not a picture");
    struct {
        const char* tool;
        std::string args;
        // A piece of text that must occur somewhere in the output, not the whole message. In the
        // first case the shell turns the doubled backslash into one, so A\B has to clash with a/b.
        // The 39-letter label is one over the limit.
        const char* says;
    } cases[] = {
        {"mkpack", "out.pak a/b=a.bin A\\\\B=a.bin", "same name CRC"},
        {"mkpack", "out.pak missing=missing.bin", "missing.bin"},
        {"mkpack", "out.pak noequals", "NAME=FILE"},
        {"mkarc", "out.dat " + std::string(39, 'L') + "=a.bin", "longer than 38"},
        {"mkarc", "out.dat VID_X@../up.ogg", "not a plain file name"},
        {"mkarc", "out.dat VID_X@sub/x.ogg", "not a plain file name"},
        {"mklist", "out.lst \"has blank.dat\"", "blank"},
        {"mktexfile", "not.png out.tex", "not.png"},
        {"mklag", "out.lag waytoolongname123=not.png", "not.png"},
        {"mklzss", "missing.bin out.lz", "missing.bin"},
        {"mksysfile", "out.sav --bogus", "usage"},
        // an option it does not know is no game folder to fill
        {"tav_demodata", "--help", "usage"},
        {"tav_demodata", "-h", "usage"},
        {"tav_demodata", "game --bogus", "usage"},
        {"tav_demodata", "--pictures", "usage"},
    };
    for (const auto& c : cases) {
        ToolRun r = tool(c.tool, c.args);
        EXPECT_NE(r.status, 0) << c.tool << " " << c.args;
        // The status alone would also fail for a tool that never started; the text ties the
        // failure to its cause.
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.tool << " " << c.args << ": " << r.output;
    }
    // A refused run must not leave a folder named after one of its arguments, not even game, which
    // came before the bad option.
    for (const char* made : {"--help", "-h", "game", "--pictures"})
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/" + made)) << made;
}

// mksave --show reads a slot or a system file; a file of another size, or a
// slot that fails the record check (a zeroed one), exits 1 with the reason.
TEST(ToolsCli, MksaveShowExitsWithTheFilesVerdict)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    ASSERT_EQ(tool("mksave", "started good.sav").status, 0);
    // Ten characters, the count the error message must report.
    dir.write("short.sav", "not a save");
    // Large enough to get past the size check, so that the blank record is the reason given.
    dir.write("zero.sav", std::vector<uint8_t>(19663044, 0));
    const bytes_t sys = sys_file_write_defaults();
    dir.write("TAV_SYS.SAV", std::vector<uint8_t>(sys.begin(), sys.end()));
    struct {
        const char* file;
        int status;
        const char* says;
    } cases[] = {
        {"good.sav", 0, "\"valid\":true"},
        {"short.sav", 1, "\"error\":\"it is 10 bytes"},
        {"zero.sav", 1, "\"error\":\"the record is blank\""},
        {"TAV_SYS.SAV", 0, "\"kind\":\"system\""},
        {"missing.sav", 1, "missing.sav"},
    };
    for (const auto& c : cases) {
        const ToolRun r = tool("mksave", std::string("--show ") + c.file);
        // The exact status is compared here, so a run without a normal exit, reported as -1,
        // cannot pass for a refusal.
        EXPECT_EQ(r.status, c.status) << c.file << ": " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.file << ": " << r.output;
    }
}

// engine_shot model on a compressed sample whose first block lost its
// signature: the reader's reason, with the block and its place, and exit 1.
TEST(ToolsCli, EngineShotSaysWhyAModelIsRefused)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    ASSERT_EQ(tool("mkxfile", "--samples .").status, 0);
    bytes_t bytes;
    ASSERT_TRUE(tool_read_file("cube_zip.x", bytes));
    // Guards the write to index 24 just below.
    ASSERT_GT(bytes.size(), 24u);
    // Block 0 starts at byte 20 and its sizes fill bytes 20 to 23, so the message names byte 20
    // although the damage is at 24.
    bytes[24] = 'X';  // the "CK" of block 0, after the header, the total and two sizes
    dir.write("broken_zip.x", bytes);
    const ToolRun r = tool("engine_shot", "model broken_zip.x shot.png");
    // Without a graphics device the run says nothing about the model, so this comes before the
    // status check.
    if (r.output.find("no device") != std::string::npos)
        GTEST_SKIP() << "no OpenGL 3.3 context here: " << r.output;
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("engine_shot: \"broken_zip.x\" could not be loaded as a model: compressed X file: "
                            "block 0 at byte 20: no \"CK\" signature"),
              std::string::npos)
        << r.output;
}
