// The title's preparation of a record (the move into the v2 area and the
// installed content sets), the item collection rate, and the save/load
// screen's slots: previews, damaged slots, the overwrite question and a
// load whose file vanished.
#include "flow/title.h"

#include "app/boot_services.h"
#include "app/filectrl.h"
#include "app/hit.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/tex.h"
#include "flow/chr_prog.h"
#include "flow/para2.h"
#include "flow/saveload.h"
#include "menus/yesno.h"
#include "platform/input_words.h"
#include "save_fixture.h"
#include "app/tga_text.h"
#include "tools/lib/demo_canvas.h"
#include "tools/lib/filectrl_writer.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/para2_writer.h"
#include "tools/lib/save_writer.h"

#include <cstring>
#include <memory>

namespace {

class TitleTest : public SaveFolder {
protected:
    uint32_t flags_before[2] = {};
    void SetUp() override
    {
        SaveFolder::SetUp();
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        hit_init();
        entryfree_init();
        file_save_flush = 0;
        flags_before[0] = add_flags[0];
        flags_before[1] = add_flags[1];
        add_flags[0] = 1;
        add_flags[1] = 0;
        g_BtnTrigger = 0;
        // The pointer off every slot: the tests light the slots themselves.
        g_MouseX = g_MouseY = -1;
        master_archive(true);
        save_ptr_set();
    }
    void TearDown() override
    {
        saveload_free();
        yesno_close();
        entryfree_run();
        add_flags[0] = flags_before[0];
        add_flags[1] = flags_before[1];
        g_BtnTrigger = 0;
        file_save_flush = 1;
        spr_free_all();
        tex_free_all();
        SaveFolder::TearDown();
    }
    // A data archive with or without the master file's label.
    void master_archive(bool with_master)
    {
        std::vector<arc_item> items(1);
        items[0].label = with_master ? PARA2_LABEL : "CID_OTHER";
        items[0].data = bytes_t{1, 2, 3};
        archive_open(items);
    }
    // The items as the one archive of the game's file list, opened.
    void archive_open(const std::vector<arc_item>& items)
    {
        bytes_t data;
        std::string list, error;
        ASSERT_TRUE(arc_write(items, data, error)) << error;
        write("A.DAT", data);
        ASSERT_TRUE(list_write({"A.DAT"}, list, error));
        write("L.DAT", bytes_t(list.begin(), list.end()));
        cls_filectrl_init();
        ASSERT_GE(cls_filectrl_list_open("L.DAT"), 0);
    }
    void frame_with(uint32_t buttons)
    {
        g_BtnTrigger = buttons;
        saveload_main();
        g_BtnTrigger = 0;
    }
};

}  // namespace

TEST_F(TitleTest, MigrationCapsCountersAndValuesAndRunsOnce)
{
    chr_rec* c = chr_rec_get(5);
    c->fought[3][1] = 12000;
    c->wins[3][1] = 7;
    c->losses[127][7] = -1;  // a damaged word reads as a huge count
    c->teki_state[3] = 300;
    c->teki_roster[9] = 2;
    c->hero_job_lv[2] = 6;  // parameter 17 of a base record
    save_rec->beaten[3][1] = 1;
    save_rec->released[9] = 1;
    save_rec->reward[3][0][2] = 1;
    save_rec->first_lead = 40;
    const int p17 = chr_para_get(5, 17);
    ASSERT_EQ(p17, 6);
    chr_rec_v2_get(6)->wins[4][2] = 9;  // a stale v2 count where the base record holds none

    save_v2_migrate();
    EXPECT_EQ(chr_rec_v2_get(6)->wins[4][2], 0);
    const chr_rec_v2* v = chr_rec_v2_get(5);
    EXPECT_EQ(save_rec->v2_on, 1u);
    EXPECT_EQ(save_v2->marker, 1u);
    EXPECT_EQ(save_rec->content_a, 1u);
    EXPECT_EQ(save_rec->applied_a, 1u);  // not started, a first lead chosen
    EXPECT_EQ(v->fought[3][1], 9999);
    EXPECT_EQ(v->wins[3][1], 7);
    EXPECT_EQ(v->losses[127][7], 9999);
    EXPECT_EQ(v->teki_state[3], 200);
    EXPECT_EQ(v->teki_roster[9], 2);
    EXPECT_EQ(save_v2->beaten[3][1], 1);
    EXPECT_EQ(save_v2->released[9], 1u);
    EXPECT_EQ(save_v2->reward[3][0][2], 1u);
    EXPECT_EQ(chr_para_get(5, 17), p17);  // read from the v2 place now

    // A second run changes nothing, though the base counters moved on.
    c->wins[3][1] = 50;
    save_rec->started = 1;
    add_flags[1] = 1;
    save_v2_migrate();
    EXPECT_EQ(chr_rec_v2_get(5)->wins[3][1], 7);
    EXPECT_EQ(save_rec->content_b, 1u);  // the content words are refreshed
}

