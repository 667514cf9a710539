// The rank and talk panels and the rank corner click.
#include "menus/rank_panel.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/hit.h"
#include "app/spr.h"
#include "app/tex.h"
#include "camp/camp_save.h"
#include "flow/chr_rec.h"
#include "flow/content.h"
#include "flow/gameflag_rec.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "menus/menu_common.h"
#include "menus/progress.h"
#include "menus/sel_scene.h"
#include "platform/input_words.h"
#include "platform/log.h"

// Runs two pick-a-row panels, builds the boards of opponent faces and steps the rank on a corner
// click. Each panel keeps its sprites, textures and hit group in one static block; its global
// pointer aims at the public part while the panel is open and is null otherwise. The init call
// fills the block, the ctrl call is polled through the shared row_choice_ctrl, and the exit call
// releases the block. Choices are written to save_rec, and the row_set functions redraw from
// there.
grank_t* grank;
gtalk_t* gtalk;

namespace {

constexpr int LIST_CAP = CHR_REC_COUNT + 1;
// Room for both rank boards with two full lists each, plus 64 entries for the extra column that
// grank_faces adds last.
constexpr int GRID_CAP = 2 * 2 * LIST_CAP + 64;

// Ids in these ranges draw as cells of shared icon sheets instead of a face picture of their own,
// and grank_clear_chk reads a separate flag for them.
bool sp_id(int id) { return (id >= 80 && id <= 107) || (id >= 129 && id <= 156) || (id >= 160 && id <= 173); }

struct grank_block {
    grank_t pub;
    hit_mas* hit;
    spr_entry* cursor;
    spr_entry* board;
    spr_entry* side;
    spr_entry* label[2];
    tex_slot* t_board;
    tex_slot* t_side;
    tex_slot* t_act;
    tex_slot* t_name;
    tex_slot* t_err;
    // Indexed by id. Null means not loaded, and SP ids stay null because their icons come from the
    // shell's sheets.
    tex_slot* face[CHR_REC_COUNT];
};
grank_block rank_block;

struct gtalk_block {
    gtalk_t pub;
    hit_mas* hit;
    spr_entry* cursor;
    spr_entry* frame;
    spr_entry* row[3];
    tex_slot* t_bg;
    tex_slot* t_frame;
};
gtalk_block talk_block;

tex_slot* shell_pic(int k) { return menu_shell ? menu_shell->pic[k] : nullptr; }

// Set A alone and no installed set both give 0, so 0 does not prove that set A is present.
int content_mode()
{
    const bool a = save_rec && save_rec->content_a, b = save_rec && save_rec->content_b;
    return a && b ? 2 : b ? 1 : 0;
}

// The SP icon sheet of an id's range (menu_shell pictures 16..18) and the
// cell of the id in it.
tex_slot* sp_sheet(int id, bool frame, bool both)
{
    if (id >= 160)
        return shell_pic(18);
    // With a single set, the frame for ids 129 to 156 comes from picture 16 while the icon still
    // comes from picture 17.
    if (id >= 129 && (!frame || both))
        return shell_pic(17);
    return shell_pic(16);
}
int sp_first(int id) { return id >= 160 ? 160 : id >= 129 ? 129 : 80; }

// Measures of one board. The x pairs are indexed by half, y values count from the top of a rank's
// row, and a scale of 100 leaves the SP sprites at their own size.
struct grid_layout {
    int cast_cols, cast_cell, cast_x[2], cast_y;
    int sp_cols, sp_w, sp_h, sp_x[2], sp_y;
    int face, frame_u, frame;
    int mark_u, mark_v, mark, mark_cast, mark_sp_x, mark_sp_y;
    int scale;
};
constexpr grid_layout one_set = {19, 50, {165, 165}, 68, 7, 108, 47, {268, 268}, 170,
                                 46, 64, 48, 144, 56, 40, 4, 28, 2, 100};
constexpr grid_layout two_sets = {15, 32, {151, 654}, 97, 7, 69, 32, {130, 633}, 187,
                                  28, 128, 32, 64, 64, 32, 1, 39, 8, 63};

void grid_entry(const grid_layout& L, face_grid_entry* e, int id, int x, int y, bool sp, bool both, int rank)
{
    // face_grid_add answers null when the grid or the sprite pool is full, so such an entry is
    // passed over here.
    if (!e)
        return;
    if (sp) {
        const int n = id - sp_first(id);
        menu_show(e->frame, sp_sheet(id, true, both), x, y, 0, 416, 106, 45, 49);
        // Icons lie three to a row in cells of 128 by 40: id 135 gives n = 6, so the cell starts
        // at 0, 80.
        menu_show(e->face, sp_sheet(id, false, both), x + 3, y + 3, 128 * (n % 3), 40 * (n / 3), 100, 39, 50);
        for (spr_entry* s : {e->frame, e->face})
            if (s && L.scale != 100) {
                s->scale_x = s->scale_y = L.scale;
                s->filter = 1;
            }
        // While the unlock byte is 0 the icon is coloured black, but it keeps its place, frame and
        // mark.
        if (e->face && !sp_unlock_get())
            e->face->colour = {0, 0, 0, 255};
    } else {
        menu_show(e->face, rank_block.face[id], x + 1, y + 1, 0, 0, L.face, L.face, 50);
        menu_show(e->frame, rank_block.t_name, x, y, L.frame_u, 128, L.frame, L.frame, 49);
    }
    if (teki_beaten_any(id, rank)) {
        const int mx = sp ? x + L.mark_sp_x : x + L.mark_cast;
        const int my = sp ? y + L.mark_sp_y : y + L.mark_cast;
        menu_show(e->mark, shell_pic(11), mx, my, L.mark_u, L.mark_v, L.mark, L.mark, 53);
    }
}

void grank_faces()
{
    grank_t& g = rank_block.pub;
    const bool both = g.content == 2;
    const grid_layout& L = both ? two_sets : one_set;
    int list[2 * LIST_CAP];
    const int n_all = chr_list_get_all(list);
    for (int i = 0; i < n_all; ++i) {
        const int id = list[i];
        // Keeps the index inside the face table and skips an id that already has its picture;
        // loading it again would overwrite the only handle to the first texture.
        if (id <= 0 || id >= CHR_REC_COUNT || sp_id(id) || rank_block.face[id])
            continue;
        rank_block.face[id] = sel_chr_pic(both ? "CID_CHR_FACE28_%s" : "CID_CHR_FACE46_%s", id);
    }
    for (int r = 0; r < 2; ++r) {
        // The two rank boards start at y = 40 and y = 296.
        const int Y = 40 + 256 * r;
        int fa = -1, fb = -1;
        const int n = grank_list(r, list, 2 * LIST_CAP, both, &fa, &fb);
        // Each half counts its cast cells and unit cells from its own start.
        int cast_k[2] = {0, 0}, sp_k[2] = {0, 0};
        for (int k = 0; k < n; ++k) {
            const int id = list[k];
            // Only with both sets do ids from 128 up move to the second half; otherwise everything
            // shares half 0.
            const int half = both && id >= 128 ? 1 : 0;
            const bool sp = sp_id(id);
            int x, y;
            if (sp) {
                // With both sets, the ninth unit of the first half has j = 8 and seven columns, so
                // it lands in column 1, row 1: x = 130 + 69 = 199, y = Y + 187 + 32.
                const int j = sp_k[half]++;
                x = L.sp_x[half] + L.sp_w * (j % L.sp_cols);
                y = Y + L.sp_y + L.sp_h * (j / L.sp_cols);
            } else {
                const int j = cast_k[half]++;
                x = L.cast_x[half] + L.cast_cell * (j % L.cast_cols);
                y = Y + L.cast_y + L.cast_cell * (j / L.cast_cols);
            }
            grid_entry(L, face_grid_add(g.grid, id), id, x + g.xoff, y, sp, both, r);
        }
        // expert_chk wants EXPERT open in both sets when both are installed, so one closed set is
        // enough to keep the overlay.
        if (r == 1 && !expert_chk()) {
            g.lock = spr_new();
            menu_show(g.lock, rank_block.t_err, 135 + g.xoff, Y + 24, 0, 0, 1024, 256, 54);
        }
    }
    // grank_init sets xoff to -48 under this same condition, so the column and the shift must
    // change together. Rank 2 makes the marks depend on the win counts alone, since group flags
    // are consulted only for ranks 0 and 1.
    if (expert_chk() && save_rec && save_rec->prog_flag[PROG_ULTRA]) {
        const int n = sp3_list_get(list);
        const int step = both ? 32 : 47;
        for (int j = 0; j < n; ++j) {
            const int y = 60 + step * j;
            grid_entry(L, face_grid_add(g.grid, list[j]), list[j], (both ? 1151 : 1150) + g.xoff, y, true, both, 2);
        }
    }
}

}  // namespace

