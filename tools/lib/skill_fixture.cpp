// The headless skill table (see skill_fixture.h).
#include "tools/lib/skill_fixture.h"

#include <cstring>

#include "app/rand.h"
#include "flow/chr_rec.h"
#include "flow/para2.h"
#include "flow/rand_deck_b.h"
#include "mahjong/tumo.h"
#include "mahjong/yama.h"
#include "skills/kouka.h"
#include "skills/team_turn.h"
#include "skills/waza_conv.h"
#include "skills/waza_kouka.h"
#include "table/kouka_draw.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/tool_io.h"

// Sets up a two-team table without a display, two members a side, for running skills. Both
// constructors load the skill master data and then call build(), which seeds the random sources,
// deals, fills the teams and plays four turns. Much of the state lives in globals, so save()
// copies those along with the game and actors, and restore() writes them back and registers the
// table again. The destructor detaches the globals from this table.
struct skill_fixture::saved_state {
    ser_game game;
    mjgamechr actor[2];
    rand_state rand;
    rand_deck deck_b;
    waza_eng_words eng;
    kouka_draw_queue draws;
    dam_popup popups[DAM_POPUP_MAX];
};

namespace {

const int member_chr[2][2] = {{1, 7}, {2, 39}};
const char* const member_name[2][2] = {{"アリス", "ボブ"}, {"キャロル", "ダン"}};

}  // namespace

skill_fixture::skill_fixture(uint32_t seed)
{
    // The demo master file is built once.
    static const bytes_t image = demo_para2_image();
    // The message is dropped here; a failed load shows only in that build() never runs and so
    // never sets ok_. The other constructor hands the message to its caller.
    std::string err;
    if (!para2_load_buffer(image.data(), image.size(), err))
        return;
    build(seed);
}

skill_fixture::skill_fixture(uint32_t seed, const std::vector<uint8_t>& para2_image, std::string& err)
{
    if (!para2_load_buffer(para2_image.data(), para2_image.size(), err))
        return;
    build(seed);
}

void skill_fixture::build(uint32_t seed)
{
    rand_reset();
    // The seed picks how far the generator is advanced, at most 4095 draws. Seeds 5 and 4101 give
    // the same position here, but the second deck below takes the full seed.
    for (uint32_t i = 0; i < seed % 4096; ++i)
        rand_get();
    rand_deck_b_make(seed);
    kouka_draw_clear();
    dam_clear_all();

    game_ = std::make_unique<ser_game>();
    std::memset(game_.get(), 0, sizeof(ser_game));
    g_ser_game = game_.get();
    game_->layout = MJ_LAYOUT_TWO;
    game_->team_cnt = 2;

    // ru3_sys_init() is given no table, so this one has to be pushed first.
    ru3_sys_push(&game_->sys);
    ru3_sys_init(MJ_LAYOUT_VS);
    for (int r = 0; r < 4; ++r)
        game_->sys.seat[r].seat_id = static_cast<uint8_t>(r);
    seki_set(0, 1);
    yama_reset();
    haipai_kubari();

    // One zeroed character record serves all members, so the skills are converted without any
    // saved progress.
    auto chr = std::make_unique<chr_rec>();
    std::memset(chr.get(), 0, sizeof(chr_rec));
    int32_t uniq = 1;
    for (int t = 0; t < 2; ++t) {
        mjbtlteam& team = game_->team[t];
        team.in_use = 1;
        team.team_no = t;
        team.seat_no = t;
        team.team_id = TEAM_ID_BASE + static_cast<uint32_t>(t);
        team.member_count = 2;
        team.cpu_flag = t;
        std::strcpy(team.name, member_name[t][0]);
        for (int s = 0; s < 2; ++s) {
            btl_member& m = team.member[s];
            m.in_use = 1;
            // Gives 11 and 12 in the first team, 21 and 22 in the second; the holders get 18 and
            // 28 further down.
            m.member_id = 10 * (t + 1) + s + 1;
            m.team_id = static_cast<int32_t>(team.team_id);
            m.chr_id = member_chr[t][s];
            std::strcpy(m.name, member_name[t][s]);
            m.sp_max = m.sp_val = 100;
            for (const demo_skill_info& d : demo_skill_list()) {
                waza_rec* w = waza_conv(m, *chr, d.id, 0);
                // A null result ends this member's list; the skills converted before it stay.
                if (!w)
                    break;
                w->member_id = m.member_id;
                w->team_id = m.team_id;
                // The counter runs on across members and teams, so no two skills at the table
                // share an id.
                w->uniq_id = uniq++;
                if (w->cost_type != WAZA_COST_FREE)
                    w->np_lv_max = 15;
            }
        }
        team_holder_make(team);
        btl_member& h = team.member[TEAM_HOLDER_SLOT];
        h.member_id = 10 * (t + 1) + 8;
        h.team_id = static_cast<int32_t>(team.team_id);
        seat_rec& seat = game_->sys.seat[t];
        seat.ten = seat.ten_start = 25000;
        std::strcpy(seat.name, team.name);
    }
    mjgamechr_list_clear();
    for (int t = 0; t < 2; ++t) {
        actor_[t].team_no = t;
        actor_[t].disp_no = t;
        actor_[t].local = t == 0;
        // The actors point into the block owned by game_, which is why restore() copies into that
        // same block and never allocates a new one.
        actor_[t].team = &game_->team[t];
        actor_[t].seat = &game_->sys.seat[t];
        actor_[t].sute_sel = -1;
        mjgamechr_list_add(&actor_[t]);
    }
    bind();
    ok_ = true;
    play(4);
}

