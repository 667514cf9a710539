// The referee side of the match packets: building and queueing, delivery
// with resend, the handling of what the endpoints send, team registration,
// seating and the slot upkeep that drives each client through its connection
// phases (see ser_pkt.h).
#include "match/ser_pkt.h"

#include <cstddef>
#include <cstring>

#include "match/mjgamepkt.h"
#include "match/ser_lookup.h"
#include "match/team_books.h"
#include "platform/log.h"

namespace {

// The count in tpkt2_send must exceed this value, not reach it. A send leaves frames at 1 and each
// further call adds one, so the next send comes when the count stands at 61, which is 61 calls
// after the last.
constexpr uint32_t SER_RESEND_FRAMES = 60;

// Checks no length, so the holder must carry at least a whole pkt_head. ser_pkt_in tests this for
// inbound holders before it looks at any field.
const pkt_head* head_of(const tpkt_hold* h) { return reinterpret_cast<const pkt_head*>(h->pkt); }

uint32_t payload_word(const uint8_t* pkt, uint32_t off) { return load_u32le(pkt + off); }

uint8_t* out_buf() { return g_ser_mng->out_buf; }

// The queue keeps its own copy, so the shared build buffer may be overwritten by the next packet
// straight after this call. A full queue drops the packet, and the callers are not told.
void queue_out(uint32_t size) { tpkt2_add(out_buf(), size); }

// The full state of the game record into `out` (sizeof(pkt_full) bytes; a
// snapshot leaves out the team bytes no actor reads).
void full_state_build(uint8_t* out, const pkt_ident* ident, uint32_t cmd, uint32_t arg)
{
    auto* p = reinterpret_cast<pkt_full*>(out);
    const ser_game* g = g_ser_mng->game;
    // The clamped count bounds both the copy loop and the start of the zeroed tail, so neither
    // leaves the four team records. A count of 2 copies teams 0 and 1 and zeroes everything from
    // team 2 on.
    int teams = g->team_cnt < 0 ? 0 : g->team_cnt > TEAM_MAX ? TEAM_MAX : g->team_cnt;
    // Zero only what the team copies below leave: the head up to the
    // records, and everything after the last team copied.
    ser_pkt_head(ident, p, offsetof(pkt_full, team), cmd);
    auto* tail = reinterpret_cast<uint8_t*>(&p->team[teams]);
    // This has to run before the fields below are filled, because those that lie behind the team
    // records would be wiped again. It also matters because a block from tpkt2_take may hold old
    // bytes.
    std::memset(tail, 0, static_cast<size_t>(reinterpret_cast<uint8_t*>(p + 1) - tail));
    p->arg = arg;
    p->all_ones = 0xFFFFFFFFu;
    p->team_cnt = static_cast<uint32_t>(g->team_cnt);
    p->layout = static_cast<uint32_t>(g->layout);
    p->one[0] = p->one[1] = p->one[2] = 1;
    std::memcpy(&p->sys, &g->sys, sizeof p->sys);
    for (int t = 0; t < teams; ++t) {
        // A team number without a registered slot keeps the zeroed identity, yet its team record
        // is still copied. The identity must be set before the test below, which reads its slot
        // id.
        if (const ser_slot* s = ser_reg_slot(t))
            p->ident[t] = s->ident;
        // Where the slot's actors read the referee's record itself (those
        // of the hand-start snapshot, or those the set-up's full state will
        // make), they take only the slot id and the request word from their
        // team copy, and the other quarter megabyte is left as the block
        // had it.
        const bool unread = cmd == CMD_SNAP   ? mjgamechr_team_copy_unread(p->ident[t].slot_id)
                            : cmd == CMD_FULL ? mjgamechr_team_will_share(g->team[t].slot_id)
                                              : false;
        if (unread) {
            p->team[t].slot_id = g->team[t].slot_id;
            p->team[t].pks = g->team[t].pks;
        } else {
            std::memcpy(&p->team[t], &g->team[t], sizeof(mjbtlteam));
        }
    }
}

// Gives null both for a null identity and for a slot id that no slot in use has, so callers need a
// single test.
ser_slot* slot_of(const pkt_ident* ident) { return ident ? ser_slot_find(ident->slot_id) : nullptr; }

// Can free the very holder being handled when its command is listed. A caller that still needs the
// identity or the command afterwards has to pass a copy, as ser_pkt_in does.
void drop_both(const pkt_ident* ident, std::initializer_list<uint32_t> cmds)
{
    for (uint32_t c : cmds)
        tpkt_drop_all_cmd(ident, c);
}

// An acknowledgement to the sender, and the holder freed.
void ack_and_free(tpkt_hold* in)
{
    // The acknowledgement is built from the header inside the holder, so it must come before the
    // free.
    ser_ack_send(in);
    tpkt_free(in);
}

}  // namespace

