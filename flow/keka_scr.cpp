/*
 * Plays the result of a four-player match as a step machine that keka_main moves on by at most one
 * step per call. While a result is pending, keka_ahead asks for the pictures and glyphs early;
 * keka_init then turns the save's ranks into rows and starts at step 10. Steps 10 and 12
 * alternate, showing a row and waiting for its voice, until step 20 waits for decide. Steps 1000
 * and 1001 fade out, take the screen down and enter the menus. A non-null keka_ctx means the
 * screen is built, and the routines test it before they act.
 */
#include "flow/keka_scr.h"

#include <cstdio>
#include <cstring>

#include "app/bgm.h"
#include "app/fade.h"
#include "app/mes_line.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "app/voice.h"
#include "flow/content.h"
#include "flow/evt_run.h"
#include "flow/menu_modes.h"
#include "flow/menu_shell.h"
#include "flow/save.h"
#include "flow/scene.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/window_proc.h"
#include "table/hero_name.h"
#include "table/serifu.h"

keka_ctx_t* keka_ctx;
int keka_st;

namespace {

// The screen's only storage: keka_ctx points here while the screen is up. It is wiped on both init
// and exit, so no old handle is carried into the next result.
keka_ctx_t keka_block;

void show(spr_entry* s, tex_slot* t, int x, int y, int u, int v, int w, int h, int prio, bool fit)
{
    if (!s)
        return;
    spr_set(s, t, x, y, u, v, w, h, prio);
    if (fit && t)
        spr_tex_fit(s);
    s->colour = {255, 255, 255, 255};
    // A picture the data lacks shows as nothing, not as a plain box.
    s->visible = t ? 1 : 0;
}

constexpr char kRankPlates[] = "CID_MA_P4_RANK";

// The rows of the last match's places into `rows`, first place first; the
// count.
int rows_take(keka_row rows[4])
{
    int k = 0;
    // Walking the ranks outside and the seats inside sorts the rows by place; seats with an equal
    // rank follow in seat order and share the same y.
    for (int r = 0; r < 4 && save_rec; ++r)
        for (int s = 0; s < 4 && k < 4; ++s) {
            if (save_rec->final_rank[s] != r || save_rec->p4_chr[s] <= 0)
                continue;
            keka_row& row = rows[k];
            // A row is as tall as its balloon (160): four places one under
            // the other end on the screen's last line.
            row.y = KEKA_ROW_TOP + KEKA_ROW_STEP * r;
            // x follows the count of rows filled, y the place: if no seat had rank 1, the row of
            // rank 2 would stand at x 32 + 164 = 196 and y 80 + 320 = 400.
            row.x = 32 + 164 * k;
            row.rank = r;
            row.chr = save_rec->p4_chr[s];
            row.seat = s;
            ++k;
        }
    return k;
}

// The line of a row (its text, voice and name), empty when its character
// has none.
void row_line(const keka_row& row, char* text, int text_size, char* voice, int voice_size, char* name,
              int name_size)
{
    // Emptied first, so a character without a line leaves a voice text that keka_row_set
    // recognises as no voice.
    text[0] = voice[0] = name[0] = 0;
    if (const char* line = serifu_line_get(row.chr, keka_line_type(row.rank)))
        mes_line(line, text, text_size, voice, voice_size, name, name_size, nullptr, nullptr);
}

// The balloon of seat `seat` (or its lit variant) into `label`.
void balloon_label(char* label, int size, int seat, bool lit)
{
    std::snprintf(label, size_t(size), lit ? "CID_MA_SERIFU_BG_P%d_U" : "CID_MA_SERIFU_BG_P%d", seat + 1);
}

}  // namespace

void keka_ahead()
{
    if (!p4_result_pending || keka_ctx)
        return;
    keka_row rows[4] = {};
    const int n = rows_take(rows);
    // The glyph sheets first: the largest, decoded over several frames.
    for (int k = 0; k < n; ++k) {
        char text[512], voice[64], name[64];
        row_line(rows[k], text, sizeof text, voice, sizeof voice, name, sizeof name);
        vg_font_ahead(vg_font20, text);
    }
    tex_ahead(kRankPlates);
    for (int k = 0; k < n; ++k) {
        char label[64];
        for (bool lit : {false, true}) {
            balloon_label(label, sizeof label, rows[k].seat, lit);
            tex_ahead(label);
        }
        if (mj_face_label(rows[k].chr, label, sizeof label))
            tex_ahead(label);
    }
}

int keka_line_type(int rank)
{
    static const int types[4] = {29, 30, 30, 32};
    return rank >= 0 && rank < 4 ? types[rank] : 29;
}

void keka_init()
{
    if (keka_ctx)
        return;
    std::memset(&keka_block, 0, sizeof keka_block);
    keka_ctx = &keka_block;
    keka_st = 10;
    if (menu_shell && menu_shell->bg2)
        menu_shell->bg2->visible = 0;
    keka_block.rank_tex = tex_load(kRankPlates);
    const int k = rows_take(keka_block.row);
    // Only reports the seats that rows_take passed over, by the same two tests; the rows are
    // already filled.
    if (save_rec) {
        for (int s = 0; s < 4; ++s) {
            if (save_rec->final_rank[s] < 0 || save_rec->final_rank[s] > 3)
                LogTxtPrintf("keka: seat %d has rank %d; it gets no row\n", s, save_rec->final_rank[s]);
            else if (save_rec->p4_chr[s] <= 0)
                LogTxtPrintf("keka: seat %d has no character (%d); it gets no row\n", s, save_rec->p4_chr[s]);
        }
    }
    keka_block.rows = k;
    // From here on keka_ahead has nothing to ask for, as the result has been taken over by the
    // screen.
    p4_result_pending = 0;
}