TEST_F(TitleTest, WithoutTheMasterFileNothingChanges)
{
    master_archive(false);
    save_rec->content_a = 0;
    save_v2_migrate();
    EXPECT_EQ(save_rec->v2_on, 0u);
    EXPECT_EQ(save_rec->content_a, 0u);
}

TEST_F(TitleTest, ContentSetIsAppliedOnceAndPartyRowsStayReadable)
{
    save_rec->lead = 40;
    add_content_apply();  // no partner yet: nothing
    EXPECT_EQ(save_rec->applied_a, 0u);

    save_rec->partner = 5;
    save_rec->content_a = 1;
    save_rec->party[0].member[0] = 184;  // the second form of 7
    save_rec->party[1].member[0] = 38;
    save_rec->party[1].member[2] = 213;
    add_content_apply();
    EXPECT_EQ(save_rec->applied_a, 1u);
    EXPECT_EQ(save_rec->teki_state[3], 2u);  // entered and read
    EXPECT_EQ(save_rec->teki_known[37], 1u);
    EXPECT_EQ(sys_file.chr_met[16], 1);
    EXPECT_EQ(chr_rec_get(12)->wars_party[2].member[0], 12u);
    EXPECT_EQ(chr_rec_get(12)->wars_party[2].count, 4u);
    EXPECT_EQ(save_rec->party[0].member[0], 7u);
    EXPECT_EQ(save_rec->party[1].member[0], 38u);
    EXPECT_EQ(save_rec->party[1].member[2], 0u);  // the empty place, not -1

    save_rec->teki_state[3] = 10;
    add_content_apply();  // applied once
    EXPECT_EQ(save_rec->teki_state[3], 10u);
}

TEST_F(TitleTest, ItemRateByList)
{
    const struct {
        uint32_t v2, a, b;
        std::vector<int> owned;
        int rate;
    } cases[] = {
        {0, 1, 1, {2}, 1000 / 99},        {0, 1, 1, {61, 130}, 0},      {1, 1, 1, {130, 158}, 2000 / 138},
        {1, 1, 0, {61}, 1000 / 109},      {1, 1, 0, {130}, 0},          {1, 0, 1, {57, 49, 130}, 3000 / 111},
        {1, 0, 1, {23}, 0},               {1, 0, 0, {2, 3}, 0},         {0, 0, 0, {121, 11, 21}, 3000 / 99},
    };
    auto rec = std::make_unique<gameflag_rec>();
    for (const auto& c : cases) {
        std::memset(rec.get(), 0, sizeof *rec);
        rec->v2_on = c.v2;
        rec->content_a = c.a;
        rec->content_b = c.b;
        for (int id : c.owned)
            rec->item_count[id] = 1;
        EXPECT_EQ(item_rate_get(rec.get()), c.rate) << c.v2 << c.a << c.b;
    }
    EXPECT_EQ(item_rate_get(nullptr), 0);
}