// The least size a data packet needs before its handler may read it, matched to the offsets used
// there. For an act answer that is a header, the answer word and the table state; the team copies
// behind it are optional, as ser_state_load checks each against the real size.
uint32_t pkt_min_size(uint32_t cmd)
{
    switch (cmd) {
    case CMD_JOIN: return PKT_JOIN_SIZE;
    case CMD_TEAM: return PKT_TEAM_SIZE;
    case CMD_TABLE: return PKT_TABLE_SIZE;
    case CMD_DRAW_ACK: return sizeof(pkt_head) + 4;
    case CMD_ACT_ANS: return sizeof(pkt_head) + 4 + sizeof(ru3_sys);
    case CMD_TEAM_UPD: return PKT_TEAM_UPD_SIZE;
    default: return sizeof(pkt_head);
    }
}

// Zeroes size bytes and then writes the header, so ident must not point into pkt or it would be
// cleared before it is copied. Size may be less than the packet, as in full_state_build, which
// clears the rest itself. The slot id that comes with the identity is what later lets an answer
// find and drop this packet.
void ser_pkt_head(const pkt_ident* ident, void* pkt, uint32_t size, uint32_t cmd)
{
    pkt_zero(pkt, size);
    auto* h = static_cast<pkt_head*>(pkt);
    if (ident)
        h->id = *ident;
    h->id.version = PKT_VERSION;
    h->id.kind = PKT_KIND_DATA;
    h->id.ep_seq = 0;
    // Each header built uses up a number, even when the caller replaces it. If an acknowledgement
    // takes 10000 and then writes 0 over it, the next data packet carries 10001.
    h->id.ser_seq = g_ser_mng->next_seq++;
    h->chan = PKT_CHAN_SER_DATA;
    h->cmd = cmd;
}

void ser_ack_send(const tpkt_hold* in)
{
    const pkt_head* r = head_of(in);
    auto* h = reinterpret_cast<pkt_head*>(out_buf());
    ser_pkt_head(&r->id, h, PKT_SHORT_SIZE, r->cmd);
    h->id.kind = PKT_KIND_SER_ACK;
    h->chan = PKT_CHAN_SER_ACK;
    // The sender's own sequence and command go back to it, so that the acknowledgement names the
    // packet it answers. The referee sequence is set to 0, since this packet has none of its own.
    h->id.ep_seq = r->id.ep_seq;
    h->id.ser_seq = 0;
    queue_out(PKT_SHORT_SIZE);
}

void ser_join_reply(ser_slot* slot, const pkt_ident* ident, uint32_t slot_id, int32_t slot_index)
{
    (void)slot;
    ser_pkt_head(ident, out_buf(), PKT_JOIN_REPLY_SIZE, CMD_JOIN_REPLY);
    store_u32le(out_buf() + 68, slot_id);
    store_i32le(out_buf() + 72, slot_index);
    queue_out(PKT_JOIN_REPLY_SIZE);
}

void ser_cchk_send(ser_slot* slot)
{
    ser_cmd_send(slot, CMD_CCHK, 0);
}

// Builds a header-only packet whose single argument travels in the header. It queues without
// looking for an earlier one of the same command; ser_slot_upkeep makes that test with
// tpkt2_pending where it matters.
void ser_cmd_send(ser_slot* slot, uint32_t cmd, uint32_t arg)
{
    auto* h = reinterpret_cast<pkt_head*>(out_buf());
    ser_pkt_head(&slot->ident, h, PKT_SHORT_SIZE, cmd);
    h->arg = arg;
    queue_out(PKT_SHORT_SIZE);
}

