// Start-up pieces: the game folder rule, GAMEPATH, the boot choice, LOG.TXT,
// the text collector of WM_CHAR and the micro-thread ring.
#include "platform/startup.h"

#include "app/boot_services.h"
#include "app/sys_file.h"
#include "platform/fep.h"
#include "platform/log.h"
#include "platform/log_flush.h"
#include "platform/micro_thread.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A private settings folder and a known current directory for one test.
class StartupFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        char cwd[PATH_MAX];
        saved_cwd_ = ::getcwd(cwd, sizeof cwd) ? cwd : "/tmp";
        dir_.mkdir("stored");
        std::memset(&sys_file, 0, sizeof sys_file);
        std::memcpy(saved_game_, g_GameFolder, sizeof saved_game_);
        std::memcpy(saved_module_, g_ModuleFolder, sizeof saved_module_);
    }
    // The folders the search finds are the process's own: the tests after
    // these (the file layer joins names to the game folder) get them back.
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        if (::chdir(saved_cwd_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << saved_cwd_;
        std::memcpy(g_GameFolder, saved_game_, sizeof saved_game_);
        std::memcpy(g_ModuleFolder, saved_module_, sizeof saved_module_);
        sys_file.log_on = 0;
        LogTxtReset();
    }
    char saved_game_[sizeof g_GameFolder] = {};
    char saved_module_[sizeof g_ModuleFolder] = {};
    std::string program_folder() const
    {
        char self[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
        return path.substr(0, path.rfind('/'));
    }
    TempDir dir_;
    std::string saved_cwd_;
};

TEST_F(StartupFolders, WithoutACommandLineTheProgramsFolderIsStored)
{
    reg_gamepath_set(GAMEPATH_KEY, (dir_ / "stored").c_str());
    ASSERT_TRUE(FindGameFolder(""));
    EXPECT_EQ(std::string(g_GameFolder), program_folder());
    char stored[4096];
    reg_gamepath_get(GAMEPATH_KEY, stored, sizeof stored);
    EXPECT_EQ(std::string(stored), dir_ / "stored") << "stored only once the game's data is found";
    StoreGameFolder();
    reg_gamepath_get(GAMEPATH_KEY, stored, sizeof stored);
    EXPECT_EQ(std::string(stored), program_folder());
}

TEST_F(StartupFolders, WithACommandLineTheStoredFolderIsUsed)
{
    reg_gamepath_set(GAMEPATH_KEY, (dir_ / "stored").c_str());
    ASSERT_TRUE(FindGameFolder("-anything"));
    EXPECT_EQ(std::string(g_GameFolder), dir_ / "stored");
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dir_ / "stored");
}

TEST_F(StartupFolders, AnEmptyOrStaleStoredFolderNeverMakesTheRootTheGameFolder)
{
    for (const std::string& value : {std::string(""), dir_ / "gone"}) {
        reg_gamepath_set(GAMEPATH_KEY, value.c_str());
        ASSERT_TRUE(FindGameFolder("x")) << value;
        EXPECT_EQ(std::string(g_GameFolder), program_folder()) << value;
        char stored[4096];
        reg_gamepath_get(GAMEPATH_KEY, stored, sizeof stored);
        EXPECT_EQ(std::string(stored), value) << "the fallback is not stored";
    }
}

TEST_F(StartupFolders, GamepathIsCopiedWithinTheBuffer)
{
    const std::string value(300, 'a');
    reg_gamepath_set(GAMEPATH_KEY, value.c_str());
    char small[16];
    std::memset(small, 'z', sizeof small);
    EXPECT_EQ(reg_gamepath_get(GAMEPATH_KEY, small, sizeof small), ERROR_SUCCESS);
    EXPECT_EQ(std::string(small), std::string(15, 'a'));
    char big[1024];
    reg_gamepath_get(GAMEPATH_KEY, big, sizeof big);
    EXPECT_EQ(std::string(big).size(), 256u) << "the value is read up to 256 bytes";
}

