// The rank screen (menu mode 5).
#include "menus/rank_scene.h"

#include <cstring>
#include <new>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/gameflag_rec.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "menus/sel_scene.h"
#include "menus/win_frame.h"
#include "platform/log.h"

// Draws one row per rank with the faces of the listed opponents, and stores the row the player
// picks as the save's difficulty. rank_init clears the one static block, reads tiers, content sets
// and entered opponents, builds sprites and hotspots, then fills the rows and faces. rank_main
// turns hover and choice into the cursor and the stored rank, and rank_exit releases what was
// built. All three use rank_scene as the open flag: init does nothing while it is set, the other
// two nothing while it is null.
rank_scene_t* rank_scene;
// The tier count the menu shell reads when mode 5 is asked for.
int rank_tier_start;

namespace {

// Sizes the id buffers and, multiplied by the rows, the face pool, so one row can take a full list
// without using up another row's entries.
constexpr int LIST_CAP = 2 * (CHR_REC_COUNT + 1);

struct rank_block_t {
    rank_scene_t pub;
    menu_ledger ledger;
    menu_hover hover;
    tex_slot* row_tex;
    tex_slot* mode_tex;
    tex_slot* plate_tex;
    tex_slot* max_tex;  // the face of an opponent never entered
    // Indexed by id and shared by the rows. These come from sel_chr_pic and not from the ledger,
    // so rank_exit has to free them itself.
    tex_slot* face[CHR_REC_COUNT];
    int entered[CHR_REC_COUNT];
    bool bg_hidden;
};
rank_block_t block;

// Ids in these ranges get no picture of their own in face[]; their faces come from a shell sheet
// through menu_unit_face_at.
bool sp_id(int id) { return (id >= 80 && id <= 107) || (id >= 129 && id <= 156) || (id >= 160 && id <= 173); }
tex_slot* shell_pic(int k) { return menu_shell ? menu_shell->pic[k] : nullptr; }

// Without a save both flags read false, which gives 0, the same answer as set A alone.
int content_mode()
{
    const bool a = save_rec && save_rec->content_a, b = save_rec && save_rec->content_b;
    return a && b ? 2 : b ? 1 : 0;
}

// Both layouts fill 600 pixels from y 22: three rows of 200 start at 22, 222 and 422, four rows of
// 150 at 22, 172, 322 and 472.
int row_y(int i) { return 22 + block.pub.row_h * i; }

// The ids a row lists: the cast with one tier, cast and special units from
// two; with both content sets, set A's then set B's.
int listed_ids(int* out, bool both)
{
    int n = 0;
    int buf[LIST_CAP];
    auto append = [&](int count) {
        // Ids beyond LIST_CAP are dropped, so out must have room for LIST_CAP entries.
        for (int i = 0; i < count && n < LIST_CAP; ++i)
            out[n++] = buf[i];
    };
    // One tier takes precedence over both: the short cast list is used even with two content sets.
    if (block.pub.tiers == 1) {
        append(chr_list_get2(buf));
    } else if (both) {
        append(chr_list_get_a(buf));
        append(sp_list_get_a(buf));
        append(chr_list_get_b(buf));
        append(sp_list_get_b(buf));
    } else {
        append(chr_list_get_all(buf));
    }
    return n;
}

// Loads the missing pictures first, then places the faces row by row. It adds to listed[] and to
// the grid without clearing them, so it counts on the block rank_init has just zeroed.
void faces(bool both)
{
    rank_block_t& b = block;
    rank_scene_t& r = b.pub;
    const bool big = r.tiers == 1;
    const int s = big ? 40 : 28, per_row = big ? 13 : 19;
    const int offset = r.tiers == 1 ? 60 : r.tiers == 2 ? 44 : 36;
    int ids[LIST_CAP];
    const int n = listed_ids(ids, both);
    for (int k = 0; k < n; ++k) {
        const int id = ids[k];
        if (id <= 0 || id >= CHR_REC_COUNT || sp_id(id) || b.face[id])
            continue;
        b.face[id] = sel_chr_pic(big ? "CID_CHR_FACE40_%s" : "CID_CHR_FACE28_%s", id);
    }
    for (int i = 0; i < r.rows; ++i) {
        const int rank = i, y = row_y(i);
        bool all = true;
        for (int k = 0; k < n; ++k) {
            const int id = ids[k];
            if (id <= 0 || id >= CHR_REC_COUNT)
                continue;
            face_grid_entry* e = face_grid_add(r.grid, id);
            if (!e)
                break;  // the pool is full: the rest is left out (logged)
            ++r.listed[i];
            // Faces wrap after per_row. With one tier, k = 14 gives column 1 of the second line: x
            // = 512 + 40 = 552 and cy = y + 60 + 40.
            const int x = 512 + s * (k % per_row), cy = y + offset + s * (k / per_row);
            if (const menu_unit_face u = menu_unit_face_at(id, big ? 40 : 28); u.sheet >= 0) {
                const int side = big ? 40 : 28;
                menu_show(e->face, shell_pic(u.sheet), x, cy, u.u, u.v, side, side, 15);
            } else {
                tex_slot* face = b.face[id];
                // Only the large faces are swapped for the placeholder; with two or three tiers an
                // opponent not yet entered keeps its own face.
                if (big && !b.entered[id])
                    face = b.max_tex;
                menu_show(e->face, face, x, cy, 0, 0, s, s, 15);
            }
            menu_show(e->frame, shell_pic(25), x, cy, big ? 128 : 96, 0, s, s, 14);
            // A single unbeaten opponent clears all, which withholds the row's plate.
            if (rank_beaten_chk(id, rank))
                menu_show(e->mark, shell_pic(11), x, cy, big ? 144 : 64, big ? 56 : 64, s, s, 18);
            else
                all = false;
        }
        r.complete[i] = all ? 1 : 0;
        if (all)
            menu_show(r.plate[i], b.plate_tex, 890, y + 2, 0, 416, 186, 32, 17);
    }
}

}  // namespace