namespace {

// The full state built straight into its outbound holder (a megabyte not
// copied); where the queue cannot take it, built in the outbound buffer
// and handed to the queue, which drops it with its message.
void full_state_out(const pkt_ident* ident, uint32_t cmd, uint32_t arg)
{
    // Once taken, the holder already counts as queued, so the whole packet has to be built before
    // anything else walks the outbound queue.
    if (uint8_t* p = tpkt2_take(sizeof(pkt_full))) {
        full_state_build(p, ident, cmd, arg);
        return;
    }
    full_state_build(out_buf(), ident, cmd, arg);
    queue_out(sizeof(pkt_full));
}

}  // namespace

void ser_state_send(ser_slot* slot, uint32_t cmd, uint32_t arg) { full_state_out(&slot->ident, cmd, arg); }

// CMD_FULL_REQ is neither of the two commands for which full_state_build may leave team bytes out,
// so this reply carries every counted team record whole.
void ser_state_reply(const pkt_ident* ident) { full_state_out(ident, CMD_FULL_REQ, 0); }

void ser_team_entry(const pkt_ident* ident, int32_t team_no, const uint8_t* team_pkt)
{
    ser_slot* slot = slot_of(ident);
    if (!slot) {
        LogTxtPrintf("ser_team_entry: no slot with id %u\n", ident->slot_id);
        return;
    }
    // A private copy: the registration rewrites the ids before it stores it.
    static mjbtlteam team;
    // The copy goes to one static record of 264,396 bytes, which keeps it off the stack but means
    // that this function must not be entered again while it runs.
    std::memcpy(&team, team_pkt + sizeof(pkt_head), sizeof team);
    team.slot_id = slot->slot_id;
    ser_team_join(slot, team_no, &team);
    ser_pkt_head(&slot->ident, out_buf(), PKT_TEAM_OK_SIZE, CMD_TEAM_OK);
    // Sends the number held by the slot, not the one asked for. A request with -1 is answered with
    // the number that ser_team_join chose, or with the earlier one if the slot was already
    // registered.
    store_i32le(out_buf() + 68, slot->team_no);
    queue_out(PKT_TEAM_OK_SIZE);
}

// Runs through the outbound list once per call and delivers what is due. A delivered packet stays
// queued and is sent again until something drops it, normally the handling of its acknowledgement
// in ser_pkt_in.
void tpkt2_send()
{
    ser_mng* m = g_ser_mng;
    if (!m)
        return;
    for (int i = 0; i < m->out_cnt; ++i) {
        tpkt_hold* h = m->out_list[i];
        // The list has gaps where holders were freed, so null entries are normal here.
        if (!h || !h->pkt || h->done || h->state >= 10)
            continue;
        if (h->frames == 0 || h->frames > SER_RESEND_FRAMES) {
            h->frames = 0;
            int r = mjgamepkt_recv(h->pkt, h->size, "tpkt2");
            if (r == MJGAMEPKT_NO_ENDPOINT) {
                const pkt_head* p = head_of(h);
                LogTxtPrintf("tpkt2_send: no endpoint at 192.168.0.%u for command %u, packet dropped\n",
                             p->id.addr[3], p->cmd);
                tpkt2_done(h);
                continue;
            }
            h->state = 1;
        }
        ++h->frames;
    }
}

ser_slot* ser_slot_find(uint32_t slot_id)
{
    ser_mng* m = g_ser_mng;
    if (!m)
        return nullptr;
    for (ser_slot& s : m->slot)
        if (s.in_use && s.slot_id == slot_id)
            return &s;
    return nullptr;
}

// Clearing the confirmed phase makes ser_slot_upkeep announce the phase again, even when the slot
// was already in it. Returns 0 and changes nothing when no slot matches the identity.
int ser_slot_phase_set(const pkt_ident* ident, int32_t phase)
{
    ser_slot* s = slot_of(ident);
    if (!s)
        return 0;
    s->phase = phase;
    s->phase_ack = 0;
    return 1;
}