// ---- shared pieces ---------------------------------------------------------

bool teki_beaten_any(int id, int rank)
{
    if (id <= 0 || id >= CHR_REC_COUNT || rank < 0 || rank > 7)
        return false;
    // A cleared group marks each of its ids as beaten, even one with no win of its own.
    if (rank <= 1 && grank_clear_chk(id, rank))
        return true;
    if (save_v2_on()) {
        if (teki_win_count_v2(-1, id, rank))
            return true;
        // An id of 128 or more is settled by the second area alone.
        return id < 128 && teki_win_count(-1, id, rank);
    }
    return teki_win_count(-1, id, rank) != 0;
}

bool grank_clear_chk(int id, int rank)
{
    if (!save_rec)
        return false;
    // Three tests pick one of eight flags: the side of 128, SP or not, and rank 0 or not. The flag
    // names give no hint of this: at rank 0, id 5 reads PROG_MAP_A and id 85 reads PROG_ENDING1.
    const bool b = id >= 128, sp = sp_id(id), r0 = rank == 0;
    int mark;
    if (!b)
        mark = sp ? (r0 ? PROG_ENDING1 : PROG_BONUS_A1) : (r0 ? PROG_MAP_A : PROG_BONUS_A2);
    else
        mark = sp ? (r0 ? PROG_ENDING2 : PROG_BONUS_B2) : (r0 ? PROG_MAP_B : PROG_BONUS_B1);
    return save_rec->prog_flag[mark] != 0;
}

