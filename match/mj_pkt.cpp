// The seat channel (see mj_pkt.h) and the two copies between the referee's
// record and the client side.
#include "match/mj_pkt.h"

#include <cstddef>
#include <cstring>

#include "app/mem_tag.h"
#include "match/pkt_block.h"
#include "match/mjgamepkt.h"
#include "platform/log.h"
#include "platform/seed.h"

namespace {

// Pumps one seat's channel in two passes: mj_pkt_main first works through the receive slots, then
// hands due send slots to tpkt_add, so an answer queued by the first pass leaves in the same call.
// Data packets go to data_handle, which moves ch->state on, passes table contents to the mj_chr_
// setters and drops packets the new phase has made stale. Packets are built by mj_pkt_head and
// kept by the send slot that their channel number names. An answer carries the command of the
// packet it answers, so where a handler drops that command from the send side, it must do so
// before it queues the answer.
constexpr uint32_t MJ_PKT_RESEND_FRAMES = 60;

const pkt_head* head(const mj_pkt_slot& s) { return reinterpret_cast<const pkt_head*>(s.pkt); }

constexpr const char* SEND_TAG = "r_xbuf";
constexpr const char* RECV_TAG = "rbuf2";

// Gives the packet's bytes back first, because the pointer and size needed for that are wiped by
// the memset. The tag must be the one the bytes were taken under, hence the separate send and
// receive tags.
void slot_clear(mj_pkt_slot& s, const char* tag)
{
    pkt_store_give(s.store, s.pkt, s.size, tag);
    std::memset(&s, 0, offsetof(mj_pkt_slot, store));
}

bool slot_matches(const mj_pkt_slot& s, uint32_t key, uint32_t cmd)
{
    if (!s.in_use || !s.pkt || s.size < sizeof(pkt_head))
        return false;
    // Either test is enough. With MJ_PKT_KEY_NONE the version half cannot match and only the
    // command selects; with MJ_PKT_KEY_ALL, which is 2, every packet of version 2 matches whatever
    // its command, so the 0 passed along by drop_all plays no part.
    return head(s)->id.version == key || head(s)->cmd == cmd;
}

// The check byte of endpoint packets: a byte of the runtime generator, at
// the packet's start and its trailer's start.
void check_bytes(uint8_t* pkt, uint32_t trailer)
{
    uint8_t c = static_cast<uint8_t>(crt_rand() & 0xFF);
    pkt[0] = pkt[1] = c;
    pkt[trailer] = pkt[trailer + 1] = c;
}

// An 84-byte acknowledgement or reply of a received packet into send slot 3.
void answer_send(mj_pkt* ch, const pkt_head* r, uint8_t kind)
{
    uint8_t buf[PKT_SHORT_SIZE];
    // Building the head uses up a sequence number even though the answer then takes over the
    // received one. With next_seq at 100, the answer to a packet with ep_seq 37 goes out as 37,
    // and the next packet built gets 101.
    mj_pkt_head(ch, buf, sizeof buf, r->cmd);
    auto* h = reinterpret_cast<pkt_head*>(buf);
    h->id.kind = kind;
    h->chan = PKT_CHAN_EP_ACK;
    h->id.ep_seq = r->id.ep_seq;
    h->id.ser_seq = r->id.ser_seq;
    h->trailer = PKT_SHORT_SIZE - PKT_TRAILER_LEN;
    check_bytes(buf, h->trailer);
    // The result is ignored: while slot 3 still holds an earlier answer, that one stays and this
    // one is not queued.
    mj_pkt_send_add(ch, buf, sizeof buf);
}

void drop_both(mj_pkt* ch, std::initializer_list<uint32_t> cmds)
{
    for (uint32_t c : cmds) {
        mj_pkt_send_drop(ch, MJ_PKT_KEY_NONE, c);
        mj_pkt_recv_drop(ch, MJ_PKT_KEY_NONE, c);
    }
}

void drop_recv(mj_pkt* ch, std::initializer_list<uint32_t> cmds)
{
    for (uint32_t c : cmds)
        mj_pkt_recv_drop(ch, MJ_PKT_KEY_NONE, c);
}

void drop_send(mj_pkt* ch, std::initializer_list<uint32_t> cmds)
{
    for (uint32_t c : cmds)
        mj_pkt_send_drop(ch, MJ_PKT_KEY_NONE, c);
}

void drop_all(mj_pkt* ch)
{
    mj_pkt_send_drop(ch, MJ_PKT_KEY_ALL, 0);
    mj_pkt_recv_drop(ch, MJ_PKT_KEY_ALL, 0);
}

// A referee data packet, by command. The slot's packet may be freed on the
// way; `h` is a copy of its header and `pkt` stays valid until the slot is
// released.
void data_handle(mj_pkt* ch, int i, const pkt_head& h)
{
    mj_pkt_slot& s = ch->recv[i];
    const uint8_t* pkt = s.pkt;
    const uint32_t size = s.size;
    // Reads a little-endian word, or 0 when it would run past the packet's end: offset 68 needs a
    // size of at least 72. Handlers for which 0 would be a valid value test the size as well.
    auto word = [&](uint32_t off) { return off + 4 <= size ? load_u32le(pkt + off) : 0u; };
    switch (h.cmd) {
    case CMD_CCHK:
        DebugPrintf("c_chk\n");
        // Clears this packet's own slot too, so the answer below can only use the header copy.
        // Acknowledging first would lose the answer, since it carries the version that drop_all
        // matches.
        drop_all(ch);
        ch->state = MJ_PKT_CONNECTED;
        mj_pkt_ack_send(ch, &h);
        return;
    case CMD_STATE:
        // Here the referee dictates the channel state directly. It has to be read before either
        // branch frees the slot.
        ch->state = static_cast<int32_t>(word(68));
        if (ch->state == 15) {
            mj_pkt_recv_free(ch, i);
            drop_both(ch, {CMD_CCHK});
            drop_recv(ch, {CMD_STATE});
            drop_send(ch, {CMD_STATE});
            mj_pkt_ack_send(ch, &h);
        } else {
            mj_pkt_ack_send(ch, &h);
            mj_pkt_recv_free(ch, i);
        }
        return;
    case CMD_JOIN_REPLY: {
        uint32_t slot_id = word(68);
        int32_t index = static_cast<int32_t>(word(72));
        if (size < PKT_JOIN_REPLY_SIZE || index < 0 || index >= SER_SLOT_MAX) {
            LogTxtPrintf("mj_pkt: join reply with slot index %d dropped\n", index);
            mj_pkt_recv_free(ch, i);
            return;
        }
        ch->slot_index = index;
        // Later heads copy ident, so from here on each packet built carries the referee's slot id,
        // beginning with the acknowledgement of this reply.
        ch->ident.slot_id = slot_id;
        ch->state = MJ_PKT_JOINED;
        mj_pkt_recv_free(ch, i);
        drop_both(ch, {CMD_JOIN, CMD_JOIN_REPLY});
        drop_recv(ch, {CMD_JOIN_DONE});
        drop_send(ch, {CMD_JOIN_DONE});
        mj_pkt_ack_send(ch, &h);
        return;
    }
    case CMD_PHASE10:
        ch->state = MJ_PKT_PHASE10;
        mj_pkt_recv_free(ch, i);
        drop_both(ch, {CMD_CCHK, CMD_PHASE10});
        mj_pkt_reply_send(ch, &h);
        return;
    case CMD_TEAM_OK: {
        int32_t team_no = static_cast<int32_t>(word(68));
        if (size < PKT_TEAM_OK_SIZE || team_no < 0 || team_no >= TEAM_MAX) {
            LogTxtPrintf("mj_pkt: team accepted with team number %d dropped\n", team_no);
            mj_pkt_recv_free(ch, i);
            return;
        }
        ch->team_no = team_no;
        // The team pointer is the caller's own record from mj_pkt_team_send, so the accepted
        // number is written straight into it. That record must therefore outlive the registration.
        if (ch->team) {
            ch->team->team_no = team_no;
            ch->team->pks = 13;
        }
        // Acknowledging before the drops works here because none of them names CMD_TEAM_OK, the
        // command the answer carries.
        mj_pkt_ack_send(ch, &h);
        mj_pkt_recv_free(ch, i);
        drop_recv(ch, {CMD_CCHK});
        drop_send(ch, {CMD_TEAM});
        drop_both(ch, {CMD_PHASE10});
        ch->state = MJ_PKT_CONNECTED;
        return;
    }
    case CMD_PHASE13:
        mj_pkt_recv_free(ch, i);
        drop_both(ch, {CMD_CCHK, CMD_PHASE13, CMD_TEAM_OK});
        drop_recv(ch, {CMD_PHASE10});
        drop_send(ch, {CMD_PHASE10});
        mj_pkt_ack_send(ch, &h);
        return;
    case CMD_PHASE15:
        mj_pkt_recv_free(ch, i);
        drop_both(ch, {CMD_PHASE13, CMD_CCHK});
        drop_recv(ch, {CMD_PHASE15});
        drop_send(ch, {CMD_PHASE15});
        mj_pkt_ack_send(ch, &h);
        return;
    case CMD_FULL_REQ:
        ch->state = MJ_PKT_FULL_REQ;
        mj_pkt_ack_send(ch, &h);
        mj_pkt_recv_free(ch, i);
        return;
    case CMD_FULL:
        // A packet too short for the full record is not applied, but it is still acknowledged and
        // the channel still becomes connected. The setter reads the slot's bytes, so it runs
        // before the slot is freed.
        if (size >= sizeof(pkt_full))
            mj_chr_state_set(pkt, size);
        mj_pkt_recv_free(ch, i);
        drop_both(ch, {CMD_PHASE13, CMD_PHASE15, CMD_CCHK, CMD_FULL});
        mj_pkt_ack_send(ch, &h);
        ch->state = MJ_PKT_CONNECTED;
        return;
    case CMD_DRAW_REQ:
        drop_both(ch, {CMD_FULL, CMD_DRAW_ACK});
        ch->draw_req = static_cast<int32_t>(word(68));
        // From now on mj_pkt_recv_free also lets go of send slot 0 when the matching
        // acknowledgement is released.
        ch->release0 = 1;
        if (word(72))
            mj_chr_draw_req_set(pkt, size);
        // Must follow the setter, which still reads this slot's packet, and precede the
        // acknowledgement, which would otherwise be dropped with the rest.
        drop_all(ch);
        mj_pkt_ack_send(ch, &h);
        return;
    case CMD_ACT_REQ:
        drop_both(ch, {CMD_FULL, CMD_DRAW_ACK});
        ch->draw_req = 0;
        mj_chr_act_req_set(pkt, size);
        drop_all(ch);
        mj_pkt_ack_send(ch, &h);
        return;
    case CMD_SNAP:
        // A nonzero word ends the pending draw request and discards its packets; with zero the
        // request stays as it was and only the table contents are taken over.
        if (word(68)) {
            ch->draw_req = 0;
            drop_both(ch, {CMD_CCHK, CMD_DRAW_REQ, CMD_DRAW_ACK});
        }
        if (size >= sizeof(pkt_full))
            mj_chr_snap_set(pkt, size);
        drop_both(ch, {CMD_FULL, CMD_SNAP});
        mj_pkt_ack_send(ch, &h);
        return;
    default:
        // Nothing here reads it; the slot is released so that the next
        // packet of its channel slot number can be taken.
        mj_pkt_recv_free(ch, i);
        return;
    }
}

}  // namespace