int ser_slot_phase_ack_set(const pkt_ident* ident, int32_t phase)
{
    ser_slot* s = slot_of(ident);
    if (!s)
        return 0;
    s->phase_ack = phase;
    return 1;
}

int ser_slot_draw_ack_set(const pkt_ident* ident, int32_t state)
{
    ser_slot* s = slot_of(ident);
    if (!s)
        return 0;
    s->draw_ack = state;
    return 1;
}

int ser_slot_act_ans_set(const pkt_ident* ident, int32_t answer)
{
    ser_slot* s = slot_of(ident);
    if (!s)
        return 0;
    s->act_ans = answer;
    return 1;
}

// Hands out the first free slot. The index and the slot id belong to the slot and are not written
// here, so only the connection fields start afresh. Returns null when the joined count has reached
// the cap or no slot is free.
ser_slot* ser_slot_join(const uint8_t* join_pkt)
{
    ser_mng* m = g_ser_mng;
    if (!m || m->joined >= m->slot_cap)
        return nullptr;
    for (ser_slot& s : m->slot) {
        if (s.in_use)
            continue;
        std::memcpy(&s.ident, join_pkt + 16, sizeof s.ident);
        s.in_use = 1;
        // ser_slot_upkeep has no case for phase 5, so nothing more is sent to the client until its
        // answer to the join reply moves the slot to phase 2.
        s.phase = 5;
        s.phase_ack = 0;
        s.registered = 0;
        s.req = 0;
        std::memset(s.team_mark, 0, sizeof s.team_mark);
        // Must follow the copy, which brought in whatever slot id the client sent. Replies carry
        // this identity, and slot_of finds the slot by this word.
        s.ident.slot_id = s.slot_id;
        ++m->joined;
        return &s;
    }
    return nullptr;
}

// Rewrites the ids inside the caller's record, resets it and then stores it under a team number.
// The ids are all built from the slot id. With a slot id of 1, member 0 would get 257 (1 + 256)
// and its second skill 0x20101 (257 + 0x20000).
void ser_team_join(ser_slot* slot, int32_t team_no, mjbtlteam* team)
{
    ser_game* g = g_ser_game;
    if (!g || !slot || !team)
        return;
    const uint32_t s = slot->slot_id;
    team->team_id = s + TEAM_ID_BASE;
    const int32_t tid = static_cast<int32_t>(team->team_id);
    int in_play = team->active_count < 0 ? 0 : team->active_count > TEAM_HOLDER_SLOT ? TEAM_HOLDER_SLOT
                                                                                     : team->active_count;
    // Members in play and the holder slot get ids; the slots between them keep what the packet
    // brought.
    auto covered = [&](int m) { return m < in_play || m == TEAM_HOLDER_SLOT; };
    auto name_entry = [](waza_rec& w, const btl_member& mb, int32_t uniq, int32_t index) {
        w.member_id = mb.member_id;
        w.team_id = mb.team_id;
        w.uniq_id = uniq;
        w.index = index;
    };
    for (int m = 0; m < TEAM_MEMBER_SLOTS; ++m) {
        if (!covered(m))
            continue;
        btl_member& mb = team->member[m];
        mb.member_id = static_cast<int32_t>(s + 256 * (m + 1));
        mb.team_id = tid;
        int skills = mb.waza_count < 0 ? 0 : mb.waza_count > MEMBER_WAZA_MAX ? MEMBER_WAZA_MAX : mb.waza_count;
        for (int k = 0; k < skills; ++k)
            name_entry(mb.waza[k], mb, mb.member_id + 0x10000 * (k + 1), k);
        // These are 0x10000 times 101, 111 and 121, so they follow the same scheme as the ordinary
        // skills but start far above the first of them. Their index likewise starts at 100.
        static const int32_t ex_uniq[MEMBER_WAZA_EX] = {0x650000, 0x6F0000, 0x790000};
        for (int x = 0; x < MEMBER_WAZA_EX; ++x)
            name_entry(mb.waza_ex[x], mb, mb.member_id + ex_uniq[x], 100 + x);
    }
    for (int m = 0; m < team->member_count && m < TEAM_MEMBER_SLOTS; ++m) {
        if (!covered(m))
            continue;
        btl_member& mb = team->member[m];
        // Names the entries from 12 up whatever waza_count says. With a count of 3, the loop above
        // names entries 0 to 2, this one names 12 and up, and 3 to 11 stay as they came.
        for (int k = 12; k < MEMBER_WAZA_MAX; ++k)
            name_entry(mb.waza[k], mb, mb.member_id + 0x10000 * (k + 1), k);
    }
    team_reset(team, nullptr);

    // With -1 a slot that already holds a team keeps it and nothing is stored, so a repeated
    // registration does not take a second number. Otherwise the next number is the count so far,
    // and with four teams registered that gives 4, which is refused below.
    if (team_no == -1) {
        for (int t = 0; t < TEAM_MAX; ++t)
            if (ser_reg_slot(t) == slot)
                return;
        team_no = g->reg_cnt;
    }
    if (team_no < 0 || team_no >= TEAM_MAX) {
        LogTxtPrintf("ser_team_join: team number %d refused\n", team_no);
        return;
    }
    slot->registered = 1;
    slot->team_no = team_no;
    g->slot_idx[team_no] = slot->index;
    ser_team_store(team_no, team);
    // Has to come after the store, which fills the record with the packet's bytes, this field
    // among them.
    g->team[team_no].team_no = team_no;
    // The mark keeps a repeated registration under the same number from raising reg_cnt twice,
    // which would make the next -1 request skip a number.
    if (!slot->team_mark[team_no]) {
        slot->team_mark[team_no] = 1;
        ++g->reg_cnt;
    }
}

