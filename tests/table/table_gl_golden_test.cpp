// The match table drawn on the engine with OpenGL, in process, from the
// demo data set's table and presentation pictures: a mid-hand two-seat
// table and the presentations over it, each frame's region compared with
// its reviewed picture in tests/table/golden through the shared golden
// check. TAV_UPDATE_GOLDEN=1 writes the regions as the new pictures
// (review them before committing). Whole frames are kept in the build
// folder (table_gl/) for review. One test runs every scene on one table:
// building the pictures and loading the table's textures is most of the
// time under the sanitizers. A second test draws the player's decision
// windows over the same table.
#include "app/fade.h"
#include "app/file_io.h"
#include "app/filectrl.h"
#include "app/gameflag.h"
#include "app/hit.h"
#include "app/mes_line.h"
#include "app/rand.h"
#include "app/rend.h"
#include "app/spr.h"
#include "app/sys_file.h"
#include "app/tex.h"
#include "app/vg_font.h"
#include "engine_frame.h"
#include "flow/demo_match.h"
#include "flow/item.h"
#include "flow/para2.h"
#include "mahjong/yama.h"
#include "flow/save.h"
#include "flow/waza_text.h"
#include "mahjong/ru3_sys.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/team_rec.h"
#include "menus/run_golden.h"
#include "platform/input_words.h"
#include "table/card_win.h"
#include "table/haisel.h"
#include "table/machi_hint.h"
#include "table/paisel.h"
#include "table/selwin.h"
#include "table/selwin_win.h"
#include "table/agari_d.h"
#include "table/dam_mng.h"
#include "table/hand_draw.h"
#include "table/kouka_disp.h"
#include "table/kouka_draw.h"
#include "table/hud.h"
#include "table/present.h"
#include "table/serifu.h"
#include "table/setu_win.h"
#include "table/table_blk.h"
#include "table/table_services.h"
#include "table/talk_info.h"
#include "temp_dir.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/font_sheet.h"
#include "tools/lib/image_io.h"
#include "tools/lib/present_pictures.h"
#include "tools/lib/selwin_pictures.h"
#include "tools/lib/table_pictures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <set>

namespace sd = shim::d3d9;

namespace {

// The speech line the tests show: the hero's line of type 20.
constexpr int SPEECH_TYPE = 20;

class TableGl : public ::testing::Test {
public:
    mjgamechr actors[2] = {};
    static ru3_sys* g_sys() { return g_mj_client_sys; }

