// CFontMgr: the engine's font manager. It creates fonts and keeps a stack
// of current fonts: a push opens the font's device context, a pop closes it,
// and the drawing operations forward to the font on top. FontPrintf draws a
// formatted line with the top font of g_pFontMgr.
#pragma once

#include "engine/cbasemgr.h"
#include "engine/cfont.h"

#include <cstdint>

class CFontMgr : public CBaseMgr {
public:
    explicit CFontMgr(IDirect3DDevice9* device);
    ~CFontMgr() override;

    virtual CFont* Create(const char* face, uint32_t size, bool italic, bool bold);
    virtual void PushFont(CFont* font, bool updateOnUnlock);
    virtual void PopFont();
    virtual void DrawChar(int32_t x, int32_t y, uint32_t colour, uint16_t code);
    virtual void DrawCharSmooth(int32_t x, int32_t y, uint32_t colour, uint16_t code);
    // The trailing arguments are ignored: the text is drawn as given.
    virtual int32_t DrawText(int32_t x, int32_t y, uint32_t colour, const char* text, ...);
    virtual int32_t DrawTextSmooth(int32_t x, int32_t y, uint32_t colour, const char* text, ...);
    virtual int32_t DrawTextProportional(int32_t x, int32_t y, uint32_t colour, const char* text, ...);
    virtual int32_t DrawTextProportionalSmooth(int32_t x, int32_t y, uint32_t colour, const char* text, ...);

    int32_t stackCapacity = 16;
    int32_t stackTop = -1;
    CFont** fontStack = nullptr;

private:
    CFont* Top() const { return stackTop >= 0 ? fontStack[stackTop] : nullptr; }
};

extern CFontMgr* g_pFontMgr;

// Formats into a 1024-byte line and draws it with CFontMgr::DrawText of
// g_pFontMgr; answers the pen advance (0 without a manager or a font).
int32_t FontPrintf(int32_t x, int32_t y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