void ser_pks_all(int32_t state)
{
    if (!g_ser_game)
        return;
    for (mjbtlteam& t : g_ser_game->team)
        t.pks = state;
}

// Brings the record back to the handshake with no team registered. The slot list must be filled
// with -1 and not 0, because 0 is a valid slot index.
void ser_game_reset(int32_t layout, int32_t team_cnt)
{
    ser_game* g = g_ser_game;
    if (!g)
        return;
    g->mst = MST_HANDSHAKE;
    g->layout = layout;
    g->team_cnt = team_cnt;
    g->counter_pending = 0;
    std::memset(g->rsv_8, 0, sizeof g->rsv_8);
    g->reg_cnt = 0;
    for (int32_t& s : g->slot_idx)
        s = SER_SLOT_NONE;
    std::memset(&g->sys, 0, sizeof g->sys);
    for (int t = 0; t < TEAM_MAX; ++t)
        ser_team_clear(t);
}

// Seats the registered teams on a fresh table, stores that table in the game record and starts the
// full-state phase for each registered slot. Nothing happens to the slots if the table could not
// be set up.
void ser_seki_set(int seat_a, int seat_b)
{
    ser_game* g = g_ser_game;
    if (!g)
        return;
    ru3_sys_init(g->layout);
    ru3_sys* t = ru3_sys_cur;
    if (!t)
        return;
    for (int n = 0; n < TEAM_MAX; ++n) {
        ser_slot* slot = ser_reg_slot(n);
        if (!slot || t->seat_set >= 4)
            continue;
        mjbtlteam& team = g->team[n];
        team.slot_id = slot->slot_id;
        // Seat records are filled without gaps, so a seat number can differ from the team number.
        // If counting starts at 0 and only teams 0 and 2 are registered, they get records 0 and 1.
        int rec = t->seat_set++;
        team.seat_no = rec;
        seat_rec& seat = t->seat[rec];
        seat.slot_id = static_cast<int32_t>(slot->slot_id);
        seat.seat_id = static_cast<uint8_t>(rec);
        copy_text(seat.name, team.name);
        seat.ten_start = team.points;
        seat.ten = team.points;
    }
    seki_set(seat_a, seat_b);
    // The work above was done on the current table, so the copy waits until seki_set has finished.
    // It must also precede phase 25, whose full-state packet is built from the game record.
    std::memcpy(&g->sys, t, sizeof g->sys);
    for (int n = 0; n < TEAM_MAX; ++n)
        if (ser_slot* slot = ser_reg_slot(n)) {
            slot->phase = 25;
            slot->phase_ack = 0;
        }
}