TEST_F(StartupFolders, EachPresetRowFillsTheDisplayFields)
{
    struct Case {
        int row;
        uint32_t preset, width, height, mode, visible_w, letterbox;
    };
    const Case cases[] = {{0, 0, 1280, 720, 0, 1280, 0},    {5, 5, 1280, 800, 1, 1280, 0},
                          {10, 10, 1280, 720, 3, 800, 1},   {16, 16, 1920, 1080, 2, 1920, 1},
                          {77, 0, 1280, 720, 0, 1280, 0}};
    for (const Case& c : cases) {
        kidou_preset_apply(c.row);
        EXPECT_EQ(sys_file.preset, c.preset) << c.row;
        EXPECT_EQ(sys_file.screen_width, c.width) << c.row;
        EXPECT_EQ(sys_file.screen_height, c.height) << c.row;
        EXPECT_EQ(sys_file.window_mode, c.mode) << c.row;
        EXPECT_EQ(sys_file.visible_width, c.visible_w) << c.row;
        EXPECT_EQ(sys_file.letterbox, c.letterbox) << c.row;
    }
}

TEST_F(StartupFolders, LogTxtOnlyWhileSwitchedOnEmptiedOnceAndCut)
{
    std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", dir_.path().c_str());
    dir_.write("LOG.TXT", "from an earlier run\n");
    sys_file.log_on = 0;
    LogTxtPrintf("not written\n");
    EXPECT_EQ(dir_.read("LOG.TXT").size(), 20u) << "switched off: the file is not touched";

    sys_file.log_on = 1;
    LogTxtReset();
    LogTxtPrintf("boot %s\n", "start");
    LogTxtPrintf("boot a0\n");
    const std::string long_line(3000, 'x');
    LogTxtPrintf("%s", long_line.c_str());
    LogTxtFlush();
    const std::vector<uint8_t> bytes = dir_.read("LOG.TXT");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, "boot start\nboot a0\n" + std::string(1023, 'x'));
}

// The line log keeps writing to the file the game folder names: a file
// removed while the game runs comes back with the next line, and a new game
// folder gets its own file.
TEST_F(StartupFolders, LogTxtFollowsRemovalAndANewFolder)
{
    std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", dir_.path().c_str());
    sys_file.log_on = 1;
    LogTxtReset();
    LogTxtPrintf("first\n");
    LogTxtFlush();
    ASSERT_EQ(std::remove((dir_ / "LOG.TXT").c_str()), 0);
    LogTxtPrintf("after removal\n");
    LogTxtFlush();
    const std::vector<uint8_t> again = dir_.read("LOG.TXT");
    EXPECT_EQ(std::string(again.begin(), again.end()), "after removal\n");

    dir_.mkdir("other");
    std::snprintf(g_GameFolder, sizeof g_GameFolder, "%s", (dir_ / "other").c_str());
    LogTxtPrintf("elsewhere\n");
    LogTxtFlush();
    const std::vector<uint8_t> other = dir_.read("other/LOG.TXT");
    EXPECT_EQ(std::string(other.begin(), other.end()), "elsewhere\n");
    const std::vector<uint8_t> first = dir_.read("LOG.TXT");
    EXPECT_EQ(std::string(first.begin(), first.end()), "after removal\n");
}

TEST(Fep, CollectsShiftJisAndBackspacesWholeCharacters)
{
    g_FepEnabled = true;
    g_FepContext = reinterpret_cast<HIMC>(1);
    g_FepLength = 0;
    g_FepLast = 0;
    std::memset(g_FepText, 0, sizeof g_FepText);
    for (uint32_t c : {0x41u, 0x82u, 0xA0u, 0x42u})
        FepChar(c);
    EXPECT_EQ(g_FepLength, 4u);
    FepChar(8);
    EXPECT_EQ(g_FepLength, 3u);
    FepChar(8);
    EXPECT_EQ(g_FepLength, 1u) << "the two-byte character goes whole";
    FepChar(13);
    EXPECT_EQ(g_FepLast, 13);
    EXPECT_EQ(g_FepLength, 1u);
    FepChar(0x82);
    FepChar(13);
    EXPECT_EQ(g_FepLength, 3u) << "after a lead byte even 13 is the trail byte";
    FepChar(0x1B);
    EXPECT_EQ(g_FepLength, 3u) << "other control codes are ignored";

    // A lone lead byte at the end goes together with the byte before it.
    g_FepLength = 0;
    g_FepLast = 0;
    FepChar('A');
    FepChar(0x82);
    g_FepLast = 0;  // as if the trail byte never came
    FepBackspace();
    EXPECT_EQ(g_FepLength, 0u);

    g_FepLength = 0;
    for (int i = 0; i < 2100; ++i)
        FepChar('x');
    EXPECT_EQ(g_FepLength, 2048u) << "a full buffer drops characters";
    FepBackspace();
    EXPECT_EQ(g_FepLength, 2047u);
}

