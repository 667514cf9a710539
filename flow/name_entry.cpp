// The hero name entry: keyboard pictures, the key hotspots, the typed name
// with its position marks, and the voicing of the last character.
#include "flow/name_entry.h"

#include <cstdio>
#include <cstring>

#include "app/hit.h"
#include "app/rend.h"
#include "app/se.h"
#include "app/spr.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "platform/game_input.h"
#include "platform/input_words.h"

// Runs a modal on-screen kana keyboard as a small state machine over one shared struct,
// name_entry. name_entry_start clears the struct and reads the caller's buffer, then repeated
// calls of name_entry_main build the board, handle input and finally write the name back and set
// done. A key press goes through name_entry_press, which edits the two-byte character cells and
// the cursor, and redraw then brings the sprites in line with them. The caller's buffer must
// outlive the entry, because its pointer is kept until name_entry_end.
name_entry_t name_entry;

// Rows hold the character for page 0 and page 1, then column, row, x, y, width and height, with x
// and y relative to the board origin. The order is row by row, so index = row * 11 + column: "#D"
// at column 10, row 3 is key 43. That index becomes the hotspot id and comes back to
// name_entry_press, so rows can't be reordered freely. Entries starting with '#' are function
// keys, the same on both pages.
const name_key name_key_tbl[NAME_KEYS] = {
    {{"あ", "ア"}, 0, 0, 13, 96, 42, 24},
    {{"い", "イ"}, 1, 0, 55, 96, 42, 24},
    {{"う", "ウ"}, 2, 0, 96, 96, 42, 24},
    {{"え", "エ"}, 3, 0, 138, 96, 42, 24},
    {{"お", "オ"}, 4, 0, 179, 96, 42, 24},
    {{"は", "ハ"}, 5, 0, 242, 96, 42, 24},
    {{"ひ", "ヒ"}, 6, 0, 283, 96, 42, 24},
    {{"ふ", "フ"}, 7, 0, 324, 96, 42, 24},
    {{"へ", "ヘ"}, 8, 0, 365, 96, 42, 24},
    {{"ほ", "ホ"}, 9, 0, 406, 96, 42, 24},
    {{"#A", "#A"}, 10, 0, 447, 96, 82, 24},
    {{"か", "カ"}, 0, 1, 13, 120, 42, 24},
    {{"き", "キ"}, 1, 1, 55, 120, 42, 24},
    {{"く", "ク"}, 2, 1, 96, 120, 42, 24},
    {{"け", "ケ"}, 3, 1, 138, 120, 42, 24},
    {{"こ", "コ"}, 4, 1, 179, 120, 42, 24},
    {{"ま", "マ"}, 5, 1, 242, 120, 42, 24},
    {{"み", "ミ"}, 6, 1, 283, 120, 42, 24},
    {{"む", "ム"}, 7, 1, 324, 120, 42, 24},
    {{"め", "メ"}, 8, 1, 365, 120, 42, 24},
    {{"も", "モ"}, 9, 1, 406, 120, 42, 24},
    {{"#B", "#B"}, 10, 1, 447, 120, 82, 24},
    {{"さ", "サ"}, 0, 2, 13, 144, 42, 24},
    {{"し", "シ"}, 1, 2, 55, 144, 42, 24},
    {{"す", "ス"}, 2, 2, 96, 144, 42, 24},
    {{"せ", "セ"}, 3, 2, 138, 144, 42, 24},
    {{"そ", "ソ"}, 4, 2, 179, 144, 42, 24},
    {{"ら", "ラ"}, 5, 2, 242, 144, 42, 24},
    {{"り", "リ"}, 6, 2, 283, 144, 42, 24},
    {{"る", "ル"}, 7, 2, 324, 144, 42, 24},
    {{"れ", "レ"}, 8, 2, 365, 144, 42, 24},
    {{"ろ", "ロ"}, 9, 2, 406, 144, 42, 24},
    {{"ー", "ー"}, 10, 2, 447, 144, 82, 24},
    {{"た", "タ"}, 0, 3, 13, 168, 42, 24},
    {{"ち", "チ"}, 1, 3, 55, 168, 42, 24},
    {{"つ", "ツ"}, 2, 3, 96, 168, 42, 24},
    {{"て", "テ"}, 3, 3, 138, 168, 42, 24},
    {{"と", "ト"}, 4, 3, 179, 168, 42, 24},
    {{"や", "ヤ"}, 5, 3, 242, 168, 42, 24},
    {{"ゆ", "ユ"}, 6, 3, 283, 168, 42, 24},
    {{"よ", "ヨ"}, 7, 3, 324, 168, 42, 24},
    {{"わ", "ワ"}, 8, 3, 365, 168, 42, 24},
    {{"ん", "ン"}, 9, 3, 406, 168, 42, 24},
    {{"#D", "#D"}, 10, 3, 447, 168, 82, 24},
    {{"な", "ナ"}, 0, 4, 13, 192, 42, 24},
    {{"に", "ニ"}, 1, 4, 55, 192, 42, 24},
    {{"ぬ", "ヌ"}, 2, 4, 96, 192, 42, 24},
    {{"ね", "ネ"}, 3, 4, 138, 192, 42, 24},
    {{"の", "ノ"}, 4, 4, 179, 192, 42, 24},
    {{"ゃ", "ャ"}, 5, 4, 242, 192, 42, 24},
    {{"ゅ", "ュ"}, 6, 4, 283, 192, 42, 24},
    {{"ょ", "ョ"}, 7, 4, 324, 192, 42, 24},
    {{"っ", "ッ"}, 8, 4, 365, 192, 42, 24},
    {{"を", "ヲ"}, 9, 4, 406, 192, 42, 24},
    {{"#E", "#E"}, 10, 4, 447, 192, 82, 24},
    {{"ぁ", "ァ"}, 0, 5, 13, 216, 42, 24},
    {{"ぃ", "ィ"}, 1, 5, 55, 216, 42, 24},
    {{"ぅ", "ゥ"}, 2, 5, 96, 216, 42, 24},
    {{"ぇ", "ェ"}, 3, 5, 138, 216, 42, 24},
    {{"ぉ", "ォ"}, 4, 5, 179, 216, 42, 24},
    {{"　", "　"}, 5, 5, 242, 216, 42, 24},
    {{"．", "．"}, 6, 5, 283, 216, 42, 24},
    {{"…", "…"}, 7, 5, 324, 216, 42, 24},
    {{"？", "？"}, 8, 5, 365, 216, 42, 24},
    {{"！", "！"}, 9, 5, 406, 216, 42, 24},
    {{"#F", "#F"}, 10, 5, 447, 216, 82, 24},
};