mj_pkt* mj_pkt_new(int seat)
{
    auto* ch = static_cast<mj_pkt*>(mem_tag_alloc_zero(sizeof(mj_pkt), "mj_pkt"));
    if (!ch)
        return nullptr;
    ch->const4 = 4;
    ch->const120 = 120;
    ch->seat = seat;
    ch->next_seq = MJ_PKT_SEQ_START;
    ch->team_no = MJ_PKT_TEAM_NONE;
    ch->state = MJ_PKT_CREATED;
    ch->send_cnt = MJ_PKT_SLOTS;
    ch->recv_const4 = 4;
    ch->recv_cnt = MJ_PKT_SLOTS;
    return ch;
}

void mj_pkt_free(mj_pkt* ch)
{
    if (!ch)
        return;
    // Slots go before the channel because short packets are stored inside it. The team record is
    // not freed: the channel only borrows it.
    for (mj_pkt_slot& s : ch->send)
        slot_clear(s, SEND_TAG);
    for (mj_pkt_slot& s : ch->recv)
        slot_clear(s, RECV_TAG);
    mem_tag_free(ch);
    pkt_block_match_end();
}

void mj_pkt_head(mj_pkt* ch, void* pkt, uint32_t size, uint32_t cmd)
{
    pkt_zero(pkt, size);
    auto* h = static_cast<pkt_head*>(pkt);
    // The whole identity is copied first and the fields that differ per packet are then
    // overwritten, so the order matters. The caller still has to set the trailer and the check
    // bytes.
    h->id = ch->ident;
    h->id.version = PKT_VERSION;
    h->chan = PKT_CHAN_EP_DATA;
    h->id.kind = PKT_KIND_DATA;
    h->cmd = cmd;
    h->id.ep_seq = ch->next_seq++;
    h->id.ser_seq = 0;
}

