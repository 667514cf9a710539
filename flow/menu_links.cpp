// Stand-ins for the menu and camp screens that are not in the game yet.
// Each mode without its screen shows a plain screen naming the mode
// ("menu mode 30: st"); the widgets the shell only closes do nothing. Every
// definition here is weak: a screen's own definition replaces it, and its
// line here is then deleted.
#include "flow/menu_links.h"

#include <cstdio>
#include <cstring>

#include "app/fade.h"
#include "flow/demo_match.h"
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

// The way into a match from the plain screen of the opponent selection
// (mode 0): the demo match list.
// A chosen two-seat row is the lead against opponent 3, a four-seat row the
// lead with 3, 16 and 28, each set up as the selection screens do.
TAV_WEAK void menu_root_plain_main()
{
    const int r = demo_match_menu_ctrl();
    const demo_match_row* row = demo_match_row_get(r);
    if (!row || !save_rec)
        return;
    const int lead = save_rec->lead > 0 ? save_rec->lead : 40;
    if (row->layout == MJ_LAYOUT_FOUR) {
        mj_set_p4(lead, 3, 16, 28);
    } else {
        save_rec->last_teki = 3;
        mj_set_vs(lead, 3);
    }
    g_mj_setting.cpu_only = row->cpu_only;
    menu_last_mode = MENU_VS;
    scene_next = SCENE_MATCH_ENTER;
    fade_out();
    scene_no = SCENE_FADE_WAIT;
}

TAV_WEAK void vs_init()
{
    plain_show(MENU_VS);
    demo_match_menu_init();
}
TAV_WEAK void vs_main() { menu_root_plain_main(); }
TAV_WEAK void vs_exit()
{
    demo_match_menu_free();
    plain_free();
}
TAV_WEAK void p4_init() { plain_show(MENU_P4); }
TAV_WEAK void p4_main() {}
TAV_WEAK void p4_exit() { plain_free(); }
TAV_WEAK void waz_main()
{
    if (camp_state == 0) {
        plain_show(MENU_WAZ);
        camp_state = 10;
        waz_built = 1;
    }
}
TAV_WEAK void waz_exit()
{
    if (waz_built)
        plain_free();
    waz_built = 0;
}
TAV_WEAK void rank_init() { plain_show(MENU_RANK); }
TAV_WEAK void rank_main() {}
TAV_WEAK void rank_exit() { plain_free(); }
TAV_WEAK void sp_init(int variant) { plain_show(variant == 2 ? MENU_SP2 : variant == 3 ? MENU_UP : MENU_SP); }
TAV_WEAK void sp_main() {}
TAV_WEAK void sp_exit() { plain_free(); }
TAV_WEAK void pp_init(int variant) { plain_show(variant == 3 ? MENU_PATO : MENU_PP); }
TAV_WEAK void pp_main() {}
TAV_WEAK void pp_exit() { plain_free(); }
TAV_WEAK void party_init() { plain_show(MENU_PARTY); }
TAV_WEAK void party_main() {}
TAV_WEAK void party_exit() { plain_free(); }
TAV_WEAK void wars_init() { plain_show(MENU_WARS); }
TAV_WEAK void wars_main() {}
TAV_WEAK void wars_exit() { plain_free(); }
TAV_WEAK void st_init() { plain_show(MENU_ST); }
TAV_WEAK void st_main() {}
TAV_WEAK void st_exit() { plain_free(); }

TAV_WEAK int waz_built;
TAV_WEAK int camp_state;
TAV_WEAK int st_state;
TAV_WEAK int rank_tier_start;

TAV_WEAK void staff_roll_free() {}
TAV_WEAK void cgmode_list_set() {}

// The end-of-game question of the application layer; without its dialog the
// answer is yes.
TAV_WEAK int gameend_answer;
TAV_WEAK int gameend_dlg_open(HWND)
{
    gameend_answer = 1;
    return 1;
}