// Columns are the plain character, the form for mode 0 and the form for mode 1; an empty string
// means the character has no such form. The hiragana rows hold no "う", while the katakana "ウ" has
// one.
const char kana_voice_row[KANA_VOICE_ROWS][3][8] = {
    {"か", "が", ""},
    {"き", "ぎ", ""},
    {"く", "ぐ", ""},
    {"け", "げ", ""},
    {"こ", "ご", ""},
    {"さ", "ざ", ""},
    {"し", "じ", ""},
    {"す", "ず", ""},
    {"せ", "ぜ", ""},
    {"そ", "ぞ", ""},
    {"た", "だ", ""},
    {"ち", "ぢ", ""},
    {"つ", "づ", ""},
    {"て", "で", ""},
    {"と", "ど", ""},
    {"は", "ば", "ぱ"},
    {"ひ", "び", "ぴ"},
    {"ふ", "ぶ", "ぷ"},
    {"へ", "べ", "ぺ"},
    {"ほ", "ぼ", "ぽ"},
    {"ウ", "ヴ", ""},
    {"カ", "ガ", ""},
    {"キ", "ギ", ""},
    {"ク", "グ", ""},
    {"ケ", "ゲ", ""},
    {"コ", "ゴ", ""},
    {"サ", "ザ", ""},
    {"シ", "ジ", ""},
    {"ス", "ズ", ""},
    {"セ", "ゼ", ""},
    {"ソ", "ゾ", ""},
    {"タ", "ダ", ""},
    {"チ", "ヂ", ""},
    {"ツ", "ヅ", ""},
    {"テ", "デ", ""},
    {"ト", "ド", ""},
    {"ハ", "バ", "パ"},
    {"ヒ", "ビ", "ピ"},
    {"フ", "ブ", "プ"},
    {"ヘ", "ベ", "ペ"},
    {"ホ", "ボ", "ポ"},
};

