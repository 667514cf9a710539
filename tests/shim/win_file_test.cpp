// Win32 file calls on host files: Windows-style names, Win32 results.
#include <windows.h>

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

// Checks Win32 file calls on real files in a temporary folder, which each test enters through
// ChangeDir so that relative names are looked up there. The helpers slurp and spill go through the
// Win32 calls, while dir works with the host's own names, so a test can act on one side and check
// on the other. slurp gives at most 256 bytes, or "<missing>" when the open fails, so an absent
// file fits in a table of expected contents. Where GetLastError is checked, it is read before
// another Win32 call can change it.
static std::string slurp(const std::string& name)
{
    HANDLE f = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buf[256];
    DWORD got = 0;
    // got starts at 0, so a read that fails gives an empty string, which stays distinct from
    // "<missing>".
    ReadFile(f, buf, sizeof buf, &got, nullptr);
    CloseHandle(f);
    return std::string(buf, got);
}

// Returns void because the ASSERT macros need that. A failed ASSERT leaves only this helper: the
// calling test is marked failed but runs on.
static void spill(const std::string& name, const std::string& text, DWORD disposition = CREATE_ALWAYS)
{
    HANDLE f = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << name;
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &put, nullptr));
    ASSERT_EQ(put, text.size());
    ASSERT_TRUE(CloseHandle(f));
}

TEST(WinFile, NamesMatchRegardlessOfCaseAndSeparator)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("Data/Sub/File.TXT", "hello");
    // The fourth name has a doubled separator and a "." part, and both drop out of the lookup. The
    // last has the right folders but a wrong file name, so a match that is too loose would show.
    struct {
        const char* name;
        const char* want;
    } cases[] = {
        {"Data\\Sub\\File.TXT", "hello"},
        {"data\\SUB\\file.txt", "hello"},
        {"DATA/sub/FILE.txt", "hello"},
        {"data\\\\sub\\.\\file.txt", "hello"},
        {"data\\sub\\other.txt", "<missing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slurp(c.name), c.want) << c.name;
    // An absolute host path with a Windows tail.
    EXPECT_EQ(slurp(dir.path() + "\\DATA\\SUB\\FILE.TXT"), "hello");
}

TEST(WinFile, WritingAnotherCaseReplacesTheSameFile)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("TAV_SYS.SAV", "old");
    // CREATE_ALWAYS has to find the file already there under its other spelling. The old text is
    // replaced, and the host name keeps its capitals instead of gaining a lower-case twin.
    spill("tav_sys.sav", "new");
    EXPECT_EQ(dir.read("TAV_SYS.SAV"), std::vector<uint8_t>({'n', 'e', 'w'}));
    EXPECT_FALSE(dir.exists("tav_sys.sav"));
}

TEST(WinFile, ShiftJisNamesBecomeUtf8HostNames)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    // "環境.TXT" and "表\\x.TXT": the second byte of 表 is 0x5C, a backslash,
    // which must not split the name.
    spill("環境.TXT", "report");
    // The bytes are spelled out because the host name is UTF-8, three bytes for each of the two
    // characters.
    EXPECT_TRUE(dir.exists("\xe7\x92\xb0\xe5\xa2\x83.TXT"));
    spill("\x95\x5c.TXT", "table");
    EXPECT_TRUE(dir.exists("\xe8\xa1\xa8.TXT"));
    EXPECT_EQ(slurp("\x95\x5c.txt"), "table");

    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA("*.txt", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFileA has already filled in the first match, so it goes into the list before the
    // loop asks for the next. The order of matches is not relied on, hence the searches below.
    std::vector<std::string> names{found.cFileName};
    while (FindNextFileA(find, &found))
        names.push_back(found.cFileName);
    // FindNextFileA returns false both at the end and on failure; only the error code tells them
    // apart, and it must be read before FindClose.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(find));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "環境.TXT"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "\x95\x5c.TXT"), names.end());
}

