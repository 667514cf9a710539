// The settings file that stands in for the registry, the lock-file mutex
// between processes, fibers, the DirectInput keyboard and the key codes.
#include <dinput.h>
#include <windows.h>

#include "dinput/key_codes.h"
#include "shim_hooks.h"
#include "temp_dir.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Points the settings and runtime folders at a temporary folder.
class Folders {
public:
    // Both variables name the one temporary folder, so settings and lock files land together. A
    // child made by fork() inherits them and so looks in the same place.
    Folders()
    {
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    // Unsets the variables instead of putting earlier values back, so later tests in this process
    // see neither. It runs before dir_ is destroyed, while the folder still exists.
    ~Folders()
    {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_RUNTIME_DIR");
    }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

// Returns the value's text up to its first zero byte and puts the call's status in *result; a
// caller that needs to tell an empty value from a failure must look at the status.
std::string query(HKEY key, const char* name, LONG* result)
{
    // The zeros end the text, since the test below stores its value without a terminator. A value
    // must stay shorter than 512 bytes for that to hold.
    char data[512] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    *result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    return data;
}

TEST(Registry, ValuesSurviveInTheSettingsFile)
{
    Folders f;
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Corvale\\TAV", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    LONG result = 0;
    query(key, "GAMEPATH", &result);
    EXPECT_EQ(result, ERROR_FILE_NOT_FOUND);

    // Shift-JIS text with the characters the file format escapes.
    const std::string value = "C:\\ゲーム\\a=b%c]\n";
    // size() leaves out the terminating zero, so the stored length is that of the text alone.
    ASSERT_EQ(RegSetValueExA(key, "GAMEPATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\CORVALE\\tav", 0, KEY_READ, &key), ERROR_SUCCESS)
        << "key names ignore letter case";
    EXPECT_EQ(query(key, "gamepath", &result), value);
    EXPECT_EQ(result, ERROR_SUCCESS);
    // Sixteen bytes hold "GAMEPATH" and its terminator, so only the 4-byte data buffer is too
    // short for the call below.
    char name[16];
    DWORD name_size = sizeof name;
    char data[4];
    DWORD data_size = sizeof data;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &name_size, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &data_size),
              ERROR_MORE_DATA)
        << "a short buffer is refused, not overrun";
    // The size is read as the buffer's capacity and may have been overwritten by the call above,
    // so it is set again. Index 1 is past the key's only value.
    name_size = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 1, name, &name_size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST(Mutex, ASecondProcessWaitsUntilTheFirstLetsGo)
{
    Folders f;
    // FALSE creates the mutex without taking it; the wait of 0 ms below takes it, or fails at
    // once.
    HANDLE mine = CreateMutexA(nullptr, FALSE, "shim test mutex");
    ASSERT_NE(mine, nullptr);
    ASSERT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);