namespace {

// Base layer of the keyboard pictures. The name, marks and position bar use one more and the key
// cursor two more, which keeps the three layers in a fixed order.
constexpr int KEY_PRIORITY = 64;
constexpr int CELL = 20;

// The casts matter where char is signed: a byte above 0x7F would turn negative and never equal the
// stored uint8_t. The test of text[0] keeps an empty table entry from matching an empty cell.
bool same_char(const uint8_t c[2], const char* text)
{
    return text[0] && uint8_t(text[0]) == c[0] && uint8_t(text[1]) == c[1];
}

// The number of characters of the name (up to the first empty slot).
int name_length()
{
    int n = 0;
    while (n < NAME_LIMIT && name_entry.name[n][0])
        ++n;
    return n;
}

// Screen x of name cell k. A limit below 4 moves the row right by half a cell per missing
// character, which keeps it centred: limit 4 gives ox + 222 for cell 0, limit 3 gives ox + 232.
int cell_x(int k) { return name_entry.ox + 222 + ((4 - name_entry.limit) * CELL) / 2 + CELL * k; }

// The page number is stored even when a picture is missing, since name_entry_press uses it to
// choose the character of a key.
void page_show(int page)
{
    name_entry.page = page;
    for (int i = 0; i < 2; ++i)
        if (name_entry.page_spr[i])
            name_entry.page_spr[i]->visible = i == page ? 1 : 0;
}

// Derives the whole display from the name, cursor and limit, so editing code need not touch
// sprites.
void redraw()
{
    name_entry_t& e = name_entry;
    if (e.name_obj) {
        rend_text_set(e.name_obj, vg_font20, 0, 0, CELL, CELL, NAME_LIMIT + 2, name_entry_text());
        e.name_obj->dirty = 1;
    }
    const int first_empty = name_length();
    // Marks show the cells still to be filled. With limit 4 and two characters typed, marks 2 and
    // 3 are visible; those at or past the limit stay hidden.
    for (int k = 0; k < NAME_LIMIT + 2; ++k)
        if (e.mark[k])
            e.mark[k]->visible = k >= first_empty && k < e.limit ? 1 : 0;
    if (e.pos_bar) {
        e.pos_bar->x = cell_x(e.cursor);
        e.pos_bar->y = e.oy + 11;
        e.pos_bar->visible = 1;
    }
}

// The texture goes straight into the caller's field, so name_entry_free can release it even when
// no sprite was available and null is returned.
spr_entry* picture(tex_slot*& tex, const char* label, int x, int y, int w, int h, int priority)
{
    tex = tex_load(label);
    spr_entry* s = spr_new();
    if (s) {
        spr_set(s, tex, x, y, 0, 0, w, h, priority);
        s->visible = 1;
    }
    return s;
}

}  // namespace

// Returns a view of the live cells, not a copy: the text changes with later edits, and the zero
// bytes of the first empty cell end it.
const char* name_entry_text() { return reinterpret_cast<const char*>(name_entry.name); }

// Loads nothing itself; the first name_entry_main call does that. The struct is wiped, so a board
// still up must be freed beforehand or its pointers are lost.
void name_entry_start(char* output)
{
    name_entry_t& e = name_entry;
    std::memset(&e, 0, sizeof e);
    e.output = output;
    e.limit = NAME_LIMIT;
    // The starting name: whole double-byte characters of the buffer.
    int n = 0;
    if (output) {
        const int len = int(strnlen(output, NAME_BYTES));
        // Requiring both bytes drops a trailing half character: a length of 5 yields two
        // characters.
        for (int at = 0; at + 1 < len && n < NAME_LIMIT; at += 2) {
            e.name[n][0] = uint8_t(output[at]);
            e.name[n][1] = uint8_t(output[at + 1]);
            ++n;
        }
    }
    // The cursor stands on the first free cell, or on the last cell when the name is full.
    e.cursor = n < NAME_LIMIT - 1 ? n : NAME_LIMIT - 1;
    e.done = 0;
    e.state = NAME_BUILD;
    e.ox = 370;
    e.oy = 208;
}

