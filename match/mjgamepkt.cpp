// The seats' local endpoints, the client-side updates their channels apply,
// the presentation master's entry points, the answers that go back to the
// referee's client slots, the two copies between the referee's record and
// the client side, and the finders over the table actors.
//
// Owns the endpoint list, the presentation master and the draw memory.
#include "match/mjgamepkt.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "app/mem_tag.h"
#include "app/rand.h"
#include "match/mj_main.h"
#include "match/mjgamechr.h"
#include "match/pkt_block.h"
#include "match/rec_watch.h"
#include "match/ser_lookup.h"
#include "platform/log.h"
#include "platform/window_proc.h"
#include "skills/skill_links.h"

mjgamepkt* g_mjgamepkt[MJGAMEPKT_MAX];
int g_mjgamepkt_cnt = 0;
kari_mastert* g_kari_mas = nullptr;
int32_t g_draw_cur = -1;
int32_t g_draw_done = 0;

namespace {

bool g_team_shared = true;

// The record the actor reads and writes: the referee's own when the two
// share it, else the one in the actor's block.
mjbtlteam* own_team(const mjgamechr* chr)
{
    return chr->team_block ? mjgamechr_team_in_block(chr->team_block) : nullptr;
}

int actor_count()
{
    return g_mjgamechr_cnt < 0 ? 0 : g_mjgamechr_cnt > MJGAMECHR_MAX ? MJGAMECHR_MAX : g_mjgamechr_cnt;
}

ru3_sys* client_sys() { return g_mj_client_sys; }

int sys_seats(const ru3_sys* t)
{
    return t->seat_num < 0 ? 0 : t->seat_num > 4 ? 4 : t->seat_num;
}

void team_block_free(mjgamechr* chr)
{
    pkt_block_free(chr->team_block, static_cast<uint32_t>(mjgamechr_team_block_size()), "mjbtlteam");
    chr->team_block = nullptr;
    chr->team = nullptr;
}

// Whether the actor reads a team copy brought to it: one that reads the
// referee's record where it stands takes only the request word from it.
bool reads_team_copy(const mjgamechr* chr) { return chr && chr->team && chr->team == own_team(chr); }

void team_copy_into(mjgamechr* chr, const mjbtlteam* src)
{
    if (chr && src)
        chr->pks_view = src->pks;
    // A seat that reads the referee's record where it stands needs no copy;
    // it keeps the request word the copy would have brought.
    if (src && reads_team_copy(chr))
        rec_watch_copy(chr->team, src, sizeof(mjbtlteam));
}

// The referee's and the seats' team records are watched for writes to
// their member blocks, the per-skill use counts and computer intervals,
// and the skill-result records, so that the copies between them move only
// what changed (match/rec_watch.h). The other words after the members are
// copied whole: most matches write every page of them, and a page's first
// write costs a fault and a system call.
void team_watch(mjbtlteam* team)
{
    static const rec_watch_range cold[] = {
        {offsetof(mjbtlteam, member), offsetof(mjbtlteam, act)},
        {offsetof(mjbtlteam, waza_use), offsetof(mjbtlteam, waza_seal)},
        {offsetof(mjbtlteam, kekka), offsetof(mjbtlteam, hit_code)},
    };
    if (team && !rec_watch_has(team))
        rec_watch_add(team, sizeof(mjbtlteam), cold, static_cast<int>(std::size(cold)));
}

// The team copies carried after a table image, matched to the actors by
// team id.
void teams_by_id(const uint8_t* pkt, uint32_t size, uint32_t first)
{
    for (int k = 0; k < TEAM_MAX; ++k) {
        uint32_t off = first + static_cast<uint32_t>(sizeof(mjbtlteam)) * k;
        if (off + sizeof(mjbtlteam) > size)
            break;
        const auto* src = reinterpret_cast<const mjbtlteam*>(pkt + off);
        if (src->team_id == 0)
            continue;
        for (int a = 0; a < actor_count(); ++a)
            if (g_mjgamechr[a]->team && g_mjgamechr[a]->team->team_id == src->team_id)
                team_copy_into(g_mjgamechr[a], src);
    }
}

void table_image(const uint8_t* pkt, uint32_t off)
{
    if (ru3_sys* t = client_sys())
        std::memcpy(t, pkt + off, sizeof(ru3_sys));
}

}  // namespace