bool mj_pkt_send_add(mj_pkt* ch, const void* pkt, uint32_t size)
{
    if (!ch || size < sizeof(pkt_head))
        return false;
    uint32_t n = static_cast<const pkt_head*>(pkt)->chan;
    if (n >= MJ_PKT_SLOTS || ch->send[n].in_use)
        return false;
    mj_pkt_slot& s = ch->send[n];
    uint8_t* copy = pkt_store_take(s.store, size, SEND_TAG);
    if (!copy)
        return false;
    // The slot keeps its own copy, so callers may pass a buffer on their stack.
    pkt_copy(copy, pkt, size);
    mj_pkt_slot_fill(s, copy, size);
    return true;
}

void mj_pkt_send_free(mj_pkt* ch, int slot)
{
    if (ch && slot >= 0 && slot < MJ_PKT_SLOTS)
        slot_clear(ch->send[slot], SEND_TAG);
}

void mj_pkt_recv_free(mj_pkt* ch, int slot)
{
    if (!ch || slot < 0 || slot >= MJ_PKT_SLOTS)
        return;
    mj_pkt_slot& r = ch->recv[slot];
    // After a draw request, the referee's acknowledgement of the packet in
    // send slot 0 also releases that send slot.
    if (ch->release0 && r.in_use && r.pkt && r.size >= sizeof(pkt_head) &&
        head(r)->id.kind != PKT_KIND_DATA && ch->send[0].in_use &&
        head(ch->send[0])->id.ep_seq == head(r)->id.ep_seq)
        slot_clear(ch->send[0], SEND_TAG);
    slot_clear(r, RECV_TAG);
}