TEST_F(TitleTest, EmptyAndDamagedSlotsSayWhatTheyAreAndAreNeverLoaded)
{
    save_writer good = save_writer::started("ロード", 1);
    good.play_time(3, 25, 0).money(1200, 34);
    write(slot_name(1), good.bytes());
    write(slot_name(3), bytes_t(5000, 0x55));
    saveload_init(0);
    ASSERT_NE(saveload, nullptr);
    const saveload_preview& p1 = saveload->preview[0];
    EXPECT_EQ(p1.exists, 1);
    EXPECT_EQ(p1.ok, 1);
    EXPECT_STREQ(p1.name, "ロード");
    EXPECT_EQ(p1.hours, 3u);
    EXPECT_EQ(p1.minutes, 25u);
    EXPECT_EQ(p1.qp, 1200u);
    EXPECT_EQ(p1.ember, 34u);
    EXPECT_GT(p1.date.year, 2000u);
    EXPECT_EQ(saveload->preview[1].exists, 0);
    const saveload_preview& p3 = saveload->preview[2];
    EXPECT_EQ(p3.exists, 1);
    EXPECT_EQ(p3.ok, 0);
    EXPECT_NE(std::string(p3.why).find("5000 bytes"), std::string::npos) << p3.why;
    EXPECT_EQ(p3.damage, SAVE_DAMAGE_SIZE);

    // The name's place says which rows are used, damaged or empty.
    EXPECT_STREQ(saveload_row_line(p1), "ロード");
    EXPECT_STREQ(saveload_row_line(saveload->preview[1]), "データがありません");
    EXPECT_STREQ(saveload_row_line(p3), "このデータは壊れています");

    for (int slot : {3, 2}) {  // damaged, then empty
        saveload->current = slot;
        frame_with(BTN_DECIDE);
        EXPECT_EQ(saveload_result_no, SAVELOAD_RUNNING) << slot;
    }
    saveload->current = 1;
    frame_with(BTN_DECIDE);
    EXPECT_EQ(saveload_result_no, SAVELOAD_CHOSEN);
    EXPECT_EQ(saveload_slot, 1);
    EXPECT_EQ(read(slot_name(3)), bytes_t(5000, 0x55));
}

// The damaged row tells the player in Japanese what is wrong; the English
// reason stays for the log.
TEST_F(TitleTest, DamagedSlotsNameTheirKindInJapanese)
{
    const auto started = [] { return save_writer::started("壊れ", 1); };
    struct damage_case {
        const char* what;
        bytes_t file;
        save_damage kind;
    };
    std::vector<damage_case> cases;
    cases.push_back({"short", bytes_t(5000, 0x55), SAVE_DAMAGE_SIZE});
    cases.push_back({"blank", bytes_t(GAMEFLAG_REC_SIZE, 0), SAVE_DAMAGE_BLANK});
    save_writer w = started();
    std::memset(w.rec().hero_name, 'A', sizeof w.rec().hero_name);
    cases.push_back({"name", w.bytes(), SAVE_DAMAGE_NAME});
    // Its first 4 KB zeroed: the hero's name with them.
    w = started();
    std::memset(&w.rec(), 0, 4096);
    cases.push_back({"head zeroed", w.bytes(), SAVE_DAMAGE_NAME});
    w = started();
    w.rec().play_minutes = 75;
    cases.push_back({"time", w.bytes(), SAVE_DAMAGE_TIME});
    w = started();
    w.rec().qp = 5000000;
    cases.push_back({"money", w.bytes(), SAVE_DAMAGE_MONEY});
    w = started();
    w.rec().difficulty = 9;
    cases.push_back({"difficulty", w.bytes(), SAVE_DAMAGE_FIELD});
    w = started();
    w.rec().chr[5].chr_id = 6;
    cases.push_back({"character", w.bytes(), SAVE_DAMAGE_CHR});
    for (const damage_case& c : cases) {
        write(slot_name(2), c.file);
        saveload_init(0);
        ASSERT_NE(saveload, nullptr);
        const saveload_preview& p = saveload->preview[1];
        EXPECT_EQ(p.exists, 1) << c.what;
        EXPECT_EQ(p.ok, 0) << c.what;
        EXPECT_EQ(p.damage, c.kind) << c.what << ": " << p.why;
        EXPECT_GT(std::strlen(p.why), 0u) << c.what;
        saveload_free();
    }
    // Every kind has its text, Shift-JIS full-width only and at most 16
    // characters, which fit the row at its 16-dot size.
    for (int k = SAVE_DAMAGE_MISSING; k <= SAVE_DAMAGE_CHR; ++k) {
        const std::string text = save_damage_text(save_damage(k));
        EXPECT_FALSE(text.empty()) << k;
        EXPECT_LE(text.size(), 32u) << k;
        for (size_t i = 0; i < text.size(); i += 2)
            EXPECT_GE(uint8_t(text[i]), 0x81) << k << " at " << i;
    }
    EXPECT_STREQ(save_damage_text(SAVE_DAMAGE_SIZE), "ファイルの大きさが違います");
}

