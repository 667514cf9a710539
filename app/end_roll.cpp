// The ending staff rolls: a script of timed full-screen pages (a picture or
// one or two portraits with name cards) faded in and out to the ending
// music, with credit cards over the first page. The clock is the elapsed
// clock, not counted frames, so a slow machine still starts every page on
// time.
#include "app/end_roll.h"

#include "app/bgm.h"
#include "app/draw_link.h"
#include "app/fade.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/voice.h"
#include "platform/input_words.h"
#include "platform/log.h"
#include "platform/window_proc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Plays one of two staff rolls from a table of rows. The start function loads the sheets, makes
// the sprites and zeroes the clock; the control function, called each frame, turns elapsed time
// into roll frames and moves the current row through waiting, fading in, holding and fading out.
// When a row begins, its pictures are loaded and the text object is marked dirty, so that its draw
// callback composes the page, which the page sprite then shows over black. Both rolls share this
// state and the graphics record, so only one can run at a time, and it must be freed after it
// ends.
end_roll_state g_end_roll;

namespace {

// Script rows: every page fades in and out over 30 frames unless said.
enum page_show { FADING_IN = 3, SHOWN_AT_ONCE = 4 };
// A full-screen picture.
constexpr end_roll_row picture_page(int start, int hold, const char* picture, page_show show = FADING_IN,
                                    int fade_out = 30)
{
    // The start is an absolute roll frame, while the other times are lengths. The page at 1680
    // fades in until 1710, holds until 1920 and is gone by 1950, which leaves 30 black frames
    // before the row at 1980. The two -1 values mean no portraits.
    return {start, 30, hold, fade_out, show, 4, 2, picture, -1, -1, 0, 0, 0, 0, 0, 0};
}
// A portrait over a background: the stand picture drawn at its own size
// from its name card's place, so the card lies over the picture's clear
// left and the figure (x 425..855 of the picture) stands at the middle of
// the page.
constexpr int PORTRAIT_X = 0, PORTRAIT_Y = 192;
constexpr end_roll_row portrait_page(int start, int hold, const char* background, int chr)
{
    return {start, 30, hold, 30, FADING_IN, 4, 2, background, chr, -1, 0, 0, PORTRAIT_X, PORTRAIT_Y, 0, 0};
}
// A band of the card sheet.
constexpr end_roll_row band_page(int start, int hold, int band)
{
    // The band number travels in the portrait field. is_band recognises it there, so that no
    // portrait or name card is looked up for it.
    return {start, 30, hold, 30, FADING_IN, 4, 2, nullptr, band, -1, 0, 0, 0, 0, 0, 0};
}
// Kind 1 ends the roll at its start frame. A script needs this as its last row, since nothing else
// ends a roll that is not skipped.
constexpr end_roll_row roll_end(int start) { return {start, 0, 0, 0, 1, 4, 2, nullptr, -1, -1, 0, 0, 0, 0, 0, 0}; }

// Rows must stand in rising order of start, because the control function goes through them one at
// a time and never looks ahead. The logo here is gone by 8640 + 30 + 300 + 60 = 9030, and the end
// row follows at 9060, 151 seconds in.
const end_roll_row roll1_rows[] = {
    picture_page(0, 1560, "CID_TITLE_ED"),
    picture_page(1680, 210, "CID_ED_01"),
    portrait_page(1980, 210, "CID_ED_BG", 38),
    portrait_page(2280, 210, "CID_ED_BG", 3),
    picture_page(2580, 210, "CID_ED_04", SHOWN_AT_ONCE),
    picture_page(2880, 210, "CID_ED_05"),
    portrait_page(3180, 210, "CID_ED_BG", 16),
    portrait_page(3480, 210, "CID_ED_BG", 28),
    picture_page(3780, 210, "CID_ED_08", SHOWN_AT_ONCE),
    picture_page(4080, 210, "CID_ED_09"),
    band_page(4380, 210, 107),
    portrait_page(4680, 240, "CID_ED_BG", 34),
    picture_page(5010, 240, "CID_ED_12", SHOWN_AT_ONCE),
    picture_page(5340, 240, "CID_ED_13"),
    portrait_page(5670, 240, "CID_ED_BG", 37),
    portrait_page(6000, 240, "CID_ED_BG", 1),
    picture_page(6330, 240, "CID_ED_16", SHOWN_AT_ONCE),
    picture_page(6660, 240, "CID_ED_17"),
    band_page(6990, 240, 108),
    portrait_page(7320, 240, "CID_ED_BG", 7),
    picture_page(7650, 240, "CID_ED_20", SHOWN_AT_ONCE),
    picture_page(7980, 240, "CID_ED_21"),
    portrait_page(8310, 240, "CID_ED_BG", 20),
    picture_page(8640, 300, "CID_LOGO", FADING_IN, 60),
    roll_end(9060),
};

const end_roll_row roll2_rows[] = {
    picture_page(0, 1080, "CID_TITLE2_ED"),
    picture_page(1200, 210, "CID_ED2_01"),
    portrait_page(1500, 210, "CID_ED2_BG", 38),
    portrait_page(1800, 210, "CID_ED2_BG", 1),
    picture_page(2100, 210, "CID_ED2_04", SHOWN_AT_ONCE),
    picture_page(2400, 210, "CID_ED2_05"),
    portrait_page(2700, 210, "CID_ED2_BG", 3),
    portrait_page(3000, 210, "CID_ED2_BG", 7),
    picture_page(3300, 210, "CID_ED2_08", SHOWN_AT_ONCE),
    picture_page(3600, 210, "CID_ED2_09"),
    band_page(3900, 210, 307),
    portrait_page(4200, 270, "CID_ED2_BG", 16),
    picture_page(4560, 270, "CID_ED2_12", SHOWN_AT_ONCE),
    picture_page(4920, 270, "CID_ED2_13"),
    portrait_page(5280, 270, "CID_ED2_BG", 20),
    portrait_page(5640, 270, "CID_ED2_BG", 24),
    picture_page(6000, 270, "CID_ED2_16", SHOWN_AT_ONCE),
    picture_page(6360, 270, "CID_ED2_17"),
    portrait_page(6720, 270, "CID_ED2_BG", 28),
    portrait_page(7080, 270, "CID_ED2_BG", 31),
    picture_page(7440, 270, "CID_ED2_20", SHOWN_AT_ONCE),
    picture_page(7800, 270, "CID_ED2_21"),
    band_page(8160, 270, 308),
    portrait_page(8520, 270, "CID_ED2_BG", 34),
    picture_page(8880, 270, "CID_ED2_24", SHOWN_AT_ONCE),
    picture_page(9240, 270, "CID_ED2_25"),
    portrait_page(9600, 270, "CID_ED2_BG", 36),
    portrait_page(9960, 270, "CID_ED2_BG", 37),
    picture_page(10320, 270, "CID_ED2_28", SHOWN_AT_ONCE),
    picture_page(10680, 270, "CID_ED2_29"),
    portrait_page(11040, 270, "CID_ED2_BG", 2),
    portrait_page(11400, 270, "CID_ED2_BG", 19),
    picture_page(11760, 270, "CID_ED2_32", SHOWN_AT_ONCE),
    picture_page(12120, 270, "CID_ED2_33"),
    picture_page(12480, 300, "CID_LOGO", FADING_IN, 60),
    roll_end(12900),
};

// What differs between the two rolls; the control and page code is common to both and reads these
// values through def().
struct roll_def {
    const end_roll_row* rows;
    int count;
    const char* card_sheet;
    const char* music;
    int max_chr;          // portraits above it draw no name card
    int band_a, band_b;   // band numbers
    // The last row is exclusive: {3, 10} takes rows 3 to 9, 224 pixels high.
    int cards[5][2];      // first and last 32-pixel row of each credit card
    int card_y;           // < 0: 488 - height / 2
    int card_hold;
    void (*draw)(rend_obj*);
};

// The second roll has three cards; its {0, 0} entries have no height, stay hidden and merely use
// up time. A full cycle is 15 + 200 + 15 + 60 = 290 frames in the first roll, so five take 1450 of
// the 1560 its first page holds. In the second it is 330, so three take 990 of 1080.
const roll_def roll_defs[2] = {
    {roll1_rows, int(sizeof roll1_rows / sizeof roll1_rows[0]), "CID_ENDING_NAME2", "tav_ending.ogg", 99, 107, 108,
     {{0, 3}, {3, 10}, {10, 13}, {13, 16}, {16, 19}}, -1, 200, end_roll_draw},
    {roll2_rows, int(sizeof roll2_rows / sizeof roll2_rows[0]), "CID_ENDING2_NAME2", "tav_ending2.ogg", 299, 307, 308,
     {{0, 3}, {3, 10}, {10, 19}, {0, 0}, {0, 0}}, 424, 240, end_roll2_draw},
};

// Centres the card: (1280 - 448) / 2 = 416.
constexpr int CARD_X = 416;
constexpr int CARD_W = 448;
constexpr int CARD_FADE = 15;
constexpr int CARD_GAP = 60;

// Everything a running roll holds. The slots are owned here and freed through tex_drop; a null
// member means that the thing is absent or failed to load, and the code that uses it skips it.
struct roll_gfx {
    spr_entry* page;
    spr_entry* black;
    spr_entry* card;
    rend_obj* text;
    tex_slot* name_sheet;    // roll 2: numbers from 128
    tex_slot* name_sheet_b;  // roll 2: numbers below 128
    tex_slot* card_sheet;
    tex_slot* picture;
    tex_slot* portrait[2];
    int loaded_row;          // row whose picture and portraits were loaded, -1 none
};
roll_gfx gfx;

// The stand code a portrait's picture is named by: the character's code
// name (chr_code_tbl).
const char* stand_code(int chr)
{
    // Only the upper end is tested here; portrait_load has already turned negative numbers away.
    return chr <= CHR_CODE_MAX ? chr_code_tbl[chr] : nullptr;
}

// A roll number other than 2 selects the first roll, 0 included, so callers that care whether a
// roll is running must test g_end_roll.roll themselves.
const roll_def& def() { return roll_defs[g_end_roll.roll == 2 ? 1 : 0]; }

// Takes the slot by reference and leaves it null, so dropping it again does nothing.
void tex_drop(tex_slot*& slot)
{
    if (slot)
        tex_free(slot);
    slot = nullptr;
}

void row_textures_drop()
{
    tex_drop(gfx.picture);
    tex_drop(gfx.portrait[0]);
    tex_drop(gfx.portrait[1]);
}

bool is_band(int chr)
{
    return chr == def().band_a || chr == def().band_b;
}

tex_slot* portrait_load(int chr)
{
    // No portrait is an ordinary result: -1 marks an empty place, and band numbers are not
    // characters. A character without a code name also gets none, and its page is drawn without
    // the figure.
    if (chr < 0 || chr > def().max_chr || is_band(chr))
        return nullptr;
    const char* code = stand_code(chr);
    if (!code || !code[0])
        return nullptr;
    char label[128];
    std::snprintf(label, sizeof label, "CID_CHR_STAND_%s", code);
    return tex_load(label);
}

void row_textures_load(int index)
{
    // loaded_row is the row last loaded, not proof that its pictures are still held: page_draw may
    // drop them once the page is composed, and this test then keeps them from being loaded again.
    if (gfx.loaded_row == index)
        return;
    row_textures_drop();
    const end_roll_row& r = def().rows[index];
    if (r.picture)
        gfx.picture = tex_load(r.picture);
    gfx.portrait[0] = portrait_load(r.chr_a);
    gfx.portrait[1] = portrait_load(r.chr_b);
    gfx.loaded_row = index;
}

void card_hide()
{
    if (gfx.card)
        gfx.card->visible = 0;
}

void page_alpha_set(int alpha)
{
    // The value is also kept in the state because the first page's fade-out scales the credit card
    // by it.
    g_end_roll.page_alpha = alpha;
    if (gfx.page)
        gfx.page->colour.a = uint8_t(alpha);
}

// The credit cards over the first page, while it holds.
void cards_step()
{
    end_roll_state& s = g_end_roll;
    const roll_def& d = def();
    // Five is the number of card entries in roll_def. The index stays at 5 after the last card, so
    // later calls end here.
    if (s.card >= 5 || !gfx.card)
        return;
    const int first = d.cards[s.card][0];
    const int last = d.cards[s.card][1];
    switch (s.card_phase) {
    case 0: {
        const int h = (last - first) * 32;
        const int y = d.card_y < 0 ? 488 - h / 2 : d.card_y;
        spr_set(gfx.card, gfx.card_sheet, CARD_X, y, 0, first * 32, CARD_W, h, 65);
        s.card_alpha = 0;
        gfx.card->colour.a = 0;
        // A card without height or without its sheet stays hidden but still passes through the
        // phases, so the timing of the others does not change.
        gfx.card->visible = h > 0 && gfx.card_sheet ? 1 : 0;
        s.card_timer = 0;
        s.card_phase = 1;
        break;
    }
    case 1:
        // After 5 of the 15 frames the alpha is 5 x 255 / 15 = 85. A slow frame can carry the
        // timer past 15, so the result is capped before it is cut to 8 bits.
        s.card_alpha = s.card_timer * 255 / CARD_FADE;
        if (s.card_alpha >= 255) {
            s.card_alpha = 255;
            s.card_timer = 0;
            s.card_phase = 2;
        }
        gfx.card->colour.a = uint8_t(s.card_alpha);
        break;
    case 2:
        if (s.card_timer >= d.card_hold) {
            s.card_timer = 0;
            s.card_phase = 3;
        }
        break;
    case 3:
        // Capped for the same reason: a timer of 20 would give 340 and a negative alpha.
        s.card_alpha = 255 - (s.card_timer * 255 / CARD_FADE > 255 ? 255 : s.card_timer * 255 / CARD_FADE);
        gfx.card->colour.a = uint8_t(s.card_alpha);
        if (s.card_timer >= CARD_FADE) {
            card_hide();
            s.card_timer = 0;
            s.card_phase = 4;
        }
        break;
    default:
        if (s.card_timer >= CARD_GAP) {
            s.card += 1;
            s.card_timer = 0;
            s.card_phase = 0;
        }
        break;
    }
}

// The order matters: the state is zeroed before the roll number is stored, and that number must be
// stored before def() can pick the right roll. The old pointers are overwritten without being
// freed, so a roll that is still loaded must be freed first.
void roll_start(int roll)
{
    std::memset(&g_end_roll, 0, sizeof g_end_roll);
    g_end_roll.roll = roll;
    gfx = roll_gfx{};
    gfx.loaded_row = -1;
    const roll_def& d = def();
    gfx.page = spr_new();
    gfx.black = spr_new();
    gfx.card = spr_new();
    if (roll == 2) {
        gfx.name_sheet = tex_load("CID_ENDING2_NAME");
        gfx.name_sheet_b = tex_load("CID_ENDING2_NAME_B");
    } else {
        gfx.name_sheet = tex_load("CID_ENDING_NAME");
    }
    gfx.card_sheet = tex_load(d.card_sheet);
    gfx.text = rend_new(2048, 1024, "r_end_a");
    if (gfx.text) {
        gfx.text->draw_cb = d.draw;
        gfx.text->dirty = 1;
    }
    // The black sprite keeps its full alpha for the whole roll. It is what shows between pages,
    // when the page's alpha is 0.
    if (gfx.black) {
        spr_set(gfx.black, nullptr, 0, 0, 0, 0, 1280, 720, 63);
        gfx.black->colour = {0, 0, 0, 255};
        gfx.black->visible = 1;
    }
    if (gfx.page) {
        spr_set(gfx.page, gfx.text ? gfx.text->slot : nullptr, 0, 0, 0, 0, 1280, 720, 65);
        gfx.page->colour = {255, 255, 255, 0};
        // The page stays hidden until the first row begins, as nothing has been composed into its
        // texture yet.
        gfx.page->visible = 0;
    }
    card_hide();
    bgm_stop();
    bgmset(d.music, 1);
    // Zeroed last, so the time spent loading the sheets is not counted against the first page.
    g_ElapsedSeconds = 0;
    LogTxtPrintf("staff roll %d %u started\n", roll, g_FramesRun);
}

// Answers 1 when the roll is over or none is running, else 0. A row goes through mode 1 (wait for
// its start), 100 and 101 (fade in), 200 (hold) and 300 (fade out), then back to 1 for the next
// row. Nothing is freed here; the caller does that after a 1.
int roll_ctrl()
{
    end_roll_state& s = g_end_roll;
    if (!s.roll)
        return 1;
    if (g_BtnTrigger & BTN_DECIDE) {
        // Logs the skip only if the roll had not already ended, so further presses add no lines.
        if (s.mode != END_ROLL_DONE)
            LogTxtPrintf("staff roll %d %u skipped at roll frame %d\n", s.roll, g_FramesRun, s.tt);
        s.mode = END_ROLL_DONE;
        return 1;
    }
    const roll_def& d = def();
    const double ms = std::floor(double(g_ElapsedSeconds) * 1000.0);
    s.tt = end_roll_clock(ms > 0 ? int(ms) : 0);
    // The timers advance by the roll frames that have passed, not by one per call, so fades last
    // as long at a low frame rate as at a high one.
    const int dt = s.tt - s.tt_prev;
    s.tt_prev = s.tt;
    s.ts += dt;
    s.card_timer += dt;
    // The index is held to the last row, so a script is never read past its end.
    const end_roll_row& r = d.rows[s.row < d.count ? s.row : d.count - 1];
    switch (s.mode) {
    case 0:
        fade_clr();
        s.mode = 1;
        break;
    case 1:
        // Rows wait for an absolute frame, so a late page shortens the black gap after it and does
        // not delay the rest of the script.
        if (s.tt < r.start)
            break;
        // The end row loads nothing and the row number stays on it. This call still answers 0; the
        // caller learns of the end on the next one.
        if (r.kind == 1) {
            bgm_stop();
            s.mode = END_ROLL_DONE;
            LogTxtPrintf("staff roll %d %u ended at roll frame %d\n", s.roll, g_FramesRun, s.tt);
            break;
        }
        s.ts = 0;
        if (gfx.page)
            gfx.page->visible = 1;
        page_alpha_set(255);
        row_textures_load(s.row);
        // Marked only after the row's pictures are loaded, because the draw callback reads them
        // when it composes the page.
        if (gfx.text)
            gfx.text->dirty = 1;
        // Kind 3 goes back to alpha 0 within the same call, so the page does not flash up before
        // its fade. Kind 4 keeps 255 and skips the fade-in modes.
        if (r.kind == 3) {
            page_alpha_set(0);
            s.mode = 100;
        } else if (r.kind == 4) {
            s.mode = 200;
        } else {
            s.mode = 100;
        }
        break;
    case 100:
        card_hide();
        s.mode = 101;
        s.ts = 0;
        break;
    case 101:
        // Ten frames into a fade of 30 the alpha is 10 x 255 / 30 = 85. A fade length of 0 goes
        // straight to 255 and avoids the division.
        if (r.kind == 3)
            page_alpha_set(r.fade_in > 0 && s.ts * 255 / r.fade_in < 255 ? s.ts * 255 / r.fade_in : 255);
        if (s.ts >= r.fade_in) {
            page_alpha_set(255);
            s.mode = 200;
            s.ts = 0;
        }
        break;
    case 200:
        if (s.row == 0)
            cards_step();
        // Whichever comes first ends the hold. If the fade-in finished late, the absolute time
        // cuts the hold short and keeps the schedule. A page shown at once has no fade-in, so its
        // own count ends it: the one at 2580 starts to fade at 2790, not at 2820.
        if (s.tt >= r.start + r.fade_in + r.hold || s.ts >= r.hold) {
            s.mode = 300;
            s.ts = 0;
        }
        break;
    case 300:
        if (r.fade_out_kind == 2) {
            // Halfway through, at 15 of 30, fade is 127 and the page's alpha becomes 128.
            const int fade = r.fade_out > 0 && s.ts * 255 / r.fade_out < 255 ? s.ts * 255 / r.fade_out : 255;
            page_alpha_set(255 - fade);
            // A credit card still showing fades along with the first page: at page alpha 128 a
            // full card gets 128 x 255 / 256 = 127. s.card_alpha itself is not changed, so the
            // scaling does not build up from frame to frame.
            if (s.row == 0 && gfx.card)
                gfx.card->colour.a = uint8_t(s.page_alpha * s.card_alpha / 256);
        }
        if (s.ts >= r.fade_out) {
            card_hide();
            s.row += 1;
            s.mode = 1;
            s.ts = 0;
            row_textures_drop();
            // Forgets the loaded row, so that the next one loads its own pictures.
            gfx.loaded_row = -1;
        }
        break;
    default:
        return 1;
    }
    return 0;
}

// The text object is marked for release and its callback removed, so page_draw is not called
// through it once the slots are gone. The sprites are cleared before the textures are freed, so
// none is left pointing at a freed slot. The zeroed state then reads as no roll running.
void roll_free()
{
    if (gfx.text) {
        gfx.text->release = 2;
        gfx.text->draw_cb = nullptr;
    }
    spr_clear(gfx.page);
    spr_clear(gfx.black);
    spr_clear(gfx.card);
    row_textures_drop();
    tex_drop(gfx.name_sheet);
    tex_drop(gfx.name_sheet_b);
    tex_drop(gfx.card_sheet);
    gfx = roll_gfx{};
    gfx.loaded_row = -1;
    std::memset(&g_end_roll, 0, sizeof g_end_roll);
}

// Draws through a sprite on the stack that lives for this call alone. A missing texture draws
// nothing, so callers need not test for it.
void strip_draw(tex_slot* tex, int x, int y, int u, int v, int w, int h)
{
    if (!tex)
        return;
    spr_entry s{};
    spr_reset(&s);
    spr_set(&s, tex, x, y, u, v, w, h, 7);
    s.visible = 1;
    spr_draw(&s);
}

void name_card_draw(int chr, int x, int y)
{
    const char* sheet = nullptr;
    const int row = end_roll_name_row(g_end_roll.roll, chr, &sheet);
    if (row < 0)
        return;
    // The split at 128 must match the one in end_roll_name_row, since the row number found there
    // counts within the sheet chosen here.
    tex_slot* names = g_end_roll.roll == 2 && chr < 128 ? gfx.name_sheet_b : gfx.name_sheet;
    if (!names)
        return;
    // Character 3 of the first roll has its strips at v = 96. The two 80-pixel pieces come from
    // the top row and are the same on every card; the other three come from the character's own
    // row. The first strip is 399 wide and so stops short of the next column at 400.
    const int v = row * 32;
    strip_draw(names, x, y, 0, v, 399, 32);
    strip_draw(names, x + 32, y + 32, 600, 0, 80, 32);
    strip_draw(names, x + 32, y + 56, 400, 0, 80, 32);
    strip_draw(names, x + 112, y + 32, 600, v, 300, 32);
    strip_draw(names, x + 112, y + 56, 400, v, 184, 32);
}

void page_draw(rend_obj* object)
{
    (void)object;
    const end_roll_state& st = g_end_roll;
    if (!st.roll || st.row >= def().count)
        return;
    const end_roll_row& r = def().rows[st.row];
    // Each page is composed afresh: a page without a full-screen picture
    // (a band) must not show the page before it.
    if (gfx.text && gfx.text->slot && gfx.text->slot->texture)
        draw_link.texture_clear(gfx.text->slot->texture, 0);
    // The bands lie below the credit cards on the same sheet. The first takes rows 19 to 28, 320
    // pixels from v = 608; the second takes rows 29 to 35, 224 pixels from v = 928.
    if (is_band(r.chr_a)) {
        const bool upper = r.chr_a == def().band_a;
        const int first = upper ? 19 : 29;
        const int last = upper ? 29 : 36;
        strip_draw(gfx.card_sheet, 384, 160, 0, first * 32, CARD_W, (last - first) * 32);
    } else {
        if (gfx.picture)
            strip_draw(gfx.picture, 0, 0, 0, 0, 1280, 720);
        // The second portrait is drawn first, so where the two overlap the first lies on top. It
        // covers x 320 to 1280, and the first, cut from u = 320, covers 0 to 960.
        if (gfx.portrait[1])
            strip_draw(gfx.portrait[1], 320, 0, 0, 0, 960, 720);
        if (gfx.portrait[0]) {
            spr_entry s{};
            spr_reset(&s);
            if (!gfx.portrait[1]) {
                // The 1 x 1 size is a placeholder that spr_tex_fit replaces with the picture's
                // own.
                spr_set(&s, gfx.portrait[0], r.card_ax, r.card_ay, 0, 0, 1, 1, 7);
                spr_tex_fit(&s);
            } else {
                spr_set(&s, gfx.portrait[0], 0, 0, 320, 0, 960, 720, 7);
            }
            s.visible = 1;
            spr_draw(&s);
        }
        const int max = def().max_chr;
        if (r.chr_a >= 0 && r.chr_a <= max)
            name_card_draw(r.chr_a, r.card_ax, r.card_ay);
        if (r.chr_b >= 0 && r.chr_b <= max)
            name_card_draw(r.chr_b, r.card_bx, r.card_by);
    }
    if (!rend_direct_on()) {
        // The page is in the texture now; the row's pictures are not needed
        // until the next row loads its own.
        row_textures_drop();
    }
}

}  // namespace

