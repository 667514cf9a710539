// Match packets between the referee and the seat channels: the 68-byte
// header, the command codes with their sizes, the full-state payload, and the
// referee side (packet builders, delivery and resend, inbound handling, team
// registration, seating and the slot upkeep that drives the connection
// phases). Packets are byte images copied between queues and slots inside the
// process; no socket is ever opened.
#pragma once

#include <cstdint>
#include <cstring>

#include "match/ser_mng.h"

constexpr uint32_t PKT_VERSION = 2;

// Header kinds (byte 44).
enum pkt_kind : uint8_t {
    PKT_KIND_DATA = 0,
    PKT_KIND_SER_ACK = 1,
    PKT_KIND_EP_ACK = 2,
    PKT_KIND_EP_REPLY = 5,
    PKT_KIND_EP_RESPONSE = 10,  // endpoint data also taken as a response
};

// Channel slot numbers (header byte 48).
enum pkt_chan : uint32_t {
    PKT_CHAN_EP_DATA = 0,
    PKT_CHAN_SER_ACK = 1,
    PKT_CHAN_SER_DATA = 2,
    PKT_CHAN_EP_ACK = 3,
};

// pkt_cmd: the command codes.
enum pkt_cmd : uint32_t {
    CMD_CCHK = 1,          // connection check
    CMD_STATE = 3,         // channel state set (handled by the channel)
    CMD_RESET = 4,         // connection reset
    CMD_JOIN = 5,          // join request
    CMD_JOIN_REPLY = 6,
    CMD_JOIN_DONE = 7,
    CMD_PHASE10 = 10,
    CMD_TEAM = 11,         // team registration
    CMD_TEAM_OK = 12,      // team accepted
    CMD_PHASE13 = 13,
    CMD_PHASE15 = 15,
    CMD_FULL_REQ = 16,     // full-state request and its answer
    CMD_TABLE = 17,        // table update
    CMD_FULL = 25,         // full state for phase 25
    CMD_DRAW_REQ = 28,
    CMD_DRAW_ACK = 29,
    CMD_ACT_REQ = 31,
    CMD_ACT_ANS = 32,
    CMD_SNAP = 34,         // hand-start snapshot
    CMD_35 = 35,
    CMD_36 = 36,
    CMD_37 = 37,
    CMD_TEAM_UPD = 38,     // team update
};

// The header of every packet, 68 bytes.
struct pkt_head {
    uint8_t chk[2];      // check byte, twice (0 in referee packets)
    uint8_t zero2[14];
    pkt_ident id;        // bytes 16..47
    uint32_t chan;       // pkt_chan
    uint32_t cmd;        // pkt_cmd
    uint32_t arg;        // phase or state announced; above 0 moves the peer phase
    uint32_t zero60;
    uint32_t trailer;    // endpoint packets: size - 16
};
TAV_RECORD(pkt_head, 68);
TAV_OFFSET(pkt_head, id, 16);
TAV_OFFSET(pkt_head, chan, 48);
TAV_OFFSET(pkt_head, cmd, 52);
TAV_OFFSET(pkt_head, arg, 56);
TAV_OFFSET(pkt_head, trailer, 64);
static_assert(offsetof(pkt_head, id) + offsetof(pkt_ident, addr) == 20);
static_assert(offsetof(pkt_head, id) + offsetof(pkt_ident, version) == 28);
static_assert(offsetof(pkt_head, id) + offsetof(pkt_ident, ep_seq) == 32);
static_assert(offsetof(pkt_head, id) + offsetof(pkt_ident, ser_seq) == 36);
static_assert(offsetof(pkt_head, id) + offsetof(pkt_ident, slot_id) == 40);
static_assert(offsetof(pkt_head, id) + offsetof(pkt_ident, kind) == 44);