int grank_list(int rank, int* out, int cap, int both, int* first_a, int* first_b)
{
    int buf[LIST_CAP];
    int n = 0;
    *first_a = *first_b = -1;
    // Copies the ids just fetched into buf, stopping at cap, so out never overflows and a long
    // list is cut at its end.
    auto append = [&](int count) {
        for (int i = 0; i < count && n < cap; ++i)
            out[n++] = buf[i];
    };
    const bool a = save_rec && save_rec->content_a, b = save_rec && save_rec->content_b;
    // The caller decides on the split. If both is 0 while the record has both sets, or neither,
    // only the cast is listed and both first indices stay -1. A first index can also equal the
    // final count, when no units follow it.
    if (both) {
        append(chr_list_get_a(buf));
        *first_a = n;
        append(sp_list_part_a(buf, rank));
        append(chr_list_get_b(buf));
        *first_b = n;
        append(sp_list_part_b(buf, rank));
        return n;
    }
    append(chr_list_get(buf));
    if (b && !a) {
        *first_b = n;
        append(sp_list_part_b(buf, rank));
    } else if (a && !b) {
        *first_a = n;
        append(sp_list_part_a(buf, rank));
    }
    return n;
}

face_grid_entry* face_grid_add(face_grid& g, int id)
{
    // A grid whose array could not be allocated has a null entry and is refused here.
    if (!g.entry || g.count >= g.cap)
        return nullptr;
    face_grid_entry& e = g.entry[g.count];
    e = {id, spr_new(), spr_new(), spr_new()};
    if (!e.face || !e.frame || !e.mark) {
        LogTxtPrintf("face grid: sprite pool full at entry %d (id %d); the rest is left out\n", g.count, id);
        for (spr_entry* s : {e.face, e.frame, e.mark})
            spr_clear(s);
        e = {};
        // Shrinking cap to the current count makes later calls fail at the first test, so the
        // message is logged once and the entries already added stay usable.
        g.cap = g.count;
        return nullptr;
    }
    ++g.count;
    return &e;
}