void ser_team_update(const uint8_t* pkt)
{
    const auto* team = reinterpret_cast<const mjbtlteam*>(pkt + sizeof(pkt_head));
    // The target is found by the slot id inside the record itself, not by the header. An id
    // without a team changes nothing.
    if (mjbtlteam* dst = ser_team_by_slot_id(team->slot_id))
        std::memcpy(dst, team, sizeof *dst);
}

namespace {

// The answering seat's table state and team copies (command 32).
void ser_state_load(const uint8_t* pkt, uint32_t size)
{
    ser_game* g = g_ser_game;
    std::memcpy(&g->sys, pkt + 72, sizeof g->sys);
    for (int k = 0; k < TEAM_MAX; ++k) {
        // The table state fills bytes 72 to 5671 (5,600 bytes) and each team copy takes 264,396,
        // so the second starts at 270,068. A packet may end early; the first copy that does not
        // fit whole ends the loop.
        uint32_t off = 5672 + 264396u * k;
        if (off + sizeof(mjbtlteam) > size)
            break;
        const auto* src = reinterpret_cast<const mjbtlteam*>(pkt + off);
        // Copies are matched by team id, so their order in the packet need not follow the team
        // numbers. An id of 0 matches nothing, which keeps empty copies from overwriting empty
        // records.
        for (mjbtlteam& dst : g->team)
            if (dst.team_id == src->team_id && dst.team_id != 0)
                std::memcpy(&dst, src, sizeof dst);
    }
}

}  // namespace

// Acts on one data packet or response and frees its holder on every path. The caller must have
// checked the size against pkt_min_size, because the payload is read here without another test.
// The identity points into the holder, so it is used before the free.
void ser_pkt_recv(tpkt_hold* in)
{
    ser_mng* m = g_ser_mng;
    const pkt_head* h = head_of(in);
    const pkt_ident* id = &h->id;
    switch (h->cmd) {
    case CMD_RESET:
        m->status = SER_STATUS_RESET;
        m->seats_expected = 0;
        m->joined = 0;
        ack_and_free(in);
        return;
    case CMD_JOIN: {
        ser_slot* s = ser_slot_join(in->pkt);
        if (s)
            ser_join_reply(s, &s->ident, s->slot_id, s->index);
        else
            LogTxtPrintf("ser_pkt_recv: join from seat %u ignored, every slot taken\n", id->seat);
        tpkt_free(in);
        return;
    }
    case CMD_TEAM: {
        int32_t team_no = static_cast<int32_t>(payload_word(in->pkt, PKT_TEAM_NO_OFF));
        if (team_no < -1 || team_no >= TEAM_MAX) {
            LogTxtPrintf("ser_pkt_recv: team registration with team number %d dropped\n", team_no);
            tpkt_free(in);
            return;
        }
        // The client has moved past these two steps, so packets still waiting for them are
        // dropped. The registration has a different command, so its own holder survives and can
        // still be read below.
        drop_both(id, {CMD_CCHK, CMD_PHASE10});
        ser_team_entry(id, team_no, in->pkt);
        tpkt_free(in);
        return;
    }
    case CMD_FULL_REQ:
        ser_state_reply(id);
        tpkt2_drop_cmd(id, CMD_CCHK);
        tpkt_free(in);
        return;
    case CMD_TABLE:
        std::memcpy(&g_ser_game->sys, in->pkt + sizeof(pkt_head), sizeof(ru3_sys));
        for (int t = 0; t < TEAM_MAX; ++t)
            if (ser_slot* s = ser_reg_slot(t)) {
                s->phase = 25;
                s->phase_ack = 0;
            }
        tpkt_free(in);
        return;
    case CMD_DRAW_ACK:
        ser_slot_draw_ack_set(id, static_cast<int32_t>(payload_word(in->pkt, 68)));
        ack_and_free(in);
        return;
    case CMD_ACT_ANS:
        // The answer settles the request, which would otherwise be sent again on every resend
        // interval.
        tpkt_drop_all_cmd(id, CMD_ACT_REQ);
        ser_slot_act_ans_set(id, static_cast<int32_t>(payload_word(in->pkt, 68)));
        ser_state_load(in->pkt, in->size);
        ack_and_free(in);
        return;
    case CMD_TEAM_UPD:
        ser_team_update(in->pkt);
        ack_and_free(in);
        return;
    default:
        tpkt_free(in);
        return;
    }
}