// Hands out the table itself, not a copy. The count includes the closing end row; pass null if it
// is not wanted.
const end_roll_row* end_roll_script(int roll, int* count)
{
    const roll_def& d = roll_defs[roll == 2 ? 1 : 0];
    if (count)
        *count = d.count;
    return d.rows;
}

int end_roll_clock(int ms)
{
    // A whole second is 60 roll frames, and each full 16 ms of the rest adds one: 2500 ms gives
    // 120 + 31 = 151, and 26000 ms gives 1560.
    return (ms / 1000) * 60 + (ms % 1000) / 16;
}

int end_roll_name_row(int roll, int chr, const char** sheet)
{
    const char* name = nullptr;
    int row = -1;
    if (roll == 2) {
        if (chr >= 128) {
            name = "CID_ENDING2_NAME";
            // Character 179 is row 0 and 200 is row 21. For 128 the result is -51, which the end
            // of the function turns into -1 with no sheet.
            row = chr - 179;  // 128..178 would fall above the sheet
        } else if (chr >= 0) {
            name = "CID_ENDING2_NAME_B";
            row = chr;
        }
    } else if (chr >= 0) {
        name = "CID_ENDING_NAME";
        row = chr;
    }
    // The sheet's name is given only along with a valid row, so a caller may test either one. A
    // null sheet pointer is allowed.
    if (sheet)
        *sheet = row >= 0 ? name : nullptr;
    return row >= 0 ? row : -1;
}

void end_roll_start() { roll_start(1); }
int end_roll_ctrl() { return roll_ctrl(); }
void end_roll_free() { roll_free(); }
void end_roll_draw(rend_obj* object) { page_draw(object); }
void end_roll2_start() { roll_start(2); }
int end_roll2_ctrl() { return roll_ctrl(); }
void end_roll2_free() { roll_free(); }
void staff_roll_free()
{
    // Does nothing when no roll is loaded, so it may be called after either roll's own free
    // function.
    if (g_end_roll.roll)
        roll_free();
}
void end_roll2_draw(rend_obj* object) { page_draw(object); }