bool rank_beaten_chk(int id, int rank)
{
    // The range check comes first, so callers may pass any id or rank; out of range counts as not
    // beaten.
    if (id <= 0 || id >= CHR_REC_COUNT || rank < 0 || rank > 7)
        return false;
    if (save_v2_on()) {
        if (teki_win_count_v2(-1, id, rank))
            return true;
        return id < 128 && teki_win_count(-1, id, rank);
    }
    return id < 128 && teki_win_count(-1, id, rank) != 0;
}

void rank_face_set() { faces(false); }
void rank_face_set_ab() { faces(true); }

void rank_init()
{
    if (rank_scene)
        return;
    rank_block_t& b = block;
    // The zeroed face pointers matter: faces() takes a non-null one as already loaded.
    std::memset(static_cast<void*>(&b), 0, sizeof b);
    rank_scene_t& r = b.pub;
    rank_scene = &r;
    r.content = content_mode();
    int list[CHR_REC_COUNT];
    const int entered = save_rec && save_rec->v2_on ? teki_list_get_v2(list) : teki_list_get(list);
    for (int i = 0; i < entered; ++i)
        if (list[i] > 0 && list[i] < CHR_REC_COUNT)
            b.entered[list[i]] = 1;
    // A start value of 1 to 3 overrides the save's tier count; anything else, such as the initial
    // 0, falls back to rank_tier_get.
    r.tiers = rank_tier_start >= 1 && rank_tier_start <= 3 ? rank_tier_start : rank_tier_get();
    r.rows = r.tiers == 3 ? 4 : 3;
    r.row_h = r.tiers == 3 ? 150 : 200;
    r.hover = -1;
    menu_hover_reset(b.hover);
    menu_ledger& l = b.ledger;
    // The screen's own background over the shell's.
    if (menu_shell && menu_shell->bg && menu_shell->bg->visible) {
        menu_shell->bg->visible = 0;
        b.bg_hidden = true;
    }
    menu_spr_pic(ledger_spr(l), ledger_tex(l, "CID_CHRSEL_BG_RANK"), 0, 0, 0, 1280, 720);
    b.mode_tex = ledger_tex(l, "CID_CHRSEL_RANK_MODE");
    b.plate_tex = ledger_tex(l, "CID_CHRSEL_RANK_CHR");
    b.row_tex = ledger_tex(l, r.tiers == 3 ? "CID_CHRSEL_RANK_BG" : "CID_CHRSEL_RANK_BG2");
    b.max_tex = ledger_tex(l, r.tiers == 1 ? "CID_CHR_FACE40_MAX" : "CID_CHR_FACE28_MAX");
    tex_slot* frame = ledger_keep(l, win_frame_make(950, 654, 0, 0, 0, 0));
    win_frame_upload(frame);
    if (spr_entry* s = ledger_spr(l)) {
        menu_show(s, frame, 160, 2, 0, 0, 950, 654, 5);
        s->colour.a = 224;
    }
    for (int i = 0; i < r.rows; ++i) {
        r.row_bg[i] = ledger_spr(l);
        r.label_s[i] = ledger_spr(l);
        r.label_l[i] = ledger_spr(l);
        r.plate[i] = ledger_spr(l);
    }
    r.group = ledger_hit(l, menu_hit_group(r.rows, 1, r.rows, 0, 0, "RANKC", false));
    // The hotspot id is the row index, which is also the rank, so rank_main can store the chosen
    // id directly.
    for (int i = 0; i < r.rows; ++i)
        menu_hit_add(r.group, "RANKC", 0, i, 0, i, uint32_t(i), 180, row_y(i), 900, r.row_h, nullptr, 0, 0);
    menu_hit_finish(r.group);
    menu_act_set(r.group);
    r.cursor = ledger_spr(l);
    if (r.cursor)
        spr_set(r.cursor, nullptr, 0, 0, 0, 0, 16, 16, 8);
    r.grid.entry = new (std::nothrow) face_grid_entry[r.rows * LIST_CAP];
    // If the allocation failed the capacity is 0, so the grid claims no entries it does not have.
    r.grid.cap = r.grid.entry ? r.rows * LIST_CAP : 0;
    rank_row_set();
    menu_money_on();
    if (r.content == 2)
        rank_face_set_ab();
    else
        rank_face_set();
}