void face_grid_free(face_grid& g)
{
    for (int i = 0; i < g.count; ++i)
        for (spr_entry* s : {g.entry[i].face, g.entry[i].frame, g.entry[i].mark})
            spr_clear(s);
    delete[] g.entry;
    // Resetting the grid makes a second call harmless: the count is 0 and the array pointer null.
    g = {};
}

// ---- rank panel --------------------------------------------------------------

void grank_init()
{
    // Opening twice must do nothing, because clearing the block below would lose the handles it
    // still owns.
    if (grank)
        return;
    grank_block& b = rank_block;
    b = grank_block{};
    // Set this early because grank_row_set, called at the end, returns at once while grank is
    // null.
    grank = &b.pub;
    grank_t& g = b.pub;
    g.layout = save_rec && save_rec->prog_flag[PROG_TIER3] ? 3 : 1;
    g.content = content_mode();
    g.hover = -1;
    // Must be known before the hit areas and sprites below are placed, since they add it to their
    // x.
    g.xoff = expert_chk() && save_rec && save_rec->prog_flag[PROG_ULTRA] ? -48 : 0;
    g.grid.entry = new (std::nothrow) face_grid_entry[GRID_CAP];
    // If the allocation fails, a cap of 0 lets the panel open and work without faces.
    g.grid.cap = g.grid.entry ? GRID_CAP : 0;
    b.cursor = spr_new();
    b.board = spr_new();
    b.t_side = tex_load("CID_RANK_ITA_SP");
    b.t_act = tex_load("CID_RANK_ITA_ACT");
    b.t_name = tex_load("CID_RANK_NAME");
    b.t_err = tex_load("CID_RANK_ERR");
    b.t_board = tex_load(g.content == 2 ? "CID_RANK_ITA_V2" : "CID_RANK_ITA");
    b.label[0] = spr_new();
    b.label[1] = spr_new();
    b.hit = hit_new(2, nullptr);
    if (b.hit) {
        hit_grid_set(b.hit, 2, 1, 2, 0, 0, "GRANKC");
        for (int i = 0; i < 2; ++i) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "GRANKC", 0, i);
            // The hit id is the row number, which grank_ctrl later stores directly as the
            // difficulty.
            if (hit_data* it = hit_add(b.hit, nullptr, uint32_t(i), 135 + g.xoff, 64 + 256 * i, 1024, 256, name, 0, 0,
                                       0, 0, uint32_t(i), 0, 0, 0)) {
                it->column = 0;
                it->row = i;
                it->hover_sound = -1;
                ++b.hit->grid_items;
            }
        }
        hit_grid_link(b.hit);
        hit_spr_off(b.hit);
        b.hit->active = 1;
    }
    menu_show(b.board, b.t_board, g.xoff, 0, 0, 0, b.t_board ? int(b.t_board->width) : 1024,
         b.t_board ? int(b.t_board->height) : 640, 43);
    if (b.cursor)
        spr_set(b.cursor, nullptr, 0, 0, 0, 0, 16, 16, 45);
    if (save_rec && save_rec->prog_flag[PROG_ULTRA]) {
        b.side = spr_new();
        menu_show(b.side, b.t_side, 1132 + g.xoff, 0, g.content == 2 ? 160 : 0, 0, 160, 640, 45);
    }
    grank_row_set();
    grank_faces();
}