namespace {

// The held connection-check acknowledgements (in_quick), taken as the loop
// of ser_pkt_in takes them from the queue, where they would stand alone and
// in the lowest holders: each drops its slot's outstanding checks, and with
// them any later acknowledgement of the same slot.
void quick_acks_take(ser_mng* m)
{
    // The outbound drops leave the held bytes as they are, so they are read
    // where they lie.
    const int n = m->in_quick_cnt;
    m->in_quick_cnt = 0;
    // Through the queue these packets would have taken the n lowest holders, so the mark of the
    // highest holder used is raised to match.
    if (m->in_top < n)
        m->in_top = n;
    auto ident_of = [m](int i) { return &reinterpret_cast<const pkt_head*>(m->in_quick[i])->id; };
    bool dropped[SER_QUICK_MAX] = {};
    for (int i = 0; i < n; ++i) {
        if (dropped[i])
            continue;
        const pkt_ident* id = ident_of(i);
        tpkt2_drop_cmd(id, CMD_CCHK);
        for (int j = i + 1; j < n; ++j)
            dropped[j] = dropped[j] || ident_of(j)->slot_id == id->slot_id;
    }
}

}  // namespace

// Handles every queued inbound packet once. Data goes straight to ser_pkt_recv; other kinds first
// settle what they answer by dropping packets and moving the slot's phase, and a response that is
// still held then goes to ser_pkt_recv as well.
void ser_pkt_in()
{
    ser_mng* m = g_ser_mng;
    if (!m)
        return;
    if (m->in_quick_cnt > 0)
        quick_acks_take(m);  // the queue is empty while any is held
    for (int i = 0; i < m->in_cnt; ++i) {
        tpkt_hold* in = m->in_list[i];
        // Handling one packet can free others further down the list, so each entry is checked
        // again when its turn comes.
        if (!in || !in->used || !in->pkt)
            continue;
        // Data must carry its command's payload; acknowledgements and
        // replies are a header with the command they answer.
        const bool data = in->size >= sizeof(pkt_head) && (head_of(in)->id.kind == PKT_KIND_DATA ||
                                                           head_of(in)->id.kind == PKT_KIND_EP_RESPONSE);
        // The length test stands first in both conditions, so the kind and command are not read
        // from a packet shorter than a header.
        if (in->size < sizeof(pkt_head) || (data && in->size < pkt_min_size(head_of(in)->cmd))) {
            LogTxtPrintf("ser_pkt_in: packet of %u bytes too short for command %u, dropped\n", in->size,
                         in->size >= sizeof(pkt_head) ? head_of(in)->cmd : 0u);
            tpkt_free(in);
            continue;
        }
        const uint8_t kind = head_of(in)->id.kind;
        if (kind == PKT_KIND_DATA) {
            ser_pkt_recv(in);
            continue;
        }
        in->done = 1;
        pkt_head h;
        // The branches below free the holder and then still use the identity and command, so both
        // come from this copy.
        std::memcpy(&h, in->pkt, sizeof h);
        const pkt_ident* id = &h.id;
        if (kind == PKT_KIND_EP_REPLY) {
            tpkt_free(in);
            drop_both(id, {h.cmd});
            continue;
        }
        if (kind == PKT_KIND_EP_ACK) {
            switch (h.cmd) {
            case CMD_STATE:
            case CMD_PHASE15:
            case CMD_FULL:
                // The command number is stored as the confirmed phase. ser_slot_upkeep takes the
                // phase as confirmed only if the two numbers are equal, so commands and phases
                // must stay numbered alike.
                ser_slot_phase_ack_set(id, static_cast<int32_t>(h.cmd));
                drop_both(id, {h.cmd});
                tpkt_free(in);
                break;
            case CMD_PHASE13:
                ser_slot_phase_ack_set(id, 13);
                drop_both(id, {CMD_PHASE10, CMD_PHASE13});
                tpkt_free(in);
                break;
            case CMD_TEAM:
                drop_both(id, {CMD_TEAM});
                tpkt_free(in);
                ser_slot_phase_set(id, 2);
                break;
            case CMD_TEAM_OK:
                drop_both(id, {CMD_TEAM_OK});
                tpkt_free(in);
                ser_slot_phase_set(id, 2);
                // Replaces the phase 2 set just before, so the slot ends in phase 13 with nothing
                // confirmed.
                ser_slot_phase_set(id, 13);
                break;
            case CMD_DRAW_REQ:
            case CMD_DRAW_ACK:
            case CMD_ACT_REQ:
            case CMD_ACT_ANS:
            case CMD_SNAP:
            case CMD_37:
            case CMD_TEAM_UPD:
                drop_both(id, {h.cmd});
                tpkt_free(in);
                break;
            default:
                break;
            }
        }
        // Runs for acknowledgements and for the remaining kinds alike. An acknowledgement already
        // freed above passes through without a match, since none of its commands recurs here.
        switch (h.cmd) {
        case CMD_JOIN_REPLY:
            ser_slot_phase_set(id, 2);
            drop_both(id, {CMD_JOIN, CMD_JOIN_REPLY, CMD_JOIN_DONE});
            break;
        case CMD_FULL_REQ:
            tpkt_free(in);
            drop_both(id, {CMD_FULL_REQ});
            break;
        case CMD_CCHK:
            tpkt_free(in);
            drop_both(id, {CMD_CCHK});
            break;
        default:
            break;
        }
        // A set flag here means that no branch has released the holder yet; testing it prevents a
        // second free.
        if (!in->used)
            continue;
        if (kind == PKT_KIND_EP_RESPONSE) {
            ser_pkt_recv(in);
            continue;
        }
        // An acknowledgement that matched nothing changes nothing; its holder
        // is released so that it does not hold a queue place for good.
        tpkt_free(in);
    }
}