// Sizes of the packets with a fixed size (header included).
constexpr uint32_t PKT_SHORT_SIZE = 84;   // commands 1, 10, 13, 15, short 25, acks and replies
constexpr uint32_t PKT_JOIN_SIZE = 88;
constexpr uint32_t PKT_JOIN_REPLY_SIZE = 92;
constexpr uint32_t PKT_TEAM_OK_SIZE = 88;
constexpr uint32_t PKT_TEAM_SIZE = 264484;
constexpr uint32_t PKT_TEAM_NO_OFF = 264464;
constexpr uint32_t PKT_TEAM_TRAILER = 264468;
constexpr uint32_t PKT_TABLE_SIZE = 68 + 5600;
constexpr uint32_t PKT_TEAM_UPD_SIZE = 68 + 264396;
constexpr uint32_t PKT_TRAILER_LEN = 16;

// A packet's bytes copied, or zeroed: the short packets that every step
// brings by a copy of their fixed size, the others as they come.
inline void pkt_copy(void* dst, const void* src, uint32_t size)
{
    if (size == PKT_SHORT_SIZE)
        std::memcpy(dst, src, PKT_SHORT_SIZE);
    else
        std::memcpy(dst, src, size);
}

inline void pkt_zero(void* dst, uint32_t size)
{
    if (size == PKT_SHORT_SIZE)
        std::memset(dst, 0, PKT_SHORT_SIZE);
    else
        std::memset(dst, 0, size);
}

// The full-state packet (commands 16, 25 and 34 from the referee).
struct pkt_full {
    pkt_head head;
    uint32_t arg;          // 1 for the hand-start snapshot
    uint32_t all_ones;     // 0xFFFFFFFF
    uint32_t team_cnt;
    uint32_t layout;
    uint32_t one[3];
    uint8_t zero96[24];
    ru3_sys sys;
    mjbtlteam team[TEAM_MAX];
    pkt_ident ident[TEAM_MAX];  // the registered slots' identities, by team number
    uint8_t zero_rest[648];
};
TAV_RECORD(pkt_full, 1064080);
TAV_OFFSET(pkt_full, arg, 68);
TAV_OFFSET(pkt_full, team_cnt, 76);
TAV_OFFSET(pkt_full, layout, 80);
TAV_OFFSET(pkt_full, sys, 120);
TAV_OFFSET(pkt_full, team, 5720);
TAV_OFFSET(pkt_full, ident, 1063304);

// The smallest size a packet of the command must have to be read; 0 for a
// command whose packets are not read beyond the header.
uint32_t pkt_min_size(uint32_t cmd);

// Builders and the outbound queue.
void ser_pkt_head(const pkt_ident* ident, void* pkt, uint32_t size, uint32_t cmd);
void ser_ack_send(const tpkt_hold* in);
void ser_join_reply(ser_slot* slot, const pkt_ident* ident, uint32_t slot_id, int32_t slot_index);
void ser_cchk_send(ser_slot* slot);
void ser_cmd_send(ser_slot* slot, uint32_t cmd, uint32_t arg);
void ser_state_send(ser_slot* slot, uint32_t cmd, uint32_t arg);
void ser_state_reply(const pkt_ident* ident);
void ser_team_entry(const pkt_ident* ident, int32_t team_no, const uint8_t* team_pkt);
// Delivery and resend, once per referee step.
void tpkt2_send();
// Whether an outbound packet of the command for the identity's slot (any
// slot without an identity) waits in the queue.
bool tpkt2_pending(const pkt_ident* ident, uint32_t cmd);

// Inbound handling.
void ser_pkt_in();
void ser_pkt_recv(tpkt_hold* in);

// Slots.
ser_slot* ser_slot_find(uint32_t slot_id);
int ser_slot_phase_set(const pkt_ident* ident, int32_t phase);
int ser_slot_phase_ack_set(const pkt_ident* ident, int32_t phase);
int ser_slot_draw_ack_set(const pkt_ident* ident, int32_t state);
int ser_slot_act_ans_set(const pkt_ident* ident, int32_t answer);
ser_slot* ser_slot_join(const uint8_t* join_pkt);
void ser_slot_upkeep(ser_slot* slot, int32_t state);

// Teams and the game record.
void ser_team_join(ser_slot* slot, int32_t team_no, mjbtlteam* team);
void ser_pks_all(int32_t state);
void ser_game_reset(int32_t layout, int32_t team_cnt);
void ser_seki_set(int seat_a, int seat_b);
void ser_team_update(const uint8_t* pkt);