    void SetUp() override
    {
        cd_ = std::make_unique<ChangeDir>(dir_.path());
        game_folder_set(dir_.path().c_str());
        sys_file_defaults_fill(sys_file);
        sys_file.voice_on = 0;
        save_slot_no = -1;
        save_ptr_set();

        // The match's master rows and teams first: the font below holds the
        // characters of their lines and of the prize's text.
        std::string error;
        const bytes_t image = demo_para2_image();
        ASSERT_TRUE(para2_load_buffer(image.data(), image.size(), error)) << error;
        demo_match_build(g_mj_setting, g_mj_team, MJ_LAYOUT_TWO, 1);
        g_mj.set = g_mj_setting;

        std::vector<arc_item> items;
        ASSERT_TRUE(demo_table_items(items, error)) << error;
        // The presentations' pictures: the result window and its panels,
        // the popups' damage sheet and auras, the bond portraits.
        for (const std::string& label : demo_present_labels()) {
            static const char* const wanted[] = {"CID_MA_YAKU_", "CID_MA_RESULT_BG", "CID_TEX_ITEM_MARK",
                                                 "CID_CHR_KZN_MJ_", "CID_BTL_"};
            for (const char* w : wanted)
                if (label.rfind(w, 0) == 0) {
                    engine_picture_item(items, label, demo_present_picture(label));
                    break;
                }
        }
        // The 20-dot font with the characters of the lines the teams' members
        // speak here, of the prize's text and of the command explanations.
        std::vector<std::string> chars = {"　"};
        std::set<std::string> seen(chars.begin(), chars.end());
        auto add_chars = [&](const char* text) {
            for (size_t i = 0; text[i] && text[i + 1]; ++i) {
                const auto b = static_cast<unsigned char>(text[i]);
                if (b < 0x81 || (b > 0x9f && b < 0xe0))
                    continue;  // one-byte characters are not on the page
                const std::string c(text + i, 2);
                if (seen.insert(c).second)
                    chars.push_back(c);
                ++i;
            }
        };
        for (int t = 0; t < 2; ++t)
            for (const btl_member& m : g_mj_team[t].member)
                for (int type : {SPEECH_TYPE, 9, 10}) {  // 9, 10: the winner's and the loser's lines
                    const char* line = m.chr_id ? serifu_line_get(m.chr_id, type) : nullptr;
                    if (!line)
                        continue;
                    char shown[512] = "", voice[64] = "", name[64] = "";
                    mes_line(line, shown, sizeof shown, voice, sizeof voice, name, sizeof name, nullptr, nullptr);
                    add_chars(shown);
                }
        if (const char* name = item_name_get(uint32_t(g_mj_setting.prize_item)))
            add_chars(name);
        const para2_item& row = para2_item_get(item_row_get(uint32_t(g_mj_setting.prize_item)));
        char desc[sizeof row.desc + 1];
        sjis_copy(desc, row.desc, int(sizeof desc));
        add_chars(desc);
        add_chars("概念礼装：（）を入手した！");
        // and of the decision windows' explanation panel: what each command
        // does
        for (int id = 1; id < MJCOM_COUNT; ++id)
            add_chars(mjcom_setu(id));
        for (const font_page_spec& page : font_pages())
            if (std::strcmp(page.sheet, "CID_FONT20WA2_DAT") == 0)
                engine_font_page_items(items, page, chars, 32);
        // The decision windows' pictures and the 16-dot font with their
        // labels: the commands and the teams' skill names.
        ASSERT_TRUE(demo_selwin_items(items, error)) << error;
        chars.assign(1, "　");
        seen = {"　"};
        for (int id = 1; id < MJCOM_COUNT; ++id)
            add_chars(mjcom_label(id));
        for (int t = 0; t < 2; ++t)
            for (const btl_member& m : g_mj_team[t].member)
                for (int k = 0; m.in_use && k < m.waza_count && k < MEMBER_WAZA_MAX; ++k)
                    if (m.waza[k].in_use) {
                        char name[sizeof m.waza[k].name + 1];
                        sjis_copy(name, m.waza[k].name, int(sizeof name));
                        add_chars(name);
                    }
        add_chars("０１２３４５６７８９＋－％：・");
        add_chars(SELWIN_NAKI_BACK);  // the call-variant window's caption
        for (const font_page_spec& page : font_pages())
            if (std::strcmp(page.sheet, "CID_FONT16WA2_DAT") == 0)
                engine_font_page_items(items, page, chars, 32);
        // The card window's 12-dot lines: bonuses and the skills' descriptions.
        chars.assign(1, "　");
        seen = {"　"};
        add_chars("テンパイ＋スター＋ＮＰ＋％０１２３４５６７８９");
        for (const btl_member& m : g_mj_team[0].member)
            for (int k = 0; m.in_use && k < m.waza_count && k < MEMBER_WAZA_MAX; ++k)
                if (const char* setu = m.waza[k].in_use ? waza_setu_text(m.waza[k].waza_id, m.waza[k].lv) : nullptr)
                    add_chars(setu);
        for (const font_page_spec& page : font_pages())
            if (std::strcmp(page.sheet, "CID_FONT12Z_DAT") == 0)
                engine_font_page_items(items, page, chars, 32);
        // The status lists' 12-dot lines: the two seals the scene shows.
        chars.assign(1, "　");
        seen = {"　"};
        add_chars(kouka_disp_name(151));
        add_chars(kouka_disp_name(156));
        add_chars("０１２３４５６７８９Ｔ");
        for (const font_page_spec& page : font_pages())
            if (std::strcmp(page.sheet, "CID_FONT12W_DAT") == 0)
                engine_font_page_items(items, page, chars, 32);
        engine_archive_open(dir_, std::move(items));
        if (HasFatalFailure())
            return;

        if (!engine_frame_start(sd::Backend::GL))
            GTEST_SKIP() << "no OpenGL 3.3 context here";
        started_ = true;
        spr_clear_all();
        tex_clear_all();
        rend_clear_all();
        fade_init();
        vg_font_clear();
        vg_font_init();
        vg_font_load(vg_font20);
        vg_font_load(vg_font16);
        vg_font_load(vg_font12z);
        vg_font_load(vg_font12w);
        if (!hit_pool)
            hit_init();
        g_KeyInputMode = 0;
        hud_reset();
        present_reset();
        table_talk_reset();
        talk_info_reset();
        game_frame_fps = 60;
        g_BtnTrigger = g_BtnRepeat = g_BtnHold = 0;

        ru3_sys_alloc();
        ru3_sys_init(MJ_LAYOUT_TWO);
        g_mj_client_sys = ru3_sys_cur;
        mjgamechr_list_clear();
        for (int i = 0; i < 2; ++i) {
            mjgamechr& a = actors[i];
            a = {};
            a.team = &g_mj_team[i];
            a.seat = &ru3_sys_cur->seat[i];
            a.seat->seat_id = uint8_t(i);
            a.seat->ten = a.seat->ten_new = 25000;
            a.sute_sel = -1;
            a.disp_no = i;
            g_mj_client_sys->seki_map[i] = uint8_t(i);
            mjgamechr_list_add(&a);
        }
        fill_mid_hand();
        g_mj_table_live = 1;
        table_tex_load(MJ_LAYOUT_TWO);
        para_draw_init();
        for (mjgamechr& a : actors)
            mjgamechr_draw_init(&a);
        dam_mng_init();
        g_hud.dora_on = g_hud.nokori_on = 1;
        out_ = std::string(TAV_BINARY_DIR) + "/table_gl";
        ::mkdir(out_.c_str(), 0755);
    }
    void TearDown() override
    {
        if (started_) {
            windows_off();
            agari_d_off();
            serifu_all_off();
            rname_draw_off();
            dam_mng_end();
            para_draw_end();
            table_screen_release();
            mjgamechr_list_clear();
            g_mj_table_live = 0;
            g_mj_client_sys = nullptr;
            while (ru3_sys_stack.depth > 0)
                ru3_sys_pop();
            if (ru3_sys_cur)
                ru3_sys_free();
            for (rend_obj& o : rend_pool)
                rend_free(&o);
            fade_free();
            vg_font_free_all();
            spr_free_all();
            tex_free_all();
            engine_frame_stop();
        }
        g_BtnTrigger = 0;
        save_ptr_clear();
        cls_filectrl_init();
    }
    // Both seats: 8 concealed tiles, a closed kan and a called pung; a river
    // of 20 with the riichi discard sideways, called tiles and removed ones.
    void fill_mid_hand()
    {
        ru3_sys& t = *ru3_sys_cur;
        int n = 0;
        for (int i = 0; i < 40; ++i) {
            // kind 2: called away (dark grey); bit 128: removed (near black)
            const uint8_t kind = i % 13 == 4 ? 2 : i % 17 == 5 ? 128 : 0;
            t.sute_log[n++] = {uint8_t(hai_make(1 + i % 34, i / 34 & 3)), kind, uint8_t(i % 2), 0};
        }
        t.sute_cnt = n;
        for (int s = 0; s < 2; ++s) {
            seat_rec& st = t.seat[s];
            st.naki_cnt = 3;
            st.naki[0] = {NAKI_ANKAN, uint8_t(s), 4, hai_make(5, 0),
                          {hai_make(5, 0), hai_make(5, 1), hai_make(5, 2), hai_make(5, 3)}};
            st.naki[1] = {NAKI_KAKAN, 1, 4, hai_make(28, 3),
                          {hai_make(28, 0), hai_make(28, 1), hai_make(28, 2), hai_make(28, 3)}};
            st.naki[2] = {NAKI_PON, 1, 3, hai_make(31, 0), {hai_make(31, 0), hai_make(31, 1), hai_make(31, 2), 0}};
            for (int k = 0; k < 5; ++k)
                st.hai[k] = hai_make(10 + k, 0);
            st.riti = 1;
            st.riti_sute = 6 + s;  // the log entry of its riichi discard
        }
        t.dora_cnt = 2;
        t.riti_bou = 1;
        t.tumo_max = 122;
        t.tumo_cnt = 80;
    }
    // Every decision window down.
    static void windows_off()
    {
        card_win_close();
        setu_win_free();
        paisel_end();
        machi_hint_hide();
        haisel_end();
        selwin_end();
    }
    static void redraw()
    {
        hand_draw_all();
        river_draw_all();
        para_draw_set();
        chr_para_draw_all();
    }
    // Draws a frame, keeps it as out_/name and compares the region.
    void shoot(const char* name, int x, int y, int w, int h)
    {
        const image_rgba im = engine_frame_read();
        std::string error;
        EXPECT_TRUE(png_write(out_ + "/" + name, im, error)) << error;
        run_golden_check(out_ + "/" + name, name, x, y, w, h, "table");
    }
    // Takes every presentation down and puts the mid-hand table back; the
    // game's random stream starts over (speakers are drawn from it).
    void table_reset()
    {
        rand_reset();
        agari_d_off();
        serifu_all_off();
        rname_draw_off();
        for (mjgamechr& a : actors)
            rname_chr_off(&a);
        dam_mng_end();
        dam_mng_init();
        present_reset();
        for (int i = 0; i < 2; ++i) {
            g_mj_team[i].team_cnt[TEAM_CNT_BAN_NAKI] = 0;
            g_mj_team[i].team_cnt[TEAM_CNT_SEAL_TUMO] = 0;
            seat_rec& st = ru3_sys_cur->seat[i];
            st.ten = st.ten_new = 25000;
            st.tenpai = 0;
            st.agari_sel = agari_rec{};
        }
        g_mj_client_sys->agari_no = -1;
        fill_mid_hand();
        redraw();
        rend_ctrl();
    }
    // Runs a handler frame by frame until it reaches the step (or limit
    // frames), decide pressed on every other frame.
    template <class F>
    void run_to_step(F handler, int32_t step, int limit)
    {
        for (int f = 1; f <= limit && !(f > 1 && g_present.step == step); ++f) {
            g_BtnTrigger = f % 2 == 0 ? BTN_DECIDE : 0;
            handler(f == 1 ? 1 : 0);
            rend_ctrl();
        }
        g_BtnTrigger = 0;
        ASSERT_EQ(g_present.step, step);
    }

protected:
    TempDir dir_;
    std::unique_ptr<ChangeDir> cd_;
    std::string out_;
    bool started_ = false;
};

}  // namespace