TEST_F(TitleTest, NewGameOnAUsedSlotAsksFirst)
{
    write(slot_name(2), bytes_t(100, 1));  // damaged: may be replaced, never loaded
    saveload_init(1);
    EXPECT_EQ(saveload_st, 1005);  // the name comes first
    saveload_st = 0;
    saveload->current = 2;
    frame_with(BTN_DECIDE);
    EXPECT_EQ(saveload_st, 1);
    frame_with(0);
    EXPECT_EQ(saveload_st, 10);
    ASSERT_NE(yesno_box, nullptr);
    EXPECT_STREQ(yesno_box->line[0], "既に使用中のＳＬＯＴですがよろしいですか？");
    frame_with(BTN_CANCEL);  // no
    EXPECT_EQ(saveload_st, 0);
    EXPECT_EQ(yesno_box, nullptr);
    EXPECT_EQ(saveload->current, 2);
    frame_with(BTN_DECIDE);
    frame_with(0);
    yesno_box->hovered = 1;
    frame_with(BTN_DECIDE);  // yes
    EXPECT_EQ(saveload_result_no, SAVELOAD_CHOSEN);
    EXPECT_EQ(saveload_slot, 2);
}

TEST_F(TitleTest, ALoadWhoseFileVanishedReturnsToTheTitle)
{
    save_writer good = save_writer::started("ロード", 1);
    write(slot_name(4), good.bytes());
    save_rec->qp = 77;  // the record in use
    saveload_init(0);
    saveload->current = 4;
    frame_with(BTN_DECIDE);
    ASSERT_EQ(saveload_result_no, SAVELOAD_CHOSEN);
    std::remove(slot_name(4).c_str());
    title_st = TITLE_LOAD_RUN;
    title_main();
    EXPECT_EQ(title_st, TITLE_BUILD);
    EXPECT_EQ(saveload, nullptr);
    EXPECT_EQ(save_rec->qp, 77u);
    EXPECT_EQ(save_slot_no, -1);
}

TEST_F(TitleTest, PartyFaceCellsOnTheRowSheet)
{
    const struct {
        int id;
        bool shown;
        int column, row;
    } cases[] = {
        {0, false, 0, 0},  {-3, false, 0, 0},  {1, true, 0, 0},    {8, true, 7, 0},   {9, true, 0, 1},
        {40, true, 7, 4},  {127, true, 6, 15}, {128, false, 0, 0}, {179, false, 0, 0}, {180, true, 0, 5},
        {188, true, 0, 6}, {203, true, 7, 7},
    };
    for (const auto& c : cases) {
        int column = -1, row = -1;
        EXPECT_EQ(saveload_face_cell(c.id, column, row), c.shown) << c.id;
        if (c.shown) {
            EXPECT_EQ(column, c.column) << c.id;
            EXPECT_EQ(row, c.row) << c.id;
        }
    }
}