void mj_pkt_send_drop(mj_pkt* ch, uint32_t key, uint32_t cmd)
{
    if (!ch)
        return;
    for (int i = 0; i < MJ_PKT_SLOTS; ++i)
        if (slot_matches(ch->send[i], key, cmd))
            mj_pkt_send_free(ch, i);
}

void mj_pkt_recv_drop(mj_pkt* ch, uint32_t key, uint32_t cmd)
{
    if (!ch)
        return;
    for (int i = 0; i < MJ_PKT_SLOTS; ++i)
        if (slot_matches(ch->recv[i], key, cmd))
            mj_pkt_recv_free(ch, i);
}

void mj_pkt_ack_send(mj_pkt* ch, const pkt_head* received)
{
    answer_send(ch, received, PKT_KIND_EP_ACK);
}

void mj_pkt_reply_send(mj_pkt* ch, const pkt_head* received)
{
    answer_send(ch, received, PKT_KIND_EP_REPLY);
}

void mj_pkt_acked(mj_pkt* ch, const pkt_head* received)
{
    for (mj_pkt_slot& s : ch->send) {
        if (!s.in_use || !s.sent || s.acked)
            continue;
        // Marking a slot acknowledged only stops its resends. It stays occupied, and
        // mj_pkt_send_add keeps refusing its channel number, until a drop or free clears it.
        if (head(s)->id.version == received->id.version && head(s)->id.ep_seq == received->id.ep_seq)
            s.acked = 1;
        return;
    }
}

void mj_pkt_join_send(mj_pkt* ch)
{
    uint8_t buf[PKT_JOIN_SIZE];
    mj_pkt_head(ch, buf, sizeof buf, CMD_JOIN);
    auto* h = reinterpret_cast<pkt_head*>(buf);
    h->trailer = PKT_JOIN_SIZE - PKT_TRAILER_LEN;
    check_bytes(buf, h->trailer);
    ch->state = MJ_PKT_JOIN_SENT;
    mj_pkt_send_add(ch, buf, sizeof buf);
}