skill_fixture::~skill_fixture()
{
    if (game_) {
        // The table is freed after this body, so the stack is emptied and the two globals are
        // cleared, each only if it still points here.
        while (ru3_sys_stack.depth > 0)
            ru3_sys_pop();
        if (ru3_sys_cur == &game_->sys)
            ru3_sys_cur = nullptr;
        if (g_ser_game == game_.get())
            g_ser_game = nullptr;
    }
    mjgamechr_list_clear();
    kouka_team_clear();
    para2_unload();
}

void skill_fixture::save()
{
    if (!game_)
        return;
    // There is one saved state; a second save() overwrites the first.
    if (!saved_)
        saved_ = std::make_unique<saved_state>();
    saved_state& k = *saved_;
    std::memcpy(&k.game, game_.get(), sizeof(ser_game));
    std::memcpy(k.actor, actor_, sizeof actor_);
    k.rand = g_rand;
    k.deck_b = g_rand_deck_b;
    k.eng = g_waza_eng;
    k.draws = g_kouka_draw;
    std::memcpy(k.popups, g_dam_popup, sizeof k.popups);
}

void skill_fixture::restore()
{
    // Does nothing before the first save(). The saved state isn't used up, so one save can be
    // restored repeatedly.
    if (!game_ || !saved_)
        return;
    const saved_state& k = *saved_;
    // Emptying the stack and pushing once below leaves a single entry, however many were pushed
    // since the save.
    while (ru3_sys_stack.depth > 0)
        ru3_sys_pop();
    std::memcpy(game_.get(), &k.game, sizeof(ser_game));
    std::memcpy(actor_, k.actor, sizeof actor_);
    g_rand = k.rand;
    g_rand_deck_b = k.deck_b;
    g_waza_eng = k.eng;
    g_kouka_draw = k.draws;
    std::memcpy(g_dam_popup, k.popups, sizeof k.popups);
    dam_popup_span_reset();
    g_ser_game = game_.get();
    ru3_sys_push(&game_->sys);
    bind();
}

void skill_fixture::bind()
{
    // Two teams play, so the third and fourth places are passed as null.
    kouka_team_set(&game_->team[0], &game_->team[1], nullptr, nullptr, &game_->sys.seat[0],
                   &game_->sys.seat[1], nullptr, nullptr);
}

void skill_fixture::play(int turns)
{
    for (int i = 0; i < turns; ++i) {
        // Each call starts with team 0, so play(3) gives it two turns and team 1 one.
        const int t = i & 1;
        seat_rec* seat = &game_->sys.seat[t];
        // When no tile can be drawn the remaining turns are skipped.
        if (!tumo_set(seat))
            return;
        // Throws the tile just drawn, so the rest of the hand stays as dealt.
        sute_set(seat, seat->hai[tumo_slot(seat)], 0);
        team_turn(game_->team[t], seat);
    }
}

void skill_fixture::charge(int np)
{
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 2; ++s) {
            btl_member& m = member(t, s);
            // Skills of type WAZA_COST_FREE are left alone; for the others np replaces the old
            // value and isn't added to it.
            for (int k = 0; k < member_waza_limit(m); ++k)
                if (m.waza[k].cost_type != WAZA_COST_FREE)
                    m.waza[k].np = np;
        }
}