// Each row's hero figure is named by that slot's own hero (the sheet's
// cell carries a stand-in name), the other figures come from the sheet.
TEST_F(TitleTest, EachRowsHeroFigureBearsThatSlotsHeroName)
{
    std::vector<arc_item> items(1);
    items[0].label = PARA2_LABEL;
    items[0].data = bytes_t{1, 2, 3};
    const pic_entry* faces = pic_find("CID_SD_CHR_SAVE");
    ASSERT_NE(faces, nullptr);
    std::string error;
    ASSERT_TRUE(demo_picture_item("CID_SD_CHR_SAVE", pic_make(*faces), items, error)) << error;
    ASSERT_NO_FATAL_FAILURE(archive_open(items));
    write(slot_name(1), save_writer::started("タロウ", 1).bytes());
    write(slot_name(2), save_writer::started("ハナコ", 1).bytes());

    std::vector<std::string> said;
    tga_text_watch([](const char* text, void* user) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
                   &said);
    saveload_init(0);
    tga_text_watch(nullptr, nullptr);
    ASSERT_NE(saveload, nullptr);
    EXPECT_EQ(said, (std::vector<std::string>{"タロウ", "ハナコ"}));
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const saveload_preview& p = saveload->preview[k];
        ASSERT_TRUE(p.member[3] == 40 || p.member[3] == 39) << "the hero in the fourth place";
        const spr_entry* hero = saveload->face[k][3];
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(saveload->hero_tex[k], nullptr);
        EXPECT_EQ(hero->tex, saveload->hero_tex[k]);
        EXPECT_EQ(hero->w, 180);
        EXPECT_EQ(hero->h, 180);
        for (int m = 0; m < 3; ++m) {
            if (const spr_entry* other = saveload->face[k][m]) {
                EXPECT_EQ(other->tex, saveload->face_tex) << m;
            }
        }
    }
    EXPECT_EQ(saveload->hero_tex[2], nullptr) << "an empty slot";
}