void keka_row_set(int k)
{
    if (!keka_ctx || k < 0 || k >= keka_ctx->rows)
        return;
    keka_row& row = keka_ctx->row[k];
    const int r = row.rank, s = row.seat, c = row.chr, x = row.x, y = row.y;
    char text[512], voice[64], name[64];
    row_line(row, text, sizeof text, voice, sizeof voice, name, sizeof name);
    char label[64];
    balloon_label(label, sizeof label, s, false);
    row.balloon_tex = tex_load(label);
    balloon_label(label, sizeof label, s, true);
    row.hilite_tex = tex_load(label);
    row.face_tex = mj_face_load(c);
    row.text = rend_new(1024, 256, "r_keka");
    row.face = spr_new();
    row.balloon = spr_new();
    row.hilite = spr_new();
    row.text_spr = spr_new();
    row.plate = spr_new();
    show(row.plate, keka_ctx->rank_tex, x, y + 25, 0, 128 * r, 128, 96, 20, false);
    show(row.balloon, row.balloon_tex, x + 144, y, 0, 0, 512, 128, 20, true);
    show(row.face, row.face_tex, x + 144, y, 0, 0, 128, 128, 21, true);
    show(row.hilite, row.hilite_tex, x + 144, y, 0, 0, 512, 128, 22, true);
    if (row.hilite)
        row.hilite->visible = 0;
    if (row.text) {
        rend_text_set(row.text, vg_font20, 0, 0, 20, 20, 16, text);
        row.text->dirty = 1;
    }
    show(row.text_spr, row.text ? row.text->slot : nullptr, x + 278, y + 16, 0, 0, 512, 128, 23, false);
    voice_stop();
    // A handle of 0 tells step 12 that there is no voice to wait for.
    keka_ctx->voice = voice[0] ? voice_play(voice) : 0;
}

void keka_main()
{
    if (!keka_ctx)
        return;
    const bool decide = (g_BtnTrigger & BTN_DECIDE) != 0;
    switch (keka_st) {
    case 10:
        fade_clr();
        voice_stop();
        // Each return to step 10 shows one more row. With no rows at all the first call goes
        // straight to step 20.
        if (keka_ctx->next < keka_ctx->rows) {
            keka_row_set(keka_ctx->next);
            ++keka_ctx->next;
            keka_st = 12;
        } else {
            // every row is up: the screen waits for decide
            LogTxtPrintf("keka %u shown: %d rows\n", g_FramesRun, keka_ctx->rows);
            keka_st = 20;
        }
        break;
    case 12:
        // Without a voice the next row follows at once, and decide cuts a voice short. After the
        // last row this leads through step 10 to step 20, where decide is tested anew.
        if (!keka_ctx->voice || voice_is_end() || decide)
            keka_st = 10;
        break;
    case 20:
        if (decide) {
            LogTxtPrintf("keka %u left\n", g_FramesRun);
            keka_st = 1000;
        }
        break;
    case 1000:
        // The current scene is kept before scene_no is overwritten with the fade wait below.
        scene_next = scene_no;
        fade_out();
        // The way back to the menus after the fade autosaves the slot
        // (menu_mode_change): its copy's memory is made ready behind it.
        save_slot_write_ahead();
        scene_no = SCENE_FADE_WAIT;
        keka_st = 1001;
        break;
    case 1001:
        if (!fade_state.done)
            break;
        p4_result_pending = 0;
        keka_exit();
        bgm_stop();
        voice_stop();
        // Has to follow keka_exit, which sets the step to 0. With keka_ctx now null, further calls
        // of keka_main return at the top.
        keka_st = 1002;
        menu_enter_st = 0;
        if (menu_shell)
            menu_shell->cur_mode = MENU_KEKA;
        menu_mode_change(MENU_ENTER);
        menu_mode = MENU_ENTER;
        break;
    default:
        break;
    }
}

void keka_exit()
{
    if (!keka_ctx)
        return;
    tex_free(keka_ctx->rank_tex);
    // Goes through all four rows, also those never shown, whose handles are still zero from the
    // wipe in keka_init.
    for (keka_row& row : keka_ctx->row) {
        tex_free(row.face_tex);
        tex_free(row.balloon_tex);
        tex_free(row.hilite_tex);
        if (row.text)
            row.text->release = 2;
        for (spr_entry* s : {row.face, row.balloon, row.hilite, row.text_spr, row.plate})
            spr_clear(s);
    }
    // Wiped only after the loop, which still needs the handles to release what they point to.
    std::memset(&keka_block, 0, sizeof keka_block);
    keka_ctx = nullptr;
    keka_st = 0;
    evt_stop();
}