void grank_row_set()
{
    if (!grank)
        return;
    grank_block& b = rank_block;
    const int cur = save_rec ? save_rec->difficulty : 0;
    for (int i = 0; i < 2; ++i) {
        spr_entry* s = b.label[i];
        if (!s)
            continue;
        s->visible = 0;
        const int y = 2 + (b.pub.layout == 3 ? 40 : 64) + 256 * i;
        // Lit labels sit two cells below the plain ones in the sheet: row 1 reads v = 32 when
        // plain and 96 when current. A difficulty of 2 or more lights neither row.
        menu_show(s, b.t_name, 535 + b.pub.xoff, y, 0, 32 * (i == cur ? i + 2 : i), 192, 32, 45);
    }
}

namespace {

// The lit row follows the group's current item: `light` puts the cursor over
// a newly lit item; off every item the cursor hides.
template <class Light>
void row_follow(hit_mas* hit, spr_entry* cursor, int& hover, Light light)
{
    const hit_data* it = hit_cur_get(hit);
    const int id = it ? int(it->hit_id) : -1;
    if (id < 0) {
        if (cursor)
            cursor->visible = 0;
        // Forgetting the row means that returning to it lights it and sounds again, and that a
        // decide off the rows chooses nothing.
        hover = -1;
    } else if (id != hover) {
        // Reached only when the row changes, so resting on a row stays silent.
        menu_se(1);
        light(*it);
        hover = id;
    }
}

// One frame of a panel that picks one of its rows: cancel leaves (1); a
// click chooses the row it is on at once, even one the pointer reached on
// this frame, else decide acts on the row lit before and `choose` takes it
// (1); else 0.
template <class Light, class Choose>
int row_choice_ctrl(hit_mas* hit, spr_entry* cursor, int& hover, Light light, Choose choose)
{
    // Cancel is tested first, so it wins over a decide on the same frame and nothing is chosen.
    if (sel_cancel())
        return 1;
    if (hit_click_take(hit))
        row_follow(hit, cursor, hover, light);
    // A click outside the rows has just set hover to -1, so the panel stays open.
    if (sel_decide() && hover >= 0) {
        choose(hover);
        menu_se(0);
        return 1;
    }
    row_follow(hit, cursor, hover, light);
    return 0;
}

}  // namespace

int grank_ctrl()
{
    if (!grank)
        return 0;
    grank_block& b = rank_block;
    return row_choice_ctrl(
        b.hit, b.cursor, b.pub.hover,
        [&b](const hit_data& it) { menu_show(b.cursor, b.t_act, it.x, it.y, 0, 0, it.w, it.h, 55); },
        [](int row) {
            // Stored first, because grank_row_set reads it back to light the label and
            // camp_save_now follows to save it.
            if (save_rec)
                save_rec->difficulty = row;
            grank_row_set();
            camp_save_now();
        });
}

void grank_exit()
{
    if (!grank)
        return;
    grank_block& b = rank_block;
    // Sprites go before the textures they draw, which are freed further down.
    face_grid_free(b.pub.grid);
    for (spr_entry** s : {&b.cursor, &b.board, &b.side, &b.label[0], &b.label[1], &b.pub.lock})
        menu_spr_drop(*s);
    hit_free(b.hit);
    for (tex_slot** t : {&b.t_board, &b.t_side, &b.t_act, &b.t_name, &b.t_err}) {
        tex_free(*t);
        *t = nullptr;
    }
    for (tex_slot*& t : b.face) {
        tex_free(t);
        t = nullptr;
    }
    // Marks the panel as closed, so grank_ctrl answers 0 and grank_init may run again.
    grank = nullptr;
}

// ---- talk panel ----------------------------------------------------------------