TEST_F(TableGl, TableAndPresentationsMatchTheirPictures)
{
    struct scene {
        const char* name;  // of the golden picture
        int x, y, w, h;    // the region compared
        void (*show)(TableGl& t);
    };
    const scene scenes[] = {
        // The bottom seat's river and melds: the riichi tile sideways, called
        // tiles dark grey, removed ones near black, a closed and an added kan.
        {"fixture_region.png", 300, 530, 720, 190, [](TableGl&) {}},
        // Both seats' status lists in the table's top corners: a seal
        // counter and a timed seal on each team, over the ground's rim.
        {"status_lists.png", 0, 0, 1280, 48,
         [](TableGl& t) {
             for (int i = 0; i < 2; ++i) {
                 mjbtlteam& team = g_mj_team[i];
                 team.team_cnt[TEAM_CNT_BAN_NAKI] = 5;
                 team.team_cnt[TEAM_CNT_SEAL_TUMO] = 12;
             }
             t.redraw();
         }},
        // The round announcement's plate.
        {"round_plate.png", 440, 300, 400, 130,
         [](TableGl& t) {
             t.g_sys()->bakaze = 0;
             t.g_sys()->oya_no = 0;
             t.g_sys()->seat_num = 2;
             ASSERT_EQ(koyku_st_ctrl(1), 0);
         }},
        // A whole picture in place of the round plate, at the corner and
        // at its own size, over the table.
        {"round_picture.png", 0, 0, 820, 240,
         [](TableGl&) {
             rname_pic_on("CID_MA_TALK_INFO");
             const spr_entry* s = g_hud.plate_frame;
             ASSERT_NE(s, nullptr);
             EXPECT_TRUE(s->visible);
             EXPECT_EQ(s->x, 0);
             EXPECT_EQ(s->y, 0);
             EXPECT_EQ(s->w, 800);
             EXPECT_EQ(s->h, 228);
             EXPECT_EQ(s->priority, 104);
         }},
        // A speech line with the speaker's plate.
        {"speech_line.png", 400, 260, 670, 170,
         [](TableGl& t) {
             serifu_set_A(&t.actors[0], SPEECH_TYPE);
             serifu_ctrl_step(1);
             for (int f = 0; f < 3; ++f) {
                 serifu_ctrl();
                 rend_ctrl();
             }
         }},
        // A damage number and a good aura over a member's panel.
        {"popup_aura.png", 780, 120, 500, 110,
         [](TableGl&) {
             const btl_member& m = g_mj_team[0].member[0];
             const member_key key{m.member_id, m.team_id};
             ASSERT_NE(dam_set(1, key, 11, 0, 1), nullptr);
             ASSERT_NE(dam_set(-350, key, 2, 0, 0), nullptr);
             for (int f = 0; f < 4; ++f)
                 dam_mng();
         }},
        // The exhaustive draw: its plate, the tenpai seat's and the noten
        // seat's plates over the opened hands.
        {"drawn_hand_plates.png", 300, 0, 680, 720,
         [](TableGl& t) {
             ru3_sys_cur->seat[0].tenpai = 1;
             ru3_sys_cur->seat[0].ten_new = 26500;
             ru3_sys_cur->seat[1].ten_new = 23500;
             t.run_to_step(ryu_draw_ctrl, 200, 200);
         }},
        // The win window: three yaku, the totals, the reward panel of a
        // match won by knocking the opponent out (bonuses, prize) and the
        // bond panel. The winner's line is taken down: it has its own scene.
        {"win_window.png", 320, 185, 640, 420,
         [](TableGl& t) {
             t.g_sys()->agari_no = 0;
             agari_rec& r = ru3_sys_cur->seat[0].agari_sel;
             r.points = 8000;
             r.han = 5;
             r.fu = 30;
             r.yaku_cnt = 3;
             r.yaku[0] = {5, 1};   // riichi
             r.yaku[1] = {8, 1};   // self-drawn
             r.yaku[2] = {36, 3};  // dora
             ru3_sys_cur->seat[0].ten_new = 33000;
             ru3_sys_cur->seat[1].ten = 8000;
             ru3_sys_cur->seat[1].ten_new = 0;
             t.run_to_step(agari, 100, 400);
             t.run_to_step(agari_ten, 21, 200);
             serifu_all_off();
         }},
    };
    for (const scene& c : scenes) {
        SCOPED_TRACE(c.name);
        table_reset();
        c.show(*this);
        if (HasFatalFailure())
            return;
        rend_ctrl();
        shoot(c.name, c.x, c.y, c.w, c.h);
    }
}

