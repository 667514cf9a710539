// The parameter panel, the character detail windows and the item detail
// window.
#include "menus/detail_win.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/chr_prog.h"
#include "flow/chr_rec.h"
#include "flow/save.h"

para_view_t* para_view;
chr_view_t* chr_view[CHR_VIEWS];
item_view_t* item_view;

namespace {

para_view_t para_block;
chr_view_t chr_blocks[CHR_VIEWS];
item_view_t item_block;

bool unit_id(int id) { return (id >= 80 && id <= 107) || (id >= 129 && id <= 156) || (id >= 160 && id <= 173); }

}  // namespace

// --- parameter panel --------------------------------------------------------

int para_view_x(int id)
{
    if (unit_id(id))
        return 480;
    return id < 128 ? 612 : 348;
}

void para_view_build(int variant)
{
    if (para_view)
        return;
    std::memset(&para_block, 0, sizeof para_block);
    para_view = &para_block;
    para_view_t& p = para_block;
    menu_ledger& l = p.ledger;
    p.variant = variant;
    p.id = -1;
    p.bg = ledger_spr(l);
    p.name = ledger_spr(l);
    p.mark = ledger_spr(l);
    for (spr_entry*& s : p.digit)
        s = ledger_spr(l);
    for (spr_entry*& s : p.star)
        s = ledger_spr(l);
    for (spr_entry*& s : p.tag)
        s = ledger_spr(l);
    p.bg_tex = ledger_tex(l, "CID_VS_INFO_BG");
    p.name_tex = ledger_tex(l, variant == 0   ? "CID_CHRSEL_VIEW_PARA_NAME_V2"
                               : variant == 3 ? "CID_CHRSEL_VIEW_PARA_NAME_UP"
                                              : "CID_CHRSEL_VIEW_PARA_NAME_SP");
    p.ten_tex = ledger_tex(l, "CID_CHRSEL_VIEW_PARA_TEN");
    p.tuyosa_tex = ledger_tex(l, "CID_CHRSEL_VIEW_PARA_TUYOSA");
    p.win_mark_tex = ledger_tex(l, "CID_CHRSEL_WIN_MARK");
}

void para_view_free()
{
    if (!para_view)
        return;
    ledger_free(para_block.ledger);
    std::memset(&para_block, 0, sizeof para_block);
    para_view = nullptr;
}

void para_view_hide()
{
    if (para_view)
        ledger_hide(para_block.ledger);
}

// --- character detail windows -------------------------------------------------

int chr_view_aff(int lead, int chr_id) { return chr_aff_get(lead, chr_id); }

int chr_view_friend(int lead, int chr_id)
{
    if (chr_id == lead)
        return 100;
    int own = 0;
    if (save_rec && lead >= 0 && lead < CHR_REC_COUNT && chr_id >= 0 && chr_id < 256)
        own = save_rec->chr[lead].aff[chr_id];
    return std::min(own, 100) + chr_view_aff(lead, chr_id);
}

void chr_view_close(int n)
{
    if (n < 0 || n >= CHR_VIEWS || !chr_view[n])
        return;
    chr_view_t& v = chr_blocks[n];
    for (spr_entry* s : {v.frame, v.name, v.text_spr, v.sd})
        spr_clear(s);
    for (spr_entry* s : v.value)
        spr_clear(s);
    tex_free(v.frame_tex);
    tex_free(v.sd_tex);
    if (v.text)
        v.text->release = 2;
    std::free(v.copy);
    std::memset(&v, 0, sizeof v);
    chr_view[n] = nullptr;
}

void chr_view_close_all()
{
    for (int n = 0; n < CHR_VIEWS; ++n)
        chr_view_close(n);
}

// --- item detail window -----------------------------------------------------

void item_view_close()
{
    if (!item_view)
        return;
    spr_clear(item_block.frame);
    spr_clear(item_block.text_spr);
    tex_free(item_block.frame_tex);
    if (item_block.text)
        item_block.text->release = 2;
    std::memset(&item_block, 0, sizeof item_block);
    item_view = nullptr;
}
