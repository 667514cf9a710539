// CFontMgr: font creation, the 16-entry font stack and the forwarding draws;
// FontPrintf, the application's formatted text line.
#include "engine/cfontmgr.h"

#include "platform/engine_lock.h"
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <new>

// Keeps the fonts in use on a stack where a filled slot stands for one counted reference and one
// open device context, so pushes and pops have to balance. The draws go to the font at stackTop
// and do nothing, or answer 0, while the stack is empty. FontPrintf formats into a local buffer
// and takes the same path through g_pFontMgr.
CFontMgr* g_pFontMgr = nullptr;

CFontMgr::CFontMgr(IDirect3DDevice9* device) : CBaseMgr(device)
{
    EngineLockGuard lock;
    fontStack = new CFont*[static_cast<size_t>(stackCapacity)]();
}

CFontMgr::~CFontMgr()
{
    // Visits all slots, not just those up to stackTop; PopFont nulls the slot it leaves, so a
    // popped font is not released twice.
    for (int32_t i = 0; i < stackCapacity; ++i)
        if (fontStack[i]) {
            fontStack[i]->EndDC();  // a font left pushed gives its context back
            fontStack[i]->Release();
            fontStack[i] = nullptr;
        }
    EngineLockGuard lock;
    delete[] fontStack;
    fontStack = nullptr;
}

CFont* CFontMgr::Create(const char* face, uint32_t size, bool italic, bool bold)
{
    CFont* font = nullptr;
    {
        EngineLockGuard lock;
        font = new (std::nothrow) CFont(this);
    }
    HtmlLogBlue("CFont::Create");
    HtmlLogPrint(" : ");
    if (!font) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        return nullptr;
    }
    if (!font->Create(face, size, italic, bold)) {
        HtmlLogRed("Failed!");
        HtmlLogBreak();
        font->Release();
        return nullptr;
    }
    HtmlLogGreen("Success!");
    HtmlLogBreak();
    return font;
}

void CFontMgr::PushFont(CFont* font, bool updateOnUnlock)
{
    // stackTop starts at -1, so with a capacity of 16 the last accepted push happens at stackTop
    // 14 and fills slot 15. A refused push reports nothing, and a PopFont paired with it would
    // remove the font below.
    if (!font || stackTop >= stackCapacity - 1)
        return;
    ++stackTop;
    fontStack[stackTop] = font;
    font->AddRef();
    font->BeginDC(updateOnUnlock);
}

void CFontMgr::PopFont()
{
    if (stackTop < 0)
        return;
    CFont* font = fontStack[stackTop];
    // EndDC comes before Release, which may drop the last reference while the context is still
    // open.
    font->EndDC();
    fontStack[stackTop] = nullptr;
    --stackTop;
    font->Release();
}

void CFontMgr::DrawChar(int32_t x, int32_t y, uint32_t colour, uint16_t code)
{
    if (CFont* f = Top())
        f->DrawChar(x, y, colour, code);
}

void CFontMgr::DrawCharSmooth(int32_t x, int32_t y, uint32_t colour, uint16_t code)
{
    if (CFont* f = Top())
        f->DrawCharSmooth(x, y, colour, code);
}

int32_t CFontMgr::DrawText(int32_t x, int32_t y, uint32_t colour, const char* text, ...)
{
    CFont* f = Top();
    return f ? f->DrawText(x, y, colour, text) : 0;
}

int32_t CFontMgr::DrawTextSmooth(int32_t x, int32_t y, uint32_t colour, const char* text, ...)
{
    CFont* f = Top();
    return f ? f->DrawTextSmooth(x, y, colour, text) : 0;
}

int32_t CFontMgr::DrawTextProportional(int32_t x, int32_t y, uint32_t colour, const char* text, ...)
{
    CFont* f = Top();
    return f ? f->DrawTextProportional(x, y, colour, text) : 0;
}

int32_t CFontMgr::DrawTextProportionalSmooth(int32_t x, int32_t y, uint32_t colour, const char* text, ...)
{
    CFont* f = Top();
    return f ? f->DrawTextProportionalSmooth(x, y, colour, text) : 0;
}

int32_t FontPrintf(int32_t x, int32_t y, uint32_t colour, const char* format, ...)
{
    if (!g_pFontMgr || !format)
        return 0;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer output is cut to 1023 bytes and the terminator. DrawText takes the line as plain
    // text, so a percent sign in it is not expanded again.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return g_pFontMgr->DrawText(x, y, colour, line);
}