namespace {

// The digits and marks of a row's cells on one line, left to right, and
// the right edge of the last.
struct cell_line {
    std::string text;
    int left = 1 << 20, right = 0;
};
cell_line line_at(const saveload_cell* cells, int n, int y)
{
    cell_line out;
    for (int i = 0; i < n; ++i) {
        const saveload_cell& c = cells[i];
        if (c.u != 0 || c.y != y)
            continue;
        EXPECT_GE(c.x, out.right) << "cells out of order at " << out.text;
        out.text += c.v < SAVELOAD_POINT_V       ? char('0' + c.v / 24)
                    : c.v == SAVELOAD_POINT_V ? '.'
                    : c.v == SAVELOAD_COLON_V ? ':'
                                              : '/';
        out.left = std::min(out.left, int(c.x));
        out.right = c.x + c.w;
    }
    return out;
}

bool has_label(const saveload_cell* cells, int n, saveload_cell want)
{
    for (int i = 0; i < n; ++i) {
        const saveload_cell& c = cells[i];
        if (c.x == want.x && c.y == want.y && c.u == want.u && c.v == want.v && c.w == want.w && c.h == want.h)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(TitleTest, RowLabelsAndDigitsComeFromTheSheet)
{
    saveload_preview p{};
    p.exists = p.ok = 1;
    p.hours = 123;
    p.minutes = 7;
    p.evt_rate = 5;
    p.item_rate = 1000;
    p.qp = 0;
    p.ember = 4294967295u;
    const uint32_t sums[5] = {9, 10, 305, 0, 77777};
    std::memcpy(p.sums, sums, sizeof sums);
    p.date.year = 2026;
    p.date.month = 12;
    p.date.day = 5;
    p.date.hour = 9;
    p.date.minute = 3;
    p.date.second = 4;
    saveload_cell cells[SAVELOAD_CELLS];
    const int n = saveload_row_cells(2, p, cells, SAVELOAD_CELLS);
    ASSERT_GT(n, 0);
    ASSERT_LT(n, SAVELOAD_CELLS);

    EXPECT_TRUE(has_label(cells, n, {16, 14, 96, 48, 76, 22}));   // slot 3
    EXPECT_TRUE(has_label(cells, n, {200, 50, 192, 48, 64, 22}));  // play time
    const cell_line time = line_at(cells, n, 51);
    EXPECT_EQ(time.text, "123:07");
    EXPECT_EQ(time.left, 264);
    for (int i = 0; i < n; ++i) {
        if (cells[i].y == 51 && cells[i].x < 264 + 3 * 14) {
            EXPECT_EQ(cells[i].w, 14) << "the hours are narrow digits";
        }
    }

    const struct {
        int row;
        const char* text;
    } values[] = {{0, "0.5"}, {1, "100.0"}, {2, "0"}, {3, "4294967295"}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.row);
        const int y = 72 + 22 * v.row;
        EXPECT_TRUE(has_label(cells, n, {200, int16_t(y), 96, int16_t(96 + 24 * v.row), 60, 22}));
        const cell_line l = line_at(cells, n, y + 1);
        EXPECT_EQ(l.text, v.text);
        EXPECT_EQ(l.right, 348);
    }
    const char* const party[5] = {"9", "10", "305", "0", "77777"};
    for (int r = 2; r <= 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(has_label(cells, n, {477, int16_t(22 * r + 1), 192, int16_t(96 + 24 * (r - 2)), 80, 22}));
        const cell_line l = line_at(cells, n, 22 * r + 2);
        EXPECT_EQ(l.text, party[r - 2]);
        EXPECT_EQ(l.right, 720);
    }
    // The date, then a 12-pixel gap and the time with an hour of one digit.
    const cell_line date = line_at(cells, n, 14);
    EXPECT_EQ(date.text, "2026/12/059:03:04");
    EXPECT_EQ(date.left, 496);
    EXPECT_EQ(date.right, 496 + 16 * 10 + 12 + 16 * 7);

    // Empty and damaged slots show their label alone; a short list is cut,
    // never overrun.
    for (int exists : {0, 1}) {
        saveload_preview q{};
        q.exists = exists;
        ASSERT_EQ(saveload_row_cells(0, q, cells, SAVELOAD_CELLS), 1);
        EXPECT_TRUE(has_label(cells, 1, {16, 14, 96, 0, 76, 22}));
    }
    saveload_cell few[3];
    EXPECT_EQ(saveload_row_cells(1, p, few, 3), 3);
    EXPECT_EQ(saveload_row_cells(4, p, cells, SAVELOAD_CELLS), 0);
}

// The title menu with the keys alone, the pointer never over a row: the menu
// takes the key focus, so Return takes the first row and the arrows reach
// the others.
TEST_F(TitleTest, TheMenuAnswersTheKeysAlone)
{
    struct road {
        int downs;
        int want_choice, want_sel_st;
    };
    const road roads[] = {{0, 4, 90}, {1, 1, 0}, {2, 0, 50}};
    for (const road& r : roads) {
        hit_init();
        title_init();
        g_KeyInputMode = 1;
        g_MouseX = g_MouseY = -1;
        g_BtnTrigger = g_BtnRepeat = 0;
        hit_ctrl();  // the first key frame: the cursor shows on the first row
        for (int k = 0; k < r.downs; ++k) {
            g_BtnRepeat = 2;  // down
            hit_ctrl();
            g_BtnRepeat = 0;
        }
        g_BtnTrigger = BTN_DECIDE;
        title_sel_main();
        g_BtnTrigger = 0;
        EXPECT_EQ(title_choice, r.want_choice) << r.downs << " down";
        EXPECT_EQ(title_sel_st, r.want_sel_st) << r.downs << " down";
        title_menu_free();
    }
    g_KeyInputMode = 0;
}