void name_entry_build()
{
    name_entry_t& e = name_entry;
    e.page_spr[0] = picture(e.page_tex[0], "CID_VLT_NAMEMAKE1_20", e.ox, e.oy + 76, 540, 240, KEY_PRIORITY);
    e.page_spr[1] = picture(e.page_tex[1], "CID_VLT_NAMEMAKE2_20", e.ox, e.oy + 76, 540, 240, KEY_PRIORITY);
    page_show(0);
    e.name_obj = rend_new(CELL * (NAME_LIMIT + 2), 24, "r_name");
    e.name_spr = spr_new();
    if (e.name_spr && e.name_obj) {
        spr_set(e.name_spr, e.name_obj->slot, cell_x(0), e.oy + 10, 0, 0, CELL * (NAME_LIMIT + 2), 24,
                KEY_PRIORITY + 1);
        e.name_spr->visible = 1;
    }
    // picture() makes its sprite visible, so the cursor is hidden again until a key is pointed at.
    e.key_cur = picture(e.cur_tex, "CID_VLT_YAZI20", 0, 0, 24, 24, KEY_PRIORITY + 2);
    if (e.key_cur)
        e.key_cur->visible = 0;
    e.pos_bar = picture(e.bar_tex, "CID_VLT_NAMEPOSBAR_20", cell_x(0), e.oy + 11, 24, 24, KEY_PRIORITY + 1);
    e.mark_tex = tex_load("CID_VLT_NAMEXX_20");
    for (int k = 0; k < NAME_LIMIT + 2; ++k) {
        e.mark[k] = spr_new();
        if (e.mark[k])
            spr_set(e.mark[k], e.mark_tex, cell_x(k), e.oy + 10, 0, 0, 24, 24, KEY_PRIORITY + 1);
    }
    // The board is modal: the slot list waiting under its cover must not
    // take the pointer's hover, and with it the key focus, from the keys.
    e.pushed = hit_modal_open();
    e.group = hit_new(NAME_KEYS, nullptr);
    if (e.group) {
        hit_grid_set(e.group, NAME_KEYS, 11, 6, 1, 1, "TI2");
        for (int k = 0; k < NAME_KEYS; ++k) {
            const name_key& key = name_key_tbl[k];
            char item_name[HIT_NAME];
            std::snprintf(item_name, sizeof item_name, "%s_%d_%d", "TI2", key.column, key.row);
            // Packs the two bytes with the first one lowest, so "#A" gives 0x4123. Without the
            // uint8_t casts a high byte could sign-extend and spoil the upper bits.
            const uint32_t hira = uint8_t(key.kana[0][0]) | uint32_t(uint8_t(key.kana[0][1])) << 8;
            const uint32_t kata = uint8_t(key.kana[1][0]) | uint32_t(uint8_t(key.kana[1][1])) << 8;
            hit_data* item = hit_add(e.group, nullptr, uint32_t(k), e.ox + key.x, e.oy + key.y, key.w, key.h,
                                     item_name, 0, 0, 0, 0, hira, kata, 0, 0);
            if (item) {
                item->column = key.column;
                item->row = key.row;
                item->owner = const_cast<name_key*>(&key);
            }
            ++e.group->grid_items;
        }
        hit_grid_link(e.group);
        e.group->active = 1;
        // Played with the keys, the board takes the key focus at once (the
        // cursor on its first key), as the title's menu does.
        e.group->key_priority = 1;
    }
    e.state = NAME_INPUT;
    // Sets the marks' visibility and draws the starting name before the first input frame.
    redraw();
}

// Releases the board but leaves the typed name and the output pointer alone, so name_entry_end can
// still copy the name afterwards. Called by itself, it drops the entry without writing to the
// caller's buffer.
void name_entry_free()
{
    name_entry_t& e = name_entry;
    for (int i = 0; i < 2; ++i) {
        spr_clear(e.page_spr[i]);
        tex_free(e.page_tex[i]);
        e.page_spr[i] = nullptr;
        e.page_tex[i] = nullptr;
    }
    spr_clear(e.key_cur);
    tex_free(e.cur_tex);
    spr_clear(e.pos_bar);
    tex_free(e.bar_tex);
    for (spr_entry*& s : e.mark) {
        spr_clear(s);
        s = nullptr;
    }
    tex_free(e.mark_tex);
    spr_clear(e.name_spr);
    if (e.name_obj)
        e.name_obj->release = 2;
    if (e.group)
        hit_free(e.group);
    hit_modal_close(e.pushed);
    e.pushed = false;
    e.key_cur = e.pos_bar = e.name_spr = nullptr;
    e.cur_tex = e.bar_tex = e.mark_tex = nullptr;
    e.name_obj = nullptr;
    e.group = nullptr;
}