TEST(MicroThread, TheMainThreadAloneIsItsOwnNext)
{
    ASSERT_TRUE(MicroThread::Init());
    MicroThread::UpdateList();
    EXPECT_EQ(g_MicroThreads[MICRO_THREAD_MAIN].thread, nullptr) << "an empty table stays empty";
    MicroThread::StartMain();
    EXPECT_EQ(g_MicroThreads[MICRO_THREAD_MAIN].next, static_cast<uint32_t>(MICRO_THREAD_MAIN));
    EXPECT_EQ(g_MicroThreads[MICRO_THREAD_MAIN].prev, static_cast<uint32_t>(MICRO_THREAD_MAIN));
    MicroThread::Yield();  // returns at once
    MicroThread::Exit();   // ends nothing
    EXPECT_NE(g_MicroThreads[MICRO_THREAD_MAIN].thread, nullptr);
    MicroThread::Free();
    EXPECT_EQ(g_MicroThreads, nullptr);
}

// Two registered threads take turns: each yield of the main thread runs the
// worker's turn exactly once, and at the end the worker is asked to stop,
// gives up its slot at its next yield and the main thread goes on alone.
TEST(MicroThread, TwoThreadsTakeTurnsAndTheWorkerEndsAtExit)
{
    ASSERT_TRUE(MicroThread::Init());
    MicroThread::StartMain();
    ASSERT_NE(g_MicroThreads[MICRO_THREAD_MAIN].semaphore, nullptr);
    static std::vector<std::string> trace;
    trace.clear();
    MicroThreadSlot& worker = g_MicroThreads[3];
    worker.semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    worker.thread = CreateSemaphoreA(nullptr, 0, 1, nullptr);  // any handle marks the slot taken
    worker.alive = 1;
    worker.onExit = [](uint32_t) { trace.push_back("worker exit"); };
    MicroThread::UpdateList();
    EXPECT_EQ(g_MicroThreads[MICRO_THREAD_MAIN].next, 3u);
    EXPECT_EQ(worker.next, static_cast<uint32_t>(MICRO_THREAD_MAIN));

    std::thread body([sem = worker.semaphore] {
        WaitForSingleObject(sem, INFINITE);  // the first turn
        do
            trace.push_back("worker");
        while (MicroThread::Yield(3));
        trace.push_back("worker returns");
    });
    for (int i = 0; i < 3; ++i) {
        trace.push_back("main");
        MicroThread::Yield();
    }
    MicroThread::Exit();
    body.join();
    const std::vector<std::string> want = {"main",  "worker",      "main",          "worker", "main",
                                           "worker", "worker exit", "worker returns"};
    EXPECT_EQ(trace, want);
    EXPECT_EQ(g_MicroThreads[3].thread, nullptr);
    EXPECT_EQ(g_MicroThreads[MICRO_THREAD_MAIN].next, static_cast<uint32_t>(MICRO_THREAD_MAIN));
    MicroThread::Free();
}

}  // namespace

TEST(StartupHugePages, TheRestartAsksForHugePagesOnceAndKeepsTheOtherSettings)
{
    struct row {
        const char* tunables;  // null: none set
        const char* mode;      // the system's huge page mode file, null when absent
        const char* want;      // "" when no new start is wanted
    };
    const row rows[] = {
        {nullptr, "always [madvise] never\n", "glibc.malloc.hugetlb=1"},
        {nullptr, "[always] madvise never\n", "glibc.malloc.hugetlb=1"},
        {"", "always [madvise] never", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "always [madvise] never", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        // Asked for already, by a restart or by the user (whatever the value).
        {"glibc.malloc.hugetlb=1", "always [madvise] never", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", "[always] madvise never", ""},
        // No huge pages to be had, or no word of them.
        {nullptr, "always madvise [never]\n", ""},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const row& r : rows)
        EXPECT_EQ(HugePagesTunables(r.tunables, r.mode), r.want)
            << (r.tunables ? r.tunables : "(none)") << " / " << (r.mode ? r.mode : "(no file)");
}