// The player's decision windows over the mid-hand table: the turn window
// with its skill rows (one sealed for some turns, orange; one barred by the
// situation, red), the hand cursor with the wait hint, the call-variant
// window, the tile choice of the next draw (kind 10) and the card window.
TEST_F(TableGl, ThePlayersWindowsMatchTheirPictures)
{
    struct scene {
        const char* name;
        int x, y, w, h;
        void (*show)(TableGl& t);
    };
    const scene scenes[] = {
        {"turn_window.png", 285, 180, 710, 345,
         [](TableGl& t) {
             mjgamechr& a = t.actors[0];
             ru3_sys_cur->seat[0].riti = 0;
             // one skill sealed for 3 turns; one barred by the rules of the
             // situation (a riichi skill without riichi, or else marked so)
             mjbtlteam& team = *a.team;
             waza_rec* rows[8] = {};
             int n = 0;
             for (btl_member& m : team.member)
                 for (int k = 0; m.in_use && k < m.waza_count && k < MEMBER_WAZA_MAX && n < 8; ++k)
                     if (m.waza[k].in_use)
                         rows[n++] = &m.waza[k];
             ASSERT_GE(n, 2) << "the demo team has skills";
             team.waza_seal[rows[0]->waza_id] = 3;
             tumo_waza_init(&a);
             ASSERT_NE(g_selwin, nullptr);
             int sealed = 0, blocked = 0;
             for (int i = 0; i < g_selwin->cnt; ++i) {
                 sealed += g_selwin->item[i].state == SELWIN_ST_SEALED;
                 blocked += g_selwin->item[i].state == SELWIN_ST_BLOCKED;
             }
             EXPECT_GE(sealed, 1);
             if (blocked == 0) {
                 // no demo skill is barred at this turn: bar the second row
                 // as the referee's answer 2 would
                 TableGl::windows_off();
                 team.waza_seal[rows[0]->waza_id] = 3;
                 selwin* w = selwin_init(&a, SELWIN_K_TURN);
                 selwin_make_current(w);
                 w->com_cols = 6;
                 selwin_hit_init(w);
                 for (int id : {MJCOM_TUMO, MJCOM_RITI, MJCOM_KAN, MJCOM_CARD, MJCOM_SETU, MJCOM_AUTO})
                     mjcom_set(w, 1, id, -1, id == MJCOM_SETU || id == MJCOM_AUTO, 0, nullptr, nullptr, &team,
                               a.seat);
                 int row = 0;
                 for (btl_member& m : team.member)
                     for (int k = 0, r = 0; m.in_use && k < m.waza_count && k < MEMBER_WAZA_MAX; ++k)
                         if (m.waza[k].in_use && waza_class_get(m.waza[k].waza_id) <= 1) {  // as the game lists them
                             const int state = row == 1 ? SELWIN_ST_BLOCKED : -1;
                             mjcom_set(w, -5 - r++, 0, state, 1, 0, &m.waza[k], &m, &team, a.seat);
                             ++row;
                         }
                 selwin_hit_link(w);
             }
             team.waza_seal[rows[0]->waza_id] = 0;
             selwin_hover_set(g_selwin, 1);
             EXPECT_EQ(tumo_waza_ctrl(), 0);
         }},
        {"hand_wait_hint.png", 300, 500, 760, 220,
         [](TableGl& t) {
             mjgamechr& a = t.actors[0];
             seat_rec& s = *a.seat;
             s.riti = 0;
             // a closed hand of all simples ready after several discards:
             // 234m 456p 345s 66s 34m and the drawn 6m (dropping it waits
             // on 2m and 5m)
             s.naki_cnt = 0;
             const int kinds[14] = {2, 3, 4, 22, 23, 24, 12, 13, 14, 15, 15, 3, 4, 6};
             for (int k = 0; k < 14; ++k)
                 s.hai[k] = hai_make(kinds[k], k % 4);
             hand_draw_all();
             // the watched match's seat taken by the player: only the
             // player's cursor lifts a tile
             const int32_t cpu_flag = a.team->cpu_flag, cpu_only = g_mj.set.cpu_only;
             a.team->cpu_flag = 0;
             g_mj.set.cpu_only = 0;
             g_KeyInputMode = 1;  // the keys: the cursor starts on the drawn tile
             ASSERT_TRUE(haisel_open(&a, 0));
             g_KeyInputMode = 0;
             machi_hint_make(&a);
             machi_hint_show(&a, a.sute_sel);
             EXPECT_EQ(machi_hint_shown(), a.sute_sel);
             a.team->cpu_flag = cpu_flag;
             g_mj.set.cpu_only = cpu_only;
         }},
        {"call_variant.png", 285, 180, 710, 345,
         [](TableGl& t) {
             seat_rec& s = *t.actors[0].seat;
             s.kouho_cnt = 3;
             s.kouho[0] = {NAKI_CHI, 1, 3, hai_make(3, 0), {hai_make(1, 0), hai_make(2, 0), hai_make(3, 0), 0}};
             s.kouho[1] = {NAKI_CHI, 1, 3, hai_make(3, 0), {hai_make(2, 0), hai_make(3, 0), hai_make(4, 0), 0}};
             s.kouho[2] = {NAKI_CHI, 1, 3, hai_make(3, 0), {hai_make(3, 0), hai_make(4, 0), hai_make(5, 0), 0}};
             nakisel_init(&t.actors[0]);
             ASSERT_NE(g_selwin, nullptr);
             ASSERT_NE(g_selwin->naki_hit, nullptr);
             g_selwin->naki_hit->current = 1;
             EXPECT_EQ(nakisel_ctrl(), 0);
         }},
        {"draw_choice.png", 285, 180, 710, 345,
         [](TableGl& t) {
             // a wall of every tile; the choice of the next draw among the
             // characters, one of two chosen
             ru3_sys& r = *ru3_sys_cur;
             for (int p = 0; p < 136; ++p)
                 r.yama[p] = {hai_make(1 + p / 4, p % 4), YAMA_HIDDEN, YAMA_OWNER_WALL, 0};
             r.yama_top = 0;
             r.tumo_pos = 40;
             r.dead_pos = 122;
             ASSERT_TRUE(paisel_init(&t.actors[0], nullptr, 2, SELWIN_K_TUMO, 8));
             selwin_hover_set(g_selwin, 2);
             g_BtnTrigger = BTN_DECIDE;
             EXPECT_EQ(paisel_ctrl(), 0);
             g_BtnTrigger = 0;
             selwin_hover_set(g_selwin, 4);
             EXPECT_EQ(paisel_ctrl(), 0);
         }},
        {"card_window.png", 285, 180, 712, 425,
         [](TableGl& t) {
             mjbtlteam& team = *t.actors[0].team;
             int chr[3] = {}, n = 0;
             for (const btl_member& m : team.member)
                 if (m.in_use && m.chr_id && n < 3)
                     chr[n++] = m.chr_id;
             ASSERT_GE(n, 1);
             team.tnp_log_cnt = 0;
             for (int k = 0; k < 3; ++k)
                 team.tnp_log[team.tnp_log_cnt++] = {chr[k % n], k};
             card_win_init(&t.actors[0]);
             g_BtnTrigger = 0;
             EXPECT_EQ(card_win_ctrl(), CARD_WIN_RUNNING);
             card_win_hover_set(1);
             g_BtnTrigger = BTN_DECIDE;
             EXPECT_EQ(card_win_ctrl(), CARD_WIN_RUNNING);
             g_BtnTrigger = 0;
             card_win_ctrl();
             team.tnp_log_cnt = 0;
         }},
        // The help window with a topic hovered, down to the tab below its
        // frame that says how the list is closed.
        {"help_window.png", 285, 180, 712, 384,
         [](TableGl&) {
             setu_win_init(1);
             setu_win_hover_set(1);
             setu_win_ctrl();
             EXPECT_FALSE(setu_win_closed());
         }},
    };
    for (const scene& c : scenes) {
        SCOPED_TRACE(c.name);
        windows_off();
        table_reset();
        c.show(*this);
        if (HasFatalFailure())
            return;
        rend_ctrl();
        shoot(c.name, c.x, c.y, c.w, c.h);
    }
    windows_off();

    // The windows' pictures stay for the match: the turn window opens
    // again without loading any, and they go with the table, those the
    // open window shows when it closes.
    auto pictures = [] {
        int n = 0;
        for (const tex_slot& s : tex_slots)
            n += s.in_use && !s.rtex;
        return n;
    };
    const int kept = selwin_pictures_held(), before = pictures();
    ASSERT_GT(kept, 0);
    tumo_waza_init(&actors[0]);
    ASSERT_NE(g_selwin, nullptr);
    EXPECT_EQ(pictures(), before) << "nothing loaded again";
    tex_slot* frame = g_selwin->tex_sys;
    ASSERT_NE(frame, nullptr);
    selwin_pictures_free();
    EXPECT_EQ(selwin_pictures_held(), 0);
    EXPECT_TRUE(frame->in_use && std::strcmp(frame->name, "CID_MA_WIN_BG_SYS") == 0) << "kept for the open window";
    windows_off();
    EXPECT_EQ(pictures(), before - kept);
}