void gtalk_init()
{
    if (gtalk)
        return;
    gtalk_block& b = talk_block;
    // Starting from an empty block also drops the texture pointers that gtalk_exit leaves behind.
    b = gtalk_block{};
    gtalk = &b.pub;
    b.pub.hover = -1;
    b.cursor = spr_new();
    b.t_bg = tex_load("CID_CHRSEL_TALK_BG");
    for (spr_entry*& s : b.row)
        s = spr_new();
    b.hit = hit_new(3, nullptr);
    if (b.hit) {
        hit_grid_set(b.hit, 3, 1, 3, 0, 0, "GTALKC");
        for (int i = 0; i < 3; ++i) {
            char name[HIT_NAME];
            std::snprintf(name, sizeof name, "%s_%d_%d", "GTALKC", 0, i);
            // Rows start at y = 72, 212 and 352 and are 105 high, leaving gaps of 35 where no row
            // is hit and the cursor hides.
            if (hit_data* it = hit_add(b.hit, nullptr, uint32_t(i), 407, 72 + 140 * i, 472, 105, name, 0, 0, 0, 0,
                                       uint32_t(i), 0, 0, 0)) {
                it->column = 0;
                it->row = i;
                it->hover_sound = -1;
                ++b.hit->grid_items;
            }
        }
        hit_grid_link(b.hit);
        hit_spr_off(b.hit);
        b.hit->active = 1;
    }
    b.t_frame = tex_load("CID_TALK_WAKU");
    b.frame = spr_new();
    menu_show(b.frame, b.t_frame, 0, 0, 0, 0, b.t_frame ? int(b.t_frame->width) : 1280,
         b.t_frame ? int(b.t_frame->height) : 720, 43);
    if (b.cursor)
        spr_set(b.cursor, nullptr, 0, 0, 0, 0, 16, 16, 55);
    gtalk_row_set();
}

void gtalk_row_set()
{
    if (!gtalk)
        return;
    gtalk_block& b = talk_block;
    const int cur = save_rec ? int(save_rec->talk_set) : 0;
    // The current row takes its picture from the sheet's right half: row 2 reads 512, 256 when set
    // and 0, 256 when not.
    for (int i = 0; i < 3; ++i)
        menu_show(b.row[i], b.t_bg, 407, 72 + 140 * i, i == cur ? 512 : 0, 128 * i, 474, 108, 44);
}

int gtalk_ctrl()
{
    if (!gtalk)
        return 0;
    gtalk_block& b = talk_block;
    return row_choice_ctrl(
        b.hit, b.cursor, b.pub.hover,
        [&b](const hit_data& it) {
            if (spr_entry* c = b.cursor) {
                // This cursor has no picture, only the colour set below, unlike the rank panel's,
                // which shows t_act.
                spr_set(c, nullptr, it.x, it.y, 0, 0, it.w, it.h, 55);
                c->colour = {0, 255, 255, 128};
                c->visible = 1;
            }
        },
        [](int row) {
            // Stored before gtalk_row_set, which reads it to pick the lit row.
            if (save_rec)
                save_rec->talk_set = uint32_t(row);
            gtalk_row_set();
        });
}

void gtalk_exit()
{
    if (!gtalk)
        return;
    gtalk_block& b = talk_block;
    for (spr_entry** s : {&b.cursor, &b.frame, &b.row[0], &b.row[1], &b.row[2]})
        menu_spr_drop(*s);
    hit_free(b.hit);
    tex_free(b.t_bg);
    tex_free(b.t_frame);
    gtalk = nullptr;
}

// ---- rank corner -----------------------------------------------------------------

void rank_corner_poll()
{
    // The bounds are inclusive, giving a corner of 88 by 64 pixels.
    if (!sel_decide() || g_MouseX < 1040 || g_MouseX > 1127 || g_MouseY < 656 || g_MouseY > 719)
        return;
    menu_se(0);
    if (save_rec) {
        const int m = save_rec->prog_flag[PROG_TIER3] ? 5 : 3;
        // A negative difficulty counts as 0 and so steps to 1. With three ranks the steps run 0,
        // 1, 2, 0; with PROG_TIER3 set they run up to 4 before wrapping.
        const int r = save_rec->difficulty < 0 ? 0 : save_rec->difficulty;
        save_rec->difficulty = (r + 1) % m;
    }
    menu_rank_sel_on();
    // The rank screen's rows show the difficulty, so they are redrawn after the step, and only
    // while that screen is the current mode.
    if (menu_shell && menu_shell->cur_mode == MENU_RANK)
        rank_row_set();
}
