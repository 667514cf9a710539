// Stand-ins for the menu and camp screens that are not in the game yet.
// Each mode without its screen shows a plain screen naming the mode
// ("menu mode 30: st"); the widgets the shell only closes do nothing. Every
// definition here is weak: a screen's own definition replaces it, and its
// line here is then deleted.
#include "flow/menu_links.h"

#include <cstdio>
#include <cstring>

#include "app/fade.h"
#include "flow/match_set.h"
#include "flow/menu_modes.h"
#include "flow/save.h"
#include "flow/menu_shell.h"
#include "flow/scene.h"

#define TAV_WEAK __attribute__((weak))

// ASCII letters, digits, ':' and ' ' in their full-width Shift-JIS forms
// (the bitmap fonts hold no single-byte glyphs).
void menu_fullwidth_ascii(const char* in, char* out, size_t cap)
{
    size_t n = 0;
    for (; *in && n + 2 < cap; ++in) {
        const unsigned char c = static_cast<unsigned char>(*in);
        unsigned code = 0x8140;  // ideographic space
        if (c >= '0' && c <= '9')
            code = 0x824F + (c - '0');
        else if (c >= 'A' && c <= 'Z')
            code = 0x8260 + (c - 'A');
        else if (c >= 'a' && c <= 'z')
            code = 0x8281 + (c - 'a');
        else if (c == ':')
            code = 0x8146;
        out[n++] = char(code >> 8);
        out[n++] = char(code & 0xFF);
    }
    out[n] = 0;
}

namespace {

char plain_caption[64];

void plain_show(int mode)
{
    const menu_mode_ent* e = menu_mode_get(mode);
    std::snprintf(plain_caption, sizeof plain_caption, "menu mode %d: %s", mode, e && e->tag ? e->tag : "");
    char wide[2 * sizeof plain_caption];
    menu_fullwidth_ascii(plain_caption, wide, sizeof wide);
    scene_plain_show(wide);
}

void plain_free()
{
    plain_caption[0] = 0;
    scene_plain_free();
}

}  // namespace

const char* menu_plain_text() { return plain_caption; }

TAV_WEAK void party_init() { plain_show(MENU_PARTY); }
TAV_WEAK void party_main() {}
TAV_WEAK void party_exit() { plain_free(); }