TEST(WinFile, ReadsPastTheEndSucceedShortAndPointerMoves)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("a.bin", "0123456789");
    HANDLE f = CreateFileA("A.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // Starts at a value that is not 0, so the check below proves that the call wrote the high
    // half.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(f, &high), 10u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(SetFilePointer(f, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16] = {};
    DWORD got = 0;
    // Asks for 16 bytes at offset 6 of 10, so 4 arrive and the call still succeeds. The next read
    // starts at the end and succeeds with 0 bytes, which is how Win32 reports the end of a file.
    EXPECT_TRUE(ReadFile(f, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buf, got), "6789");
    EXPECT_TRUE(ReadFile(f, buf, sizeof buf, &got, nullptr));
    EXPECT_EQ(got, 0u);
    // Three back from the end of 10 bytes is 7. The move after it would land at 7 - 20 = -13,
    // before the start, and is refused.
    EXPECT_EQ(SetFilePointer(f, -3, nullptr, FILE_END), 7u);
    EXPECT_EQ(SetFilePointer(f, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    // A read-only handle refuses writes.
    DWORD put = 1;
    EXPECT_FALSE(WriteFile(f, "x", 1, &put, nullptr));
    EXPECT_EQ(put, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(f));
    // The first close ended the handle, so the same value must now be refused as invalid.
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(ReadFile(nullptr, buf, 1, &got, nullptr));
}

TEST(WinFile, ErrorsAndDispositions)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("here.txt", "x");
    dir.mkdir("folder");
    // A missing file and a missing folder on the way to it give different errors. OPEN_ALWAYS on
    // an existing file succeeds and yet sets ERROR_ALREADY_EXISTS. The last row needs a successful
    // open to leave 0, although earlier rows set errors.
    struct {
        const char* name;
        DWORD disposition;
        DWORD error;  // 0: opens
    } cases[] = {
        {"missing.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"nofolder\\missing.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"nofolder\\new.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"HERE.TXT", CREATE_NEW, ERROR_FILE_EXISTS},
        {"FOLDER", OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"HERE.TXT", OPEN_ALWAYS, ERROR_ALREADY_EXISTS},
        {"fresh.txt", CREATE_NEW, 0},
    };
    for (const auto& c : cases) {
        HANDLE f = CreateFileA(c.name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        // Taken at once, since CloseHandle and the checks below may change the last error.
        DWORD error = GetLastError();
        if (c.error == 0 || c.error == ERROR_ALREADY_EXISTS) {
            EXPECT_NE(f, INVALID_HANDLE_VALUE) << c.name;
            CloseHandle(f);
        } else {
            EXPECT_EQ(f, INVALID_HANDLE_VALUE) << c.name;
        }
        EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_EQ(GetFileAttributesA("Folder"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_NE(GetFileAttributesA("here.TXT"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA("nothing"), INVALID_FILE_ATTRIBUTES);
    // DeleteFileA refuses a folder, so it is still there for the two CreateDirectoryA calls.
    EXPECT_FALSE(DeleteFileA("folder"));
    EXPECT_FALSE(CreateDirectoryA("FOLDER", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CreateDirectoryA("folder\\inner", nullptr));
}

TEST(WinFile, MovesReplaceOnlyWhenAsked)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("a.tmp", "new");
    dir.write("A.SAV", "old");
    // The target exists as A.SAV, and without the replace flag that other spelling is enough to
    // stop the move.
    EXPECT_FALSE(MoveFileExA("a.tmp", "a.sav", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(slurp("a.sav"), "old");
    EXPECT_TRUE(MoveFileExA("A.TMP", "a.sav", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(slurp("A.SAV"), "new");
    EXPECT_FALSE(dir.exists("a.tmp"));
    // The replaced file keeps the host name A.SAV, so the spelling asked for does not exist on the
    // host, though Win32 calls still find it.
    EXPECT_FALSE(dir.exists("a.sav"));
    EXPECT_TRUE(DeleteFileA("a.sav"));
    EXPECT_FALSE(DeleteFileA("a.sav"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(WinFile, CopyTruncateAndFullPaths)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("src.bin", "0123456789");
    // TRUE makes the copy fail if the target exists. The first copy creates dst.bin, and the
    // second meets it as DST.BIN.
    EXPECT_TRUE(CopyFileA("SRC.BIN", "dst.bin", TRUE));
    EXPECT_FALSE(CopyFileA("src.bin", "DST.BIN", TRUE));
    EXPECT_EQ(slurp("dst.bin"), "0123456789");
    HANDLE f = CreateFileA("dst.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(f, 4, nullptr, FILE_BEGIN), 4u);
    // Cuts the file at the current pointer, so the move to 4 must come first: ten digits become
    // "0123".
    EXPECT_TRUE(SetEndOfFile(f));
    EXPECT_TRUE(FlushFileBuffers(f));
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_EQ(slurp("dst.bin"), "0123");

    char full[1024];
    LPSTR part = nullptr;
    // The name is only worked out, not opened: no save folder was made here. part points into
    // full, at the file name.
    DWORD n = GetFullPathNameA("save\\TAV_001.SAV", sizeof full, full, &part);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(full), dir.path() + "\\save\\TAV_001.SAV");
    EXPECT_STREQ(part, "TAV_001.SAV");
}

TEST(WinFile, CurrentDirectoryRoundTrips)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.mkdir("Game");
    ASSERT_TRUE(SetCurrentDirectoryA("GAME"));
    char buf[1024];
    DWORD n = GetCurrentDirectoryA(sizeof buf, buf);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, sizeof buf);
    // The folder was entered as GAME, but the path comes back in the host's spelling.
    EXPECT_EQ(std::string(buf), dir.path() + "/Game");
    // With too small a buffer the result is the size needed, terminator included, hence n + 1; on
    // success it is the length without it. buf must keep its path here, as the next step builds a
    // name from it.
    EXPECT_EQ(GetCurrentDirectoryA(2, buf), n + 1);
    // The folder joined the Windows way names files inside it.
    spill(std::string(buf) + "\\save.dat", "s");
    EXPECT_TRUE(dir.exists("Game/save.dat"));
    EXPECT_FALSE(SetCurrentDirectoryA("nowhere"));
}

TEST(WinFile, FileTimesAndDosWords)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("t.bin", "x");
    HANDLE f = CreateFileA("t.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // 2020-02-29 13:45:58 UTC.
    FILETIME set{};
    // FILETIME counts 100 ns steps from 1601. 11644473600 is the seconds from 1601 to 1970, and
    // 10000000 the steps in a second.
    uint64_t v = (1582983958ull + 11644473600ull) * 10000000ull;
    set.dwLowDateTime = static_cast<DWORD>(v);
    set.dwHighDateTime = static_cast<DWORD>(v >> 32);
    EXPECT_TRUE(SetFileTime(f, nullptr, &set, &set));
    FILETIME got{};
    EXPECT_TRUE(GetFileTime(f, nullptr, nullptr, &got));
    EXPECT_EQ(got.dwLowDateTime, set.dwLowDateTime);
    EXPECT_EQ(got.dwHighDateTime, set.dwHighDateTime);
    WORD date = 0, time = 0;
    EXPECT_TRUE(FileTimeToDosDateTime(&got, &date, &time));
    EXPECT_EQ(date, ((2020 - 1980) << 9) | (2 << 5) | 29);
    // DOS times keep seconds in steps of two, so 58 is stored as 29. The year in the date counts
    // from 1980, so 2020 is 40.
    EXPECT_EQ(time, (13 << 11) | (45 << 5) | 29);
    CloseHandle(f);
}

// The game puts a read file's times back as it closes it: the host's finer
// times survive that, so a file only read never looks rewritten.
TEST(WinFile, TimesGivenBackAsReadLeaveTheHostsFinerTimes)
{
    TempDir dir;
    ChangeDir cd(dir.path());
    dir.write("t.bin", "x");
    // Neither nanosecond part is a multiple of 100, so FILETIME cannot hold them: writing
    // 123456789 back plainly would leave 123456700.
    const timespec fine[2] = {{1582983958, 123456789}, {1582983959, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "t.bin", fine, 0), 0);
    HANDLE f = CreateFileA("t.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME born{}, access{}, write{};
    ASSERT_TRUE(GetFileTime(f, &born, &access, &write));
    EXPECT_TRUE(SetFileTime(f, &born, &access, &write));
    struct stat st{};
    ASSERT_EQ(::stat("t.bin", &st), 0);
    EXPECT_EQ(st.st_atim.tv_nsec, 123456789);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
    // A time that differs is set, to its 100 ns step.
    const uint64_t later = ((uint64_t(write.dwHighDateTime) << 32) | write.dwLowDateTime) + 10;
    write.dwLowDateTime = DWORD(later);
    write.dwHighDateTime = DWORD(later >> 32);
    EXPECT_TRUE(SetFileTime(f, nullptr, nullptr, &write));
    ASSERT_EQ(::stat("t.bin", &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1582983959);
    EXPECT_EQ(st.st_mtim.tv_nsec, 987655300);
    // The access time was passed as null and must keep even its last two digits.
    EXPECT_EQ(st.st_atim.tv_nsec, 123456789);
    CloseHandle(f);
}