// Sends what the slot's current phase calls for, and is meant to be called repeatedly. The pending
// tests matter because tpkt2_send already repeats an unanswered packet, and a new one per call
// would fill the queue.
void ser_slot_upkeep(ser_slot* slot, int32_t state)
{
    if (!slot || !slot->in_use)
        return;
    const pkt_ident* id = &slot->ident;
    const bool acked = slot->phase_ack == slot->phase;
    switch (slot->phase) {
    case 2:
        // Phase 2 has no confirmation to wait for: as soon as one check is answered and dropped,
        // the next is queued.
        if (!tpkt2_pending(id, CMD_CCHK))
            ser_cchk_send(slot);
        break;
    case 10:
        if (!acked && !tpkt2_pending(id, CMD_PHASE10))
            ser_cmd_send(slot, CMD_PHASE10, 10);
        break;
    case 13:
        if (!acked && !tpkt2_pending(id, CMD_PHASE13))
            ser_cmd_send(slot, CMD_PHASE13, 0);
        break;
    case 15:
        if (!acked) {
            if (!tpkt2_pending(id, CMD_PHASE15))
                ser_cmd_send(slot, CMD_PHASE15, 0);
        } else if (state == MST_SEATED && !tpkt2_pending(id, CMD_PHASE15)) {
            ser_cmd_send(slot, CMD_PHASE15, 15);
        }
        break;
    case 25:
        if (!acked) {
            if (!tpkt2_pending(id, CMD_FULL))
                ser_state_send(slot, CMD_FULL, 0);
        } else if (state == MST_HAND_START) {
            // The same command now goes out as a short packet with argument 26. There is no
            // pending test in this branch, so dropping the previous one first keeps repeated calls
            // in this state from piling up copies.
            tpkt2_drop_cmd(id, CMD_FULL);
            ser_cmd_send(slot, CMD_FULL, 26);
        }
        break;
    default:
        break;
    }
}