// Clears the full NAME_BYTES first, so no bytes of a longer old name remain. Dropping the pointer
// makes a second call write nothing.
void name_entry_end()
{
    name_entry_free();
    if (name_entry.output) {
        std::memset(name_entry.output, 0, NAME_BYTES);
        std::memcpy(name_entry.output, name_entry.name, 2 * NAME_LIMIT);
    }
    name_entry.output = nullptr;
}

// Changes the last typed character, not the cell under the cursor. Any form in a row matches, so
// mode 1 turns both "は" and "ば" into "ぱ", and mode 0 turns "ぱ" into "ば". Repeating a mode does not
// switch back, and "か" stays as it is in mode 1 because its third column is empty.
void name_kana_conv(int mode)
{
    const int n = name_length();
    if (n == 0 || mode < 0 || mode > 1)
        return;
    uint8_t* c = name_entry.name[n - 1];
    for (const auto& row : kana_voice_row) {
        if (!same_char(c, row[0]) && !same_char(c, row[1]) && !(row[2][0] && same_char(c, row[2])))
            continue;
        const char* to = row[1 + mode];
        if (to[0]) {
            c[0] = uint8_t(to[0]);
            c[1] = uint8_t(to[1]);
        }
        return;
    }
}

void name_entry_delete()
{
    name_entry_t& e = name_entry;
    // On a full name the cursor rests on the last filled cell, so that cell is cleared without
    // moving. With limit 4, the first delete empties cell 3, and the next finds it empty, steps
    // back and clears cell 2.
    if (e.cursor == e.limit - 1 && e.name[e.cursor][0]) {
        e.name[e.cursor][0] = e.name[e.cursor][1] = 0;
        return;
    }
    if (e.cursor > 0)
        --e.cursor;
    e.name[e.cursor][0] = e.name[e.cursor][1] = 0;
}

void name_entry_press(int k)
{
    if (k < 0 || k >= NAME_KEYS)
        return;
    name_entry_t& e = name_entry;
    const char* code = name_key_tbl[k].kana[e.page];
    // '#' cannot be confused with a kana, whose first byte is above the ASCII range.
    if (code[0] == '#') {
        switch (code[1]) {
        case 'A':
            name_kana_conv(0);
            break;
        case 'B':
            name_kana_conv(1);
            break;
        case 'D':
            page_show(e.page ? 0 : 1);
            break;
        case 'E':
            name_entry_delete();
            break;
        case 'F':
            // A cursor at 0 means nothing has been typed, so the key is ignored. Otherwise the
            // hotspots are switched off and the next name_entry_main call does the closing.
            if (e.cursor > 0) {
                e.state = NAME_FINISH;
                if (e.group)
                    e.group->active = 0;
            }
            break;
        default:
            break;
        }
        return;
    }
    e.name[e.cursor][0] = uint8_t(code[0]);
    e.name[e.cursor][1] = uint8_t(code[1]);
    // The cursor stops on the last cell, so a further key replaces the last character: with limit
    // 4, a fifth key overwrites the fourth.
    if (++e.cursor >= e.limit)
        e.cursor = e.limit - 1;
}

void name_entry_main()
{
    name_entry_t& e = name_entry;
    // After finishing, calls do nothing until name_entry_start clears the flag.
    if (e.done)
        return;
    switch (e.state) {
    case NAME_BUILD:
        name_entry_build();
        break;
    case NAME_INPUT: {
        // A click types the key under the pointer.
        const hit_data* cur = e.group ? hit_click_cur(e.group) : nullptr;
        if (e.key_cur) {
            e.key_cur->visible = cur ? 1 : 0;
            if (cur) {
                e.key_cur->x = cur->x - 24;
                e.key_cur->y = cur->y;
            }
        }
        // Deciding on a key wins over cancel in the same frame. Cancel at cursor 0 does nothing
        // here, so it does not leave the board.
        if (cur && (g_BtnTrigger & BTN_DECIDE)) {
            se_sys_play(0);
            name_entry_press(int(cur->hit_id));
        } else if (((g_BtnTrigger & BTN_CANCEL) || GameInput::KeyTriggered(DIK_BACK)) && e.cursor > 0) {
            // BackSpace deletes as cancel does: the key a player reaches for.
            name_entry_delete();
        }
        // Valid even right after "#F" was pressed, because the sprites are not released until the
        // NAME_FINISH step of the next call.
        redraw();
        break;
    }
    case NAME_FINISH:
        e.done = 1;
        name_entry_end();
        break;
    default:
        break;
    }
}