    // Tries the mutex from a forked child, which opens it by name for itself. Gives 0 if the child
    // got it within `ms`, 1 if not, 2 if it could not make the handle, and -1 if it did not exit
    // normally. _exit skips the exit handlers and the buffered output copied from the parent.
    auto child_wait = [](DWORD ms) {
        const pid_t pid = fork();
        if (pid == 0) {
            HANDLE h = CreateMutexA(nullptr, FALSE, "shim test mutex");
            _exit(h ? static_cast<int>(WaitForSingleObject(h, ms) == WAIT_OBJECT_0 ? 0 : 1) : 2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(child_wait(0), 1) << "held by this process";
    // The parent sits in waitpid meanwhile and cannot let go, so the timed wait has to run out.
    EXPECT_EQ(child_wait(50), 1);
    // There is no ReleaseMutex before this: closing the handle alone must free the lock for the
    // other process.
    ASSERT_TRUE(CloseHandle(mine));
    EXPECT_EQ(child_wait(0), 0) << "free once the handle is closed";
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_FAILED) << "a closed handle";
}

TEST(Mutex, WithoutARuntimeFolderTheLockIsTheUsersOwnAndAFailureIsNoHolder)
{
    Folders f;
    unsetenv("XDG_RUNTIME_DIR");
    HANDLE mine = CreateMutexA(nullptr, FALSE, "shim test mutex");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
    // The lock file is in the settings folder, not in a folder all users share.
    DIR* d = opendir((f.dir() / "tav").c_str());
    ASSERT_NE(d, nullptr);
    std::string lock;
    // The lock file's name is found by its ".lock" part, not assumed, and copied because the entry
    // is only good until the next readdir or closedir.
    while (dirent* e = readdir(d))
        if (std::string(e->d_name).find(".lock") != std::string::npos)
            lock = e->d_name;
    closedir(d);
    ASSERT_FALSE(lock.empty());
    CloseHandle(mine);

    // A lock that cannot be made is reported as a failure, with its reason.
    ::remove((f.dir() / ("tav/" + lock)).c_str());
    // A folder under the lock file's own name stands in its way even for root, whom file
    // permissions would not stop.
    f.dir().mkdir("tav/" + lock);
    // Cleared so that the code read below can only come from the failing call.
    SetLastError(0);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "shim test mutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// A global because the fiber's one parameter already carries the counter; it must be set before
// the worker is first switched to.
LPVOID g_main_fiber;
int g_steps;

// Never returns, as a fiber function that returns ends its thread. Each switch back resumes after
// SwitchToFiber and goes round the loop once more, so three switches leave the counter at 1, 2 and
// 3 in turn.
void fiber_body(LPVOID parameter)
{
    auto* count = static_cast<int*>(parameter);
    for (;;) {
        ++*count;
        ++g_steps;
        SwitchToFiber(g_main_fiber);
    }
}

TEST(Fiber, ControlPassesBackAndForth)
{
    // A thread has to be a fiber itself before it can switch to another one.
    g_main_fiber = ConvertThreadToFiber(nullptr);
    ASSERT_NE(g_main_fiber, nullptr);
    int count = 0;
    LPVOID worker = CreateFiber(64 * 1024, fiber_body, &count);
    ASSERT_NE(worker, nullptr);
    g_steps = 0;
    for (int i = 0; i < 3; ++i) {
        SwitchToFiber(worker);
        EXPECT_EQ(count, i + 1);
    }
    EXPECT_EQ(GetCurrentFiber(), g_main_fiber);
    // The worker is suspended inside its loop here. Deleting it from the main fiber is what ends
    // it, and `count`, which it points to, is still alive.
    DeleteFiber(worker);
    EXPECT_TRUE(ConvertFiberToThread());
}

TEST(DirectInputKeyboard, ReadsTheKeysOfTheFocusedWindow)
{
    register_test_window_class("dinput test");
    HWND hwnd = CreateWindowExA(0, "dinput test", "", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    shim_focus_event(true);

    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8A, &object), S_OK);
    auto* di = static_cast<IDirectInput8A*>(object);
    ASSERT_EQ(di->Initialize(nullptr, DIRECTINPUT_VERSION), DI_OK);
    IDirectInputDevice8A* keyboard = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    DIOBJECTDATAFORMAT objects[256];
    // Object i asks for key code i at byte i, so the state can be indexed by DIK code: Z, 0x2C, is
    // byte 44. DIDFT_OPTIONAL lets the format pass for codes the keyboard does not have.
    for (int i = 0; i < 256; ++i)
        objects[i] = {&GUID_Key, static_cast<DWORD>(i), DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_MAKEINSTANCE(i), 0};
    // The data size of 256 must match the buffer given to GetDeviceState.
    DIDATAFORMAT format{sizeof format, sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 256, objects};
    ASSERT_EQ(keyboard->SetDataFormat(&format), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);

    shim_key_event("Z", true);
    shim_key_event("Keypad Enter", true);
    uint8_t keys[256];
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[DIK_Z], 0x80);
    EXPECT_EQ(keys[DIK_NUMPADENTER], 0x80);
    EXPECT_EQ(keys[DIK_RETURN], 0);

    shim_focus_event(false);
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST) << "the window lost the focus";
    // The loss is reported once; until the next Acquire the device then counts as not acquired.
    EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
    shim_focus_event(true);
    keyboard->Acquire();
    ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
    // No release of Z was ever sent, so the zero must come from the loss of focus.
    EXPECT_EQ(keys[DIK_Z], 0) << "keys held while the focus went away read released";

    keyboard->Release();
    di->Release();
    void* other = nullptr;
    // GUID_Key names a kind of object, not a class that can be created.
    EXPECT_EQ(CoCreateInstance(GUID_Key, nullptr, CLSCTX_ALL, IID_IDirectInput8A, &other), REGDB_E_CLASSNOTREG);
    DestroyWindow(hwnd);
    MSG m;
    // Empties the thread's queue, so that messages left by this window do not reach a later test.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(KeyCodes, ExtendedKeysCarryTheirHighBit)
{
    // SDL scancodes (USB usage numbers): arrows, keypad Enter, right Ctrl.
    struct Case {
        int scancode;
        uint8_t dik;
        uint8_t vk;
    };
    // Extended keys are the plain code with 0x80 added: keypad 8 is 0x48 and Up 0xC8, Enter 0x1C
    // and keypad Enter 0x9C. Both Enters share VK_RETURN, so only the DIK code tells them apart.
    // Scancode 0 must give 0 from both functions.
    const Case cases[] = {{82, 0xC8, VK_UP},      {81, 0xD0, VK_DOWN},     {80, 0xCB, VK_LEFT},
                          {79, 0xCD, VK_RIGHT},   {88, 0x9C, VK_RETURN},   {228, 0x9D, VK_RCONTROL},
                          {40, 0x1C, VK_RETURN},  {41, 0x01, VK_ESCAPE},   {29, 0x2C, 'Z'},
                          {58, 0x3B, VK_F1},      {96, 0x48, VK_NUMPAD8},  {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(shim_dik_of_scancode(c.scancode), c.dik) << c.scancode;
        EXPECT_EQ(shim_vk_of_scancode(c.scancode), c.vk) << c.scancode;
    }
}

}  // namespace
