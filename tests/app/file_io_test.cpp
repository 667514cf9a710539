// Whole-file loads and saves: the retry loop, the temporary file, what a
// failed save leaves, and file dates.
#include "app/file_io.h"
#include "app/page_block.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Records the traces, boxes and pauses of file loading and saving in order.
struct FileIoRecorder {
    static inline std::vector<std::string> events;
    file_io_services saved = file_io;
    FileIoRecorder()
    {
        events.clear();
        file_save_forget_grant();
        file_save_forget_failures();
        file_io.trace = [](const char* line) { events.push_back(std::string("trace ") + line); };
        file_io.message_box = [](const char* text, const char* caption) {
            events.push_back(std::string("box ") + caption + ":" + text);
        };
        file_io.sleep = [](DWORD ms) { events.push_back("sleep " + std::to_string(ms)); };
        file_io.fatal = [](const char* text) { events.push_back(std::string("fatal ") + text); };
    }
    ~FileIoRecorder()
    {
        file_io = saved;
        file_save_forget_grant();
        file_save_forget_failures();
    }
    static size_t count(const std::string& prefix)
    {
        size_t n = 0;
        for (const auto& e : events)
            n += e.rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace

TEST(FileIo, SaveAndLoadRoundTrip)
{
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    dir.write("SLOT.SAV", "an older and longer file than nothing");
    ASSERT_EQ(file_save("slot.sav", data.data(), 5000), 1);
    EXPECT_EQ(dir.read("SLOT.SAV"), data);
    EXPECT_FALSE(dir.exists("slot.sav"));
    EXPECT_FALSE(dir.exists("SLOT.SAV.tmp"));
    EXPECT_FALSE(dir.exists("slot.sav.tmp"));

    // A longer buffer than the file: the rest is zero, and that is no error.
    std::vector<uint8_t> back(6000, 0xEE);
    EXPECT_EQ(file_load("Slot.Sav", back.data(), 6000), 1);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(std::count(back.begin() + 5000, back.end(), 0), 1000);
    EXPECT_EQ(FileIoRecorder::count("box"), 0u);
    EXPECT_EQ(FileIoRecorder::count("sleep"), 0u);
}

// A sparse save leaves the pages never written as holes of the file: the
// file reads back byte for byte, at its whole size, over an older and
// longer file, whichever pages are written (none, the first, the last, all).
TEST(FileIo, ASparseSaveReadsBackWholeWithItsUnwrittenPagesLeftAsHoles)
{
    const size_t page = page_block_size();
    constexpr size_t kPages = 8;
    struct sparse_case {
        const char* what;
        std::vector<size_t> written;  // pages given a byte
    };
    const sparse_case cases[] = {
        {"nothing written", {}},
        {"the first and a middle page", {0, 3}},
        {"the last page alone", {kPages - 1}},
        {"every page", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    for (const sparse_case& c : cases) {
        SCOPED_TRACE(c.what);
        void* m = ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(m, MAP_FAILED);
        auto* block = static_cast<uint8_t*>(m);
        for (size_t k : c.written)
            block[k * page + 17] = uint8_t(k + 1);
        dir.write("SPARSE.SAV", std::string(kPages * page + 999, 'x'));
        // One byte short of the last page's end: the end is set, not written.
        const uint32_t size = uint32_t(kPages * page - 1);
        ASSERT_EQ(file_save_sparse("SPARSE.SAV", block, size), 1);
        const std::vector<uint8_t> back = dir.read("SPARSE.SAV");
        ASSERT_EQ(back.size(), size);
        EXPECT_EQ(std::memcmp(back.data(), block, size), 0);
        struct stat st{};
        ASSERT_EQ(::stat((dir.path() + "/SPARSE.SAV").c_str(), &st), 0);
        // Allocated no more than the written pages (and a block of the
        // file system's own for each), far short of the whole on a file
        // system that keeps holes.
        if (c.written.size() < kPages / 2) {
            EXPECT_LT(uint64_t(st.st_blocks) * 512, uint64_t(size) / 2);
        }
        ::munmap(m, kPages * page);
    }
    EXPECT_EQ(FileIoRecorder::count("box"), 0u);
}

TEST(FileIo, LoadOfMissingFileIsSilentAndOtherErrorsShowABox)
{
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    EXPECT_EQ(file_load("none.sav", buf, sizeof buf), 0);
    EXPECT_EQ(std::count(buf, buf + 8, 0), 8);
    EXPECT_TRUE(FileIoRecorder::events.empty());
    dir.mkdir("folder.sav");
    EXPECT_EQ(file_load("folder.sav", buf, sizeof buf), 0);
    ASSERT_EQ(FileIoRecorder::events.size(), 1u);
    EXPECT_EQ(FileIoRecorder::events[0].rfind("box Error:", 0), 0u);
}

TEST(FileIo, SaveThatAlwaysFailsTriesTenTimesAndKeepsTheOldFile)
{
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    dir.write("TAV_FILE.SAV", "precious");
    dir.mkdir("TAV_FILE.SAV.tmp");  // the temporary file can never be created
    uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(file_save("TAV_FILE.SAV", data, 4), 0);
    EXPECT_EQ(dir.read("TAV_FILE.SAV"), std::vector<uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));

    // Every line names the file with one separator (the log's lines too).
    std::string path = dir.path() + "/TAV_FILE.SAV";
    std::vector<std::string> want{"trace save:" + path};
    for (int t = 1; t <= 10; ++t) {
        want.push_back("trace file save open:err " + path);
        want.push_back("sleep 120");
        if (t == 4)
            want.push_back("sleep 120");  // the second chance, once per call
    }
    const std::string shown = dir.path() + "/TAV_FILE.SAV";
    want.push_back("trace file save err " + shown + ": 書き込みの権限がありません");
    want.push_back("box INFO: " + shown + "のセーブに失敗しました！！\n原因：書き込みの権限がありません");
    EXPECT_EQ(FileIoRecorder::events, want);

    // Once saving needed a second chance, the next failing save takes it
    // after its first try; it is told again.
    FileIoRecorder::events.clear();
    EXPECT_EQ(file_save("TAV_FILE.SAV", data, 4), 0);
    EXPECT_EQ(FileIoRecorder::count("box"), 1u);
    ASSERT_GE(FileIoRecorder::events.size(), 5u);
    EXPECT_EQ(FileIoRecorder::events[2], "sleep 120");
    EXPECT_EQ(FileIoRecorder::events[3], "sleep 120");
    EXPECT_EQ(FileIoRecorder::count("sleep"), 11u);
}

// The grant a failing save asks for: the file becomes readable and writable
// by its owner and writable by no one else (an old file another version
// opened to every user is closed again). It cannot make the save succeed
// (the temporary file is what fails), but once saving needed it, every file
// a later save writes is granted too, since each save is a new file.
TEST(FileIo, TheGrantLeavesTheFileWritableByItsOwnerAlone)
{
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    const auto mode = [&](const char* name) {
        struct stat st {};
        return ::stat((dir / name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(file_grant_everyone("NONE.SAV"), 0);
    EXPECT_EQ(file_grant_everyone(""), 0);
    dir.write("TAV_FILE.SAV", "precious");
    const struct {
        mode_t before, after;
    } grants[] = {{0666, 0644}, {0400, 0600}, {0620, 0600}, {0604, 0604}};
    for (const auto& g : grants) {
        ::chmod((dir / "TAV_FILE.SAV").c_str(), g.before);
        EXPECT_EQ(file_grant_everyone("tav_file.sav"), 1);
        EXPECT_EQ(mode("TAV_FILE.SAV"), unsigned(g.after)) << std::oct << g.before;
    }

    // A session that lets every account write what it makes (umask 0).
    const mode_t mask = ::umask(0);
    ::chmod((dir / "TAV_FILE.SAV").c_str(), 0666);
    dir.mkdir("TAV_FILE.SAV.tmp");
    uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(file_save("TAV_FILE.SAV", data, 4), 0);
    EXPECT_EQ(mode("TAV_FILE.SAV"), 0644u) << "granted on the fourth failed try";
    EXPECT_EQ(dir.read("TAV_FILE.SAV").size(), 8u) << "and still the old file";

    ::rmdir((dir / "TAV_FILE.SAV.tmp").c_str());
    EXPECT_EQ(file_save("OTHER.SAV", data, 4), 1);
    EXPECT_EQ(mode("OTHER.SAV"), 0644u) << "a save after one needed the grant";
    ::umask(077);
    file_save_forget_grant();
    EXPECT_EQ(file_save("THIRD.SAV", data, 4), 1);
    EXPECT_EQ(mode("THIRD.SAV"), 0600u) << "no grant before any save needed it";
    ::umask(mask);
}

// A disk that has no room for the slot (a file-size limit stands in for a
// full disk): every failed autosave of the slot shows its box, with its
// cause, whether another file saves between them or not, and the old file
// is kept throughout. Run in a child process, which alone takes the limit.
TEST(FileIo, DiskFullShowsEveryFailedSaveWithItsCause)
{
    TempDir dir;
    dir.write("TAV_001.SAV", "precious");
    const std::string report = dir / "events.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileIoRecorder rec;
        game_folder_set(dir.path().c_str());
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<uint8_t> big(65536, 7), small(100, 8);
        std::string out;
        for (int autosave = 0; autosave < 3; ++autosave)
            out += std::to_string(file_save("TAV_001.SAV", big.data(), uint32_t(big.size())));
        out += std::to_string(file_save("TAV_SYS.SAV", small.data(), uint32_t(small.size())));
        out += "|" + std::to_string(FileIoRecorder::count("box"));
        out += std::to_string(file_save("TAV_001.SAV", small.data(), uint32_t(small.size())));
        out += std::to_string(file_save("TAV_001.SAV", big.data(), uint32_t(big.size())));
        out += "|" + std::to_string(FileIoRecorder::count("box")) + "\n";
        for (const std::string& e : FileIoRecorder::events)
            if (e.rfind("box", 0) == 0)
                out += e + "\n";
        FILE* f = std::fopen(report.c_str(), "wb");
        std::fwrite(out.data(), 1, out.size(), f);
        std::fclose(f);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::vector<uint8_t> bytes = dir.read("events.txt");
    const std::string text(bytes.begin(), bytes.end());
    // Three failed autosaves of the slot: three boxes; the system file
    // saves; the slot saved small, then failing again: a fourth.
    EXPECT_EQ(text.substr(0, text.find('\n')), "0001|310|4") << text;
    const std::string box = "box INFO: " + dir.path() + "/TAV_001.SAVのセーブに失敗しました！！\n原因：ディスクがいっぱいです";
    size_t boxes = 0;
    for (size_t at = text.find(box); at != std::string::npos; at = text.find(box, at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 4u) << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << "one kind of separator: " << text;
}

// A file its caller saves again by itself after a failure (told_once: the
// list of pictures shown, tried every half minute) shows its box once until
// it is saved again, and its failures never keep another file's out of a box.
TEST(FileIo, AFileSavedAgainByItselfIsToldOncePerFailureAndHidesNoOther)
{
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    file_io.sleep = [](DWORD) {};
    const uint8_t data[4] = {1, 2, 3, 4};
    dir.mkdir("TAV_FILE.SAV.tmp");
    dir.mkdir("TAV_001.SAV.tmp");
    const auto boxes_for = [](const char* name) {
        size_t n = 0;
        for (const std::string& e : FileIoRecorder::events)
            n += e.rfind("box", 0) == 0 && e.find(std::string("/") + name + "の") != std::string::npos;
        return n;
    };
    for (int round = 0; round < 3; ++round) {
        file_save_behind("TAV_FILE.SAV", data, 4, false, nullptr, 0, true);
        file_save_behind("TAV_001.SAV", data, 4, false);
        file_save_wait();
        EXPECT_EQ(file_save("TAV_001.SAV", data, 4), 0);
    }
    EXPECT_EQ(boxes_for("TAV_FILE.SAV"), 1u);
    EXPECT_EQ(boxes_for("TAV_001.SAV"), 6u) << "three written behind, three at once";
    ::rmdir((dir / "TAV_FILE.SAV.tmp").c_str());
    file_save_behind("TAV_FILE.SAV", data, 4, false, nullptr, 0, true);
    file_save_wait();
    dir.mkdir("TAV_FILE.SAV.tmp");
    file_save_behind("TAV_FILE.SAV", data, 4, false, nullptr, 0, true);
    file_save_wait();
    EXPECT_EQ(boxes_for("TAV_FILE.SAV"), 2u) << "saved in between: its next failure is told";
}

namespace {

constexpr const char* kInMountSpace = "TAV_TEST_IN_MOUNT_SPACE";

// Runs the current test again in a child process with a user and mount
// namespace of its own (where it may mount a small or read-only file
// system) and reports its outcome; false in the child, which runs the
// test's body.
bool RanInMountSpace()
{
    if (std::getenv(kInMountSpace))
        return false;
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        ADD_FAILURE() << "no path of the test program";
        return true;
    }
    const std::string command = std::string("env ") + kInMountSpace + "=1 unshare -rm " + self +
                                " --gtest_filter=" + t->test_suite_name() + "." + t->name();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test in its namespace failed (see above)";
    return true;
}

}  // namespace

// A save of the player's progress that fails on a full disk or in a
// read-only place (a real one: a small file system filled up, or mounted
// read-only) is always told: a box for each failed save, naming the file
// and the cause, written behind the frames or at once, and the old file is
// kept byte for byte.
TEST(FileIo, AFailedSaveOfTheProgressIsAlwaysToldOnAFullOrReadOnlyDisk)
{
    if (!std::getenv(kInMountSpace) && std::system("unshare -rm true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no user and mount namespaces here";
    if (RanInMountSpace())
        return;
    const struct {
        const char* what;
        bool read_only;
        const char* cause;
    } places[] = {
        {"a full disk", false, "ディスクがいっぱいです"},
        {"a read-only place", true, "読み込み専用の場所です"},
    };
    for (const auto& place : places) {
        for (const bool behind : {false, true}) {
            SCOPED_TRACE(std::string(place.what) + (behind ? ", written behind" : ", at once"));
            TempDir dir;
            ASSERT_EQ(::mount("tavtest", dir.path().c_str(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
            const std::string old_slot(5000, 's'), old_sys(3000, 'y');
            dir.write("TAV_001.SAV", old_slot);
            dir.write("TAV_SYS.SAV", old_sys);
            if (place.read_only) {
                ASSERT_EQ(::mount(nullptr, dir.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                    << std::strerror(errno);
            } else {
                // Fill every block that is left.
                FILE* fill = std::fopen((dir / "FILL").c_str(), "wb");
                ASSERT_NE(fill, nullptr);
                const std::vector<char> block(4096, 'f');
                while (std::fwrite(block.data(), 1, block.size(), fill) == block.size() && std::fflush(fill) == 0) {
                }
                std::fclose(fill);
            }
            {
                FileIoRecorder rec;
                file_io.sleep = [](DWORD) {};
                game_folder_set(dir.path().c_str());
                const std::vector<uint8_t> slot(20000, 1), sys(4000, 2);
                for (int autosave = 0; autosave < 2; ++autosave) {
                    if (behind) {
                        file_save_behind("TAV_001.SAV", slot.data(), uint32_t(slot.size()), false);
                        file_save_behind("TAV_SYS.SAV", sys.data(), uint32_t(sys.size()), false);
                        file_save_wait();
                    } else {
                        EXPECT_EQ(file_save("TAV_001.SAV", slot.data(), uint32_t(slot.size())), 0);
                        EXPECT_EQ(file_save("TAV_SYS.SAV", sys.data(), uint32_t(sys.size())), 0);
                    }
                }
                std::vector<std::string> boxes;
                for (const std::string& e : FileIoRecorder::events)
                    if (e.rfind("box", 0) == 0)
                        boxes.push_back(e);
                std::vector<std::string> want;
                for (int autosave = 0; autosave < 2; ++autosave)
                    for (const char* name : {"TAV_001.SAV", "TAV_SYS.SAV"})
                        want.push_back("box INFO: " + dir.path() + "/" + name + "のセーブに失敗しました！！\n原因：" +
                                       place.cause);
                EXPECT_EQ(boxes, want);
            }
            EXPECT_EQ(dir.read("TAV_001.SAV"), std::vector<uint8_t>(old_slot.begin(), old_slot.end()));
            EXPECT_EQ(dir.read("TAV_SYS.SAV"), std::vector<uint8_t>(old_sys.begin(), old_sys.end()));
            EXPECT_FALSE(dir.exists("TAV_001.SAV.tmp"));
            EXPECT_FALSE(dir.exists("TAV_SYS.SAV.tmp"));
            ::umount(dir.path().c_str());
        }
    }
}

TEST(FileIo, FailedRenameIsAWriteErrorWithoutPause)
{
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    dir.mkdir("TAV_001.SAV");  // the old "file" cannot be replaced
    uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_EQ(file_save("TAV_001.SAV", data, 4), 0);
    EXPECT_EQ(FileIoRecorder::count("trace file save w_err"), 10u);
    EXPECT_EQ(FileIoRecorder::count("trace file save open:err"), 0u);
    EXPECT_EQ(FileIoRecorder::count("sleep"), 1u);  // only the second chance
    EXPECT_FALSE(dir.exists("TAV_001.SAV.tmp"));
}

TEST(FileIo, ExistAndDates)
{
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    dir.write("TAV_ADD.DAT", "x");
    EXPECT_EQ(file_exist("tav_add.dat"), 1);
    EXPECT_EQ(file_exist("TAV_ADDB.DAT"), 0);

    struct {
        WORD date, time;
        uint32_t year;
        int month, day, hour, minute, second;
    } cases[] = {
        {(45 << 9) | (12 << 5) | 14, (13 << 11) | (7 << 5) | 0, 2025, 12, 14, 13, 7, 0},
        {(45 << 9) | (12 << 5) | 14, (13 << 11) | (7 << 5) | 5, 2025, 12, 14, 13, 7, 9},
        {(0 << 9) | (1 << 5) | 1, (23 << 11) | (59 << 5) | 29, 1980, 1, 1, 23, 59, 57},
    };
    for (const auto& c : cases) {
        file_date d = file_date_from_dos(c.date, c.time);
        EXPECT_EQ(d.year, c.year);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.hour, c.hour);
        EXPECT_EQ(d.minute, c.minute);
        EXPECT_EQ(d.second, c.second);
    }
    // A slot file that is not there has no date: a null the caller checks,
    // the line log says which file, and nothing stops.
    EXPECT_EQ(file_date_get("TAV_004.SAV"), nullptr);
    EXPECT_EQ(file_time_get("TAV_004.SAV"), 0);
    ASSERT_EQ(FileIoRecorder::events.size(), 2u);
    const std::string failed = "trace ファイルの読み込みに失敗しました > ";
    EXPECT_EQ(FileIoRecorder::events[0].rfind(failed, 0), 0u) << FileIoRecorder::events[0];
    EXPECT_NE(FileIoRecorder::events[0].find("TAV_004.SAV"), std::string::npos);
    EXPECT_EQ(FileIoRecorder::count("fatal"), 0u);
    EXPECT_EQ(FileIoRecorder::count("box"), 0u);
    EXPECT_GE(file_date_get("TAV_ADD.DAT")->year, 2020u);
}

// Saves written behind the frames: the bytes are the buffer's at the call
// (the record may change at once), the file is whole once waited for, a
// read or a save of the game folder waits for them, a later save of the
// same file overtakes one not begun, and how each ended is said on the
// game's thread only (poll or wait), a failure exactly as file_save says it.
TEST(FileIo, SavesWrittenBehindAreWholeAfterTheWaitAndSayHowTheyEnded)
{
    TempDir dir;
    FileIoRecorder rec;
    game_folder_set(dir.path().c_str());
    static std::vector<std::pair<int, bool>> ended;
    ended.clear();
    const file_save_ended note = [](int tag, bool saved) { ended.emplace_back(tag, saved); };

    // A sparse record, changed right after the call: the file holds the
    // bytes of the call, at the record's size, over an older longer file.
    const size_t page = page_block_size();
    constexpr size_t kPages = 8;
    void* m = ::mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(m, MAP_FAILED);
    auto* block = static_cast<uint8_t*>(m);
    block[17] = 1;
    block[3 * page + 5] = 3;
    const std::vector<uint8_t> at_call(block, block + kPages * page);
    dir.write("SLOT.SAV", std::string(kPages * page + 999, 'x'));
    file_save_behind("SLOT.SAV", block, uint32_t(kPages * page), true, note, 7);
    block[17] = 99;
    block[6 * page] = 6;
    file_save_wait();
    EXPECT_EQ(dir.read("SLOT.SAV"), at_call);
    EXPECT_FALSE(dir.exists("SLOT.SAV.tmp"));
    EXPECT_EQ(ended, (std::vector<std::pair<int, bool>>{{7, true}}));
    ::munmap(m, kPages * page);

    // A read right after the call sees the new bytes; so does a save after
    // it, which is written last.
    const std::vector<uint8_t> first(3000, 1), second(2000, 2), third(1000, 3);
    file_save_behind("LIST.SAV", first.data(), uint32_t(first.size()), false);
    std::vector<uint8_t> back(3000);
    ASSERT_EQ(file_load("LIST.SAV", back.data(), uint32_t(back.size())), 1);
    EXPECT_EQ(back, first);
    file_save_behind("LIST.SAV", second.data(), uint32_t(second.size()), false);
    ASSERT_EQ(file_save("LIST.SAV", third.data(), uint32_t(third.size())), 1);
    EXPECT_EQ(dir.read("LIST.SAV"), third);

    // Many saves of one file asked for at once: the last one's bytes.
    for (uint8_t k = 1; k <= 20; ++k) {
        const std::vector<uint8_t> bytes(4096 * k, k);
        file_save_behind("MANY.SAV", bytes.data(), uint32_t(bytes.size()), false);
    }
    file_save_wait();
    EXPECT_EQ(dir.read("MANY.SAV"), std::vector<uint8_t>(4096 * 20, 20));
    EXPECT_EQ(FileIoRecorder::count("box"), 0u);

    // Saves copied into the copy an earlier save left, smaller and larger
    // than it, a sparse one among them: each file holds its own bytes alone.
    for (const size_t size : {size_t{10}, size_t{50000}, kPages * page, size_t{7}, size_t{90000}}) {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + size);
        file_save_behind("SIZES.SAV", bytes.data(), uint32_t(size), size == kPages * page);
        file_save_wait();
        EXPECT_EQ(dir.read("SIZES.SAV"), bytes) << size << " bytes";
    }

    // Room made ahead for a sparse record's copy (file_save_behind_room): a
    // small save asked before the record's leaves it, the record's save with
    // pages written since the ask takes it, a save larger than it makes its
    // own; each file holds its own bytes, and so does the record's next save.
    constexpr size_t kRecordPages = 64;
    void* r = ::mmap(nullptr, kRecordPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(r, MAP_FAILED);
    auto* record = static_cast<uint8_t*>(r);
    record[page + 1] = 11;
    file_save_behind_room(record, uint32_t(kRecordPages * page), true);
    for (size_t p = 2; p < kRecordPages; p += 3)
        record[p * page + p] = uint8_t(p);
    const std::vector<uint8_t> small(10, 5), large(900 * 1024, 9);
    for (int round = 0; round < 2; ++round) {
        file_save_behind("SMALL.SAV", small.data(), uint32_t(small.size()), false);
        file_save_behind("RECORD.SAV", record, uint32_t(kRecordPages * page), true);
        file_save_behind("LARGE.SAV", large.data(), uint32_t(large.size()), false);
        const std::vector<uint8_t> saved(record, record + kRecordPages * page);
        record[5 * page] = uint8_t(40 + round);  // after the call: not in the file
        file_save_wait();
        EXPECT_EQ(dir.read("SMALL.SAV"), small);
        EXPECT_EQ(dir.read("RECORD.SAV"), saved) << "round " << round;
        EXPECT_EQ(dir.read("LARGE.SAV"), large);
    }
    ::munmap(r, kRecordPages * page);

    // A failure: nothing is said until the game's thread asks, then the
    // lines and the box of a failed file_save, in its order; the old file
    // stays.
    dir.write("TAV_FILE.SAV", "precious");
    dir.mkdir("TAV_FILE.SAV.tmp");
    const uint8_t data[4] = {1, 2, 3, 4};
    FileIoRecorder::events.clear();
    EXPECT_EQ(file_save("TAV_FILE.SAV", data, 4), 0);
    const std::vector<std::string> said_now = FileIoRecorder::events;
    file_save_forget_grant();
    file_save_forget_failures();
    FileIoRecorder::events.clear();
    ended.clear();
    // The worker's pauses between tries are its own (not recorded here).
    file_io.sleep = [](DWORD) {};
    file_save_behind("TAV_FILE.SAV", data, 4, false, note, 3);
    EXPECT_TRUE(ended.empty());
    file_save_wait();
    std::vector<std::string> said_behind = said_now;
    std::erase(said_behind, std::string("sleep 120"));
    EXPECT_EQ(FileIoRecorder::events, said_behind);
    EXPECT_EQ(ended, (std::vector<std::pair<int, bool>>{{3, false}}));
    EXPECT_EQ(dir.read("TAV_FILE.SAV"), std::vector<uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}