void mj_pkt_team_send(mj_pkt* ch, mjbtlteam* team, int32_t team_no)
{
    if (!ch || !team)
        return;
    // Done before the slot is looked at, so a leftover packet with one of these commands does not
    // keep it occupied.
    drop_both(ch, {CMD_CCHK, CMD_PHASE10});
    // Built straight into the send slot's block when the slot is free (a
    // quarter megabyte not copied); else built aside and offered to the
    // slot, which refuses it as it did.
    static_assert(sizeof(pkt_head) + sizeof(mjbtlteam) == PKT_TEAM_NO_OFF);
    // When the slot is free but its block cannot be allocated, the second allocation is still
    // tried and the packet then goes through mj_pkt_send_add.
    mj_pkt_slot& out = ch->send[PKT_CHAN_EP_DATA];
    auto* buf = out.in_use ? nullptr : static_cast<uint8_t*>(pkt_block_alloc(PKT_TEAM_SIZE, SEND_TAG));
    const bool direct = buf != nullptr;
    if (!direct)
        buf = static_cast<uint8_t*>(pkt_block_alloc(PKT_TEAM_SIZE, "team_pkt"));
    if (!buf) {
        LogTxtPrintf("mj_pkt_team_send: no memory for the team packet\n");
        return;
    }
    // the head and the words after the team cleared; the team copied over
    // the rest
    mj_pkt_head(ch, buf, sizeof(pkt_head), CMD_TEAM);
    std::memcpy(buf + sizeof(pkt_head), team, sizeof *team);
    std::memset(buf + PKT_TEAM_NO_OFF, 0, PKT_TEAM_SIZE - PKT_TEAM_NO_OFF);
    store_i32le(buf + PKT_TEAM_NO_OFF, team_no);
    ch->team_no = -1;
    ch->team = team;
    auto* h = reinterpret_cast<pkt_head*>(buf);
    h->trailer = PKT_TEAM_TRAILER;
    // Comes after the tail was cleared, or the memset would wipe the check bytes at the trailer.
    check_bytes(buf, PKT_TEAM_TRAILER);
    // On a connected channel the team goes out as a response instead of plain data, and the
    // received CMD_CCHK packets are dropped.
    if (ch->state == MJ_PKT_CONNECTED) {
        h->id.kind = PKT_KIND_EP_RESPONSE;
        drop_recv(ch, {CMD_CCHK});
    }
    if (direct) {
        // Ownership of the block passes to the slot here, so only the built-aside path below frees
        // its buffer.
        mj_pkt_slot_fill(out, buf, PKT_TEAM_SIZE);
        return;
    }
    mj_pkt_send_add(ch, buf, PKT_TEAM_SIZE);
    pkt_block_free(buf, PKT_TEAM_SIZE, "team_pkt");
}

void mj_pkt_main(mj_pkt* ch)
{
    if (!ch)
        return;
    for (int i = 0; i < MJ_PKT_SLOTS; ++i) {
        mj_pkt_slot& s = ch->recv[i];
        // Tested afresh for each slot, since handling an earlier one may have dropped packets from
        // later ones.
        if (!s.in_use || !s.pkt)
            continue;
        pkt_head h;
        // A copy, because the handlers free the slot and then still answer from this header.
        std::memcpy(&h, s.pkt, sizeof h);
        // An argument of 0 leaves the last phase seen in place.
        if (h.arg > 0)
            ch->peer_phase = static_cast<int32_t>(h.arg);
        if (h.id.kind != PKT_KIND_DATA) {
            if (h.cmd == CMD_ACT_ANS) {
                mj_pkt_recv_free(ch, i);
                drop_both(ch, {CMD_CCHK, CMD_ACT_ANS});
            } else if (h.cmd == CMD_STATE || h.cmd == CMD_TEAM_OK || h.cmd == CMD_SNAP) {
                // nothing more
            } else {
                mj_pkt_ack_send(ch, &h);
                mj_pkt_acked(ch, &h);
                mj_pkt_recv_free(ch, i);
            }
            continue;
        }
        data_handle(ch, i, h);
    }
    for (mj_pkt_slot& s : ch->send) {
        if (!s.in_use || s.acked)
            continue;
        // A new packet has frames 0 and goes out on its first pass, which leaves the count at 1.
        // The count reaches 60 at the start of pass 61, so resends are exactly 60 passes apart
        // until the slot is acknowledged or freed.
        if (s.frames == 0 || s.frames >= MJ_PKT_RESEND_FRAMES) {
            s.sent = 1;
            s.frames = 0;
            tpkt_add(s.pkt, s.size);
        }
        ++s.frames;
    }
}

int32_t mj_pkt_peer_phase()
{
    // Looks only at entry 0 of the list and answers 0 if the list, the entry or its channel is
    // absent, so it may be called before any endpoint exists.
    if (g_mjgamepkt_cnt < 1 || !g_mjgamepkt[0] || !g_mjgamepkt[0]->ch)
        return 0;
    return g_mjgamepkt[0]->ch->peer_phase;
}