mjgamepkt* mjgamepkt_new(int seat, mjbtlteam* team)
{
    if (g_mjgamepkt_cnt >= MJGAMEPKT_MAX)
        return nullptr;
    auto* ep = static_cast<mjgamepkt*>(mem_tag_alloc_zero(sizeof(mjgamepkt), "mjgamepkt"));
    if (!ep)
        return nullptr;
    kouka_team_set(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ep->team = team;
    ep->ch = mj_pkt_new(seat);
    if (!ep->ch) {
        mem_tag_free(ep);
        return nullptr;
    }
    pkt_ident& id = ep->ch->ident;
    std::memset(&id, 0, sizeof id);
    id.seat = static_cast<uint32_t>(seat);
    id.addr[0] = 192;
    id.addr[1] = 168;
    id.addr[2] = 0;
    id.addr[3] = static_cast<uint8_t>(seat + 1);
    g_mjgamepkt[g_mjgamepkt_cnt++] = ep;
    return ep;
}

void mjgamepkt_free_all()
{
    for (int i = 0; i < g_mjgamepkt_cnt && i < MJGAMEPKT_MAX; ++i) {
        if (!g_mjgamepkt[i])
            continue;
        mj_pkt_free(g_mjgamepkt[i]->ch);
        mem_tag_free(g_mjgamepkt[i]);
        g_mjgamepkt[i] = nullptr;
    }
    g_mjgamepkt_cnt = 0;
}

int mjgamepkt_recv(const uint8_t* pkt, uint32_t size, const char* block_tag)
{
    if (!pkt || size < sizeof(pkt_head))
        return MJGAMEPKT_NO_ENDPOINT;
    const auto* h = reinterpret_cast<const pkt_head*>(pkt);
    for (int i = 0; i < g_mjgamepkt_cnt && i < MJGAMEPKT_MAX; ++i) {
        mjgamepkt* ep = g_mjgamepkt[i];
        if (!ep || !ep->ch || std::memcmp(ep->ch->ident.addr, h->id.addr, sizeof h->id.addr) != 0)
            continue;
        if (h->chan >= MJ_PKT_SLOTS) {
            LogTxtPrintf("mjgamepkt_recv: channel slot %u refused\n", h->chan);
            return MJGAMEPKT_NO_ENDPOINT;
        }
        mj_pkt_slot& s = ep->ch->recv[h->chan];
        if (s.in_use)
            return MJGAMEPKT_BUSY;
        // A large packet of the referee's queue is read where it lies: no
        // one writes a queued packet, and the block stays until both sides
        // have freed it.
        auto* copy = block_tag && size >= PKT_BLOCK_CACHE_MIN
                         ? static_cast<uint8_t*>(pkt_block_share(const_cast<uint8_t*>(pkt), size, block_tag))
                         : nullptr;
        if (!copy) {
            copy = pkt_store_take(s.store, size, "rbuf2");
            if (!copy)
                return MJGAMEPKT_BUSY;
            pkt_copy(copy, pkt, size);
        }
        mj_pkt_slot_fill(s, copy, size);
        return MJGAMEPKT_TAKEN;
    }
    return MJGAMEPKT_NO_ENDPOINT;
}

// The members' words [the first member's skills, the last member's ended
// effects) end on a page boundary.
size_t mjgamechr_team_block_size() { return sizeof(mjbtlteam) + rec_watch_page_size(); }

mjbtlteam* mjgamechr_team_in_block(void* block)
{
    const size_t pg = rec_watch_page_size();
    const size_t end = offsetof(mjbtlteam, member) + sizeof(btl_member) * (TEAM_MEMBER_SLOTS - 1) +
                       offsetof(btl_member, kouka_end) + sizeof(btl_member::kouka_end);
    // the record's start within its page
    const size_t want = (pg - end % pg) % pg & ~(alignof(mjbtlteam) - 1);
    const size_t at = reinterpret_cast<uintptr_t>(block) % pg;
    return reinterpret_cast<mjbtlteam*>(static_cast<uint8_t*>(block) + (want + pg - at) % pg);
}

void mjgamechr_team_share(bool on) { g_team_shared = on; }

bool mjgamechr_team_is_referees(const mjgamechr* chr) { return chr && chr->team && chr->team != own_team(chr); }

bool mjgamechr_team_copy_unread(uint32_t slot_id)
{
    bool any = false;
    for (int a = 0; a < actor_count(); ++a) {
        const mjgamechr* chr = g_mjgamechr[a];
        if (!chr || chr->ident.slot_id != slot_id)
            continue;
        if (reads_team_copy(chr))
            return false;
        any = true;
    }
    return any && slot_id != 0;
}

bool mjgamechr_team_will_share(uint32_t slot_id) { return g_team_shared && ser_team_by_slot_id(slot_id); }

mjgamechr* mjgamechr_new(const pkt_ident* ident, const mjbtlteam* team)
{
    auto* chr = static_cast<mjgamechr*>(mem_tag_alloc_zero(sizeof(mjgamechr), "mjgamechr"));
    if (!chr)
        return nullptr;
    chr->team_block = pkt_block_alloc(static_cast<uint32_t>(mjgamechr_team_block_size()), "mjbtlteam");
    if (!chr->team_block) {
        mem_tag_free(chr);
        return nullptr;
    }
    if (mjgamechr_team_will_share(team->slot_id)) {
        // The referee's record where it stands; the block is left as it
        // was, since nothing reads it.
        chr->team = ser_team_by_slot_id(team->slot_id);
    } else {
        // A block kept from the last match may still be watched (parked by
        // mjgamechr_free_all): the copy writes only the pages that differ.
        chr->team = mjgamechr_team_in_block(chr->team_block);
        rec_watch_copy(chr->team, team, sizeof(mjbtlteam));
    }
    chr->ident = *ident;
    chr->pks_view = team->pks;
    mjgamechr_draw_reset(chr);
    if (ru3_sys* t = client_sys())
        for (int r = 0; r < sys_seats(t); ++r)
            if (static_cast<uint32_t>(t->seat[r].slot_id) == ident->slot_id) {
                chr->seat = &t->seat[r];
                break;
            }
    return chr;
}

void mjgamechr_free_all()
{
    for (int a = 0; a < actor_count(); ++a) {
        if (!g_mjgamechr[a])
            continue;
        // The block goes back to the block cache watched, so the next
        // match's team copy in it needs no new protection (pkt_block_free
        // removes the watch when it frees the block instead).
        rec_watch_park(own_team(g_mjgamechr[a]));
        team_block_free(g_mjgamechr[a]);
        mem_tag_free(g_mjgamechr[a]);
        g_mjgamechr[a] = nullptr;
    }
    mjgamechr_list_clear();
}

void mj_chr_state_set(const uint8_t* pkt, uint32_t size)
{
    if (size < sizeof(pkt_full) || actor_count() > 0)
        return;
    const auto* p = reinterpret_cast<const pkt_full*>(pkt);
    if (p->team_cnt > TEAM_MAX) {
        LogTxtPrintf("mj_chr_state_set: team count %u refused\n", p->team_cnt);
        return;
    }
    table_image(pkt, offsetof(pkt_full, sys));
    for (uint32_t k = 0; k < p->team_cnt; ++k) {
        mjgamechr* chr = mjgamechr_new(&p->ident[k], &p->team[k]);
        if (!chr)
            continue;
        chr->team_no = static_cast<int32_t>(k);
        chr->local = k == 0 ? 1 : 0;
        if (!mjgamechr_list_add(chr)) {
            team_block_free(chr);
            mem_tag_free(chr);
            continue;
        }
        for (int i = 0; i < g_mjgamepkt_cnt && i < MJGAMEPKT_MAX; ++i)
            if (g_mjgamepkt[i] && g_mjgamepkt[i]->ch && g_mjgamepkt[i]->ch->ident.slot_id == p->ident[k].slot_id)
                g_mjgamepkt[i]->chr = chr;
    }
    mj_table_init();
}

void mj_chr_snap_set(const uint8_t* pkt, uint32_t size)
{
    if (size < sizeof(pkt_full))
        return;
    const auto* p = reinterpret_cast<const pkt_full*>(pkt);
    if (p->arg) {
        g_draw_cur = 0;
        g_draw_done = 0;
    }
    table_image(pkt, offsetof(pkt_full, sys));
    const uint32_t teams = p->team_cnt > TEAM_MAX ? TEAM_MAX : p->team_cnt;
    for (int a = 0; a < actor_count(); ++a)
        for (uint32_t k = 0; k < teams; ++k)
            if (g_mjgamechr[a]->ident.slot_id == p->ident[k].slot_id && p->ident[k].slot_id != 0)
                team_copy_into(g_mjgamechr[a], &p->team[k]);
}

void mj_chr_draw_req_set(const uint8_t* pkt, uint32_t size)
{
    if (size < 76 + sizeof(ru3_sys))
        return;
    table_image(pkt, 76);
    teams_by_id(pkt, size, 76 + sizeof(ru3_sys));
}

void mj_chr_act_req_set(const uint8_t* pkt, uint32_t size)
{
    if (size < 72 + sizeof(ru3_sys))
        return;
    g_draw_cur = -1;
    g_draw_done = 0;
    table_image(pkt, 72);
    teams_by_id(pkt, size, 72 + sizeof(ru3_sys));
}

namespace {

void kari_mas_set(int32_t mode, int32_t draw_state, int32_t act_state)
{
    if (!g_kari_mas)
        return;
    g_kari_mas->mode = mode;
    g_kari_mas->draw_state = draw_state;
    g_kari_mas->act_state = act_state;
}

}  // namespace

void kari_mas_draw_set(int32_t state) { kari_mas_set(1, state, 0); }
void kari_mas_act_set(int32_t state) { kari_mas_set(2, 0, state); }

namespace {

void act_answer(const mjbtlteam* team, int32_t state, int32_t answer)
{
    if (!team)
        return;
    // The match trace: scripted runs read it back as their oracle.
    LogTxtPrintf("trace %u act team %d state %d answer %d\n", g_FramesRun, team->team_no, state, answer);
    if (ser_slot* s = ser_slot_find(team->slot_id))
        s->act_ans = answer;
    chr_to_ser_sync();
}

}  // namespace

void act_sta_end(const mjbtlteam* team, int32_t answer)
{
    if (team)
        act_answer(team, team->pks, answer);
}

void act_sta_end(const mjgamechr* a, int32_t answer)
{
    if (a)
        act_answer(a->team, a->pks_view, answer);
}

void draw_sta_end(int32_t state)
{
    LogTxtPrintf("trace %u draw state %d\n", g_FramesRun, state);
    if (actor_count() > 0 && g_mjgamechr[0]->team)
        if (ser_slot* s = ser_slot_find(g_mjgamechr[0]->team->slot_id))
            s->draw_ack = state;
    if (g_kari_mas)
        g_kari_mas->mode = 0;
}

namespace {

void team_into_ser(const mjbtlteam* team, int32_t pks)
{
    if (!team)
        return;
    if (mjbtlteam* dst = ser_team_by_slot_id(team->slot_id)) {
        rec_watch_copy(dst, team, sizeof *dst);
        dst->pks = pks;
    }
}

}  // namespace

void ser_team_haipai_wait(const mjbtlteam* team) { team_into_ser(team, MST_DEAL_WAIT); }
void ser_team_haipai_go(const mjbtlteam* team) { team_into_ser(team, MST_DEAL_GO); }

void ser_to_chr_sync()
{
    ser_game* g = g_ser_game;
    ru3_sys* t = client_sys();
    if (!g || !t)
        return;
    std::memcpy(t, &g->sys, sizeof *t);
    const int teams = sys_seats(t) < TEAM_MAX ? sys_seats(t) : TEAM_MAX;
    for (int k = 0; k < teams; ++k)
        for (int a = 0; a < actor_count(); ++a)
            if (g_mjgamechr[a]->team && g_mjgamechr[a]->team->slot_id == g->team[k].slot_id) {
                team_watch(&g->team[k]);
                if (g_mjgamechr[a]->team != &g->team[k])
                    team_watch(g_mjgamechr[a]->team);
                team_copy_into(g_mjgamechr[a], &g->team[k]);
            }
}

void chr_to_ser_sync()
{
    ser_game* g = g_ser_game;
    ru3_sys* t = client_sys();
    if (!g || !t)
        return;
    std::memcpy(&g->sys, t, sizeof *t);
    for (int a = 0; a < actor_count(); ++a)
        if (const mjbtlteam* team = g_mjgamechr[a]->team)
            if (mjbtlteam* dst = ser_team_by_slot_id(team->slot_id)) {
                team_watch(dst);
                if (team != dst)
                    team_watch(g_mjgamechr[a]->team);
                rec_watch_copy(dst, team, sizeof *dst);
                // the request word as the seat last had it from the referee
                // (a seat's copy of it brings back the one it was asked)
                dst->pks = g_mjgamechr[a]->pks_view;
            }
}