void rank_row_set()
{
    if (!rank_scene)
        return;
    rank_block_t& b = block;
    rank_scene_t& r = b.pub;
    for (int i = 0; i < r.rows; ++i) {
        const int y = row_y(i);
        menu_show(r.row_bg[i], b.row_tex, 180, y, 0, 0, 900, r.row_h, 7);
        // The names are stacked in one picture, 40 pixels apart for the small form and 128 for the
        // large: rank 2 reads v = 608 here and v = 256 below.
        menu_show(r.label_s[i], b.mode_tex, 588, y + 3, 0, 528 + 40 * i, 96, 34, 18);
        menu_show(r.label_l[i], b.mode_tex, 180, y + 20, 680, 128 * i, 330, 128, 9);
    }
}

void rank_main()
{
    if (!rank_scene)
        return;
    rank_block_t& b = block;
    rank_scene_t& r = b.pub;
    const int chosen = menu_hover_step(b.hover, r.group);
    if (chosen >= 0 && chosen < r.rows) {
        if (save_rec)
            save_rec->difficulty = chosen;
        rank_row_set();
        menu_se(0);
        menu_rank_sel_on();
    }
    // The cursor is touched only when the hovered row changes. It is hidden first, so leaving the
    // rows simply leaves it off.
    if (b.hover.id != r.hover) {
        r.hover = b.hover.id;
        if (r.cursor) {
            r.cursor->visible = 0;
            if (r.hover >= 0 && b.hover.item) {
                const hit_data& it = *b.hover.item;
                spr_set(r.cursor, nullptr, it.x, it.y, 0, 0, it.w, it.h, 20);
                r.cursor->colour = {0, 0, 255, 128};
                r.cursor->visible = 1;
            }
        }
    }
    rank_corner_poll();
}

void rank_exit()
{
    if (!rank_scene)
        return;
    rank_block_t& b = block;
    rank_scene_t& r = b.pub;
    // The active group is dropped before ledger_free releases it, so that input is not left
    // pointing at a freed group.
    menu_act_set(nullptr);
    menu_row_off();
    face_grid_free(r.grid);
    for (tex_slot*& t : b.face) {
        tex_free(t);
        t = nullptr;
    }
    ledger_free(b.ledger);
    if (b.bg_hidden && menu_shell && menu_shell->bg)
        menu_shell->bg->visible = 1;
    rank_scene = nullptr;
}
