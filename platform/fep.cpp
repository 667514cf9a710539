// The text collector of WM_CHAR. Owns the 2048-byte text buffer.
#include "platform/fep.h"

#include "platform/startup.h"

#include <cstring>

HWND g_FepWindow = nullptr;
HIMC g_FepContext = nullptr;
char g_FepText[2048];
uint32_t g_FepLength = 0;
bool g_FepEnabled = false;
uint8_t g_FepLast = 0;

namespace {
bool is_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFE); }

void store(uint8_t b, bool trail)
{
    if (g_FepLength >= sizeof g_FepText)
        return;  // a full buffer drops the code
    g_FepText[g_FepLength++] = static_cast<char>(b);
    g_FepLast = trail ? 0 : b;
}
}  // namespace

bool FepInit()
{
    g_FepWindow = g_hWnd;
    g_FepContext = nullptr;
    g_FepEnabled = true;
    std::memset(g_FepText, 0, sizeof g_FepText);
    g_FepLength = 0;
    g_FepLast = 0;
    SendMessageA(ImmGetDefaultIMEWnd(g_hWnd), WM_CLOSE, 0, 0);
    g_FepContext = ImmGetContext(g_hWnd);
    return true;
}

void FepRelease()
{
    if (g_FepContext)
        ImmReleaseContext(g_FepWindow, g_FepContext);
    g_FepContext = nullptr;
}

void FepChar(uint32_t code)
{
    if (!g_FepEnabled)
        return;
    const auto byte = static_cast<uint8_t>(code & 0xFF);
    if (is_lead(g_FepLast)) {
        store(byte, true);
        return;
    }
    if (code == 13) {
        g_FepLast = 13;
        return;
    }
    if (code == 8) {
        FepBackspace();
        return;
    }
    if (code < 32)
        return;
    store(byte, false);
}

void FepBackspace()
{
    if (!g_FepContext || !g_FepEnabled || g_FepLength == 0)
        return;
    uint32_t pos = 0;
    uint32_t last_step = 1;
    while (pos < g_FepLength) {
        last_step = is_lead(static_cast<uint8_t>(g_FepText[pos])) ? 2 : 1;
        pos += last_step;
    }
    // A lone lead byte at the end steps past the text: it goes together with
    // the byte before it, and never more bytes than the text holds.
    const uint32_t remove = last_step > g_FepLength ? g_FepLength : last_step;
    g_FepLength -= remove;
    std::memset(g_FepText + g_FepLength, 0, remove);
}
