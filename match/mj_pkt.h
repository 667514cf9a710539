// A seat's channel to the referee: four send slots that keep outgoing packets
// until they are acknowledged (resent every 60 frames), four receive slots,
// one per channel slot number, and the pump that dispatches what arrived by
// command and answers it. The channel's state tells the match set-up how far
// the seat's connection has come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "match/pkt_block.h"
#include "match/ser_pkt.h"

constexpr int MJ_PKT_SLOTS = 4;
constexpr uint32_t MJ_PKT_SEQ_START = 100;
constexpr int32_t MJ_PKT_TEAM_NONE = -10;
constexpr uint32_t MJ_PKT_KEY_NONE = 0xFFFFFFFFu;  // a drop key that matches no version word
constexpr uint32_t MJ_PKT_KEY_ALL = PKT_VERSION;   // every packet carries version 2

// Channel states.
enum mj_pkt_state : int32_t {
    MJ_PKT_CONNECTED = 2,
    MJ_PKT_CREATED = 4,
    MJ_PKT_JOIN_SENT = 5,
    MJ_PKT_JOINED = 7,
    MJ_PKT_PHASE10 = 10,
    MJ_PKT_FULL_REQ = 16,
};

struct mj_pkt_slot {
    uint8_t in_use;
    uint8_t* pkt;     // the copy: `store`, or a block ("r_xbuf" send, "rbuf2" receive)
    uint32_t size;
    uint32_t sent;
    uint32_t acked;
    uint32_t frames;  // frames since the last send
    pkt_store store;  // a short packet's bytes (after the fields: a clear leaves them)
};

// A slot taken by the packet in `block` (the slot now owns it; a short
// packet's block is the slot's own store, whose bytes are kept).
inline void mj_pkt_slot_fill(mj_pkt_slot& s, uint8_t* block, uint32_t size)
{
    std::memset(&s, 0, offsetof(mj_pkt_slot, store));
    s.in_use = 1;
    s.pkt = block;
    s.size = size;
}

struct mj_pkt {
    int32_t const4, const120;
    int32_t draw_req;     // the state of the last draw request; 0 after an act request or snapshot
    int32_t peer_phase;   // the last argument above 0 seen in a referee packet
    int32_t debug;
    int32_t seat;
    uint32_t next_seq;    // endpoint sequence of the next packet built
    int32_t send_cnt;     // 4
    int32_t slot_index;   // referee slot index from the join reply
    int32_t state;        // mj_pkt_state
    pkt_ident ident;
    mj_pkt_slot send[MJ_PKT_SLOTS];
    int32_t recv_const4, recv_cnt;
    mj_pkt_slot recv[MJ_PKT_SLOTS];
    int32_t team_no;      // -10 at creation, -1 while a registration is outstanding
    mjbtlteam* team;      // the team record being registered
    int32_t release0;     // set by a draw request: see mj_pkt_recv_free
};

mj_pkt* mj_pkt_new(int seat);
void mj_pkt_free(mj_pkt* ch);
void mj_pkt_head(mj_pkt* ch, void* pkt, uint32_t size, uint32_t cmd);
// Keeps a copy in the send slot named by the packet's channel slot number;
// false (not sent) when that slot is busy.
bool mj_pkt_send_add(mj_pkt* ch, const void* pkt, uint32_t size);
void mj_pkt_send_free(mj_pkt* ch, int slot);
void mj_pkt_recv_free(mj_pkt* ch, int slot);
// Frees every slot whose packet's version word equals the key or whose
// command equals the command.
void mj_pkt_send_drop(mj_pkt* ch, uint32_t key, uint32_t cmd);
void mj_pkt_recv_drop(mj_pkt* ch, uint32_t key, uint32_t cmd);
void mj_pkt_ack_send(mj_pkt* ch, const pkt_head* received);
void mj_pkt_reply_send(mj_pkt* ch, const pkt_head* received);
void mj_pkt_acked(mj_pkt* ch, const pkt_head* received);
// The join request (command 5) into send slot 0; state := 5.
void mj_pkt_join_send(mj_pkt* ch);
void mj_pkt_team_send(mj_pkt* ch, mjbtlteam* team, int32_t team_no);
void mj_pkt_main(mj_pkt* ch);
// The peer phase of the first local channel, 0 when there is none.
int32_t mj_pkt_peer_phase();

// The two copies between the referee's record and the client side.
void ser_to_chr_sync();
void chr_to_ser_sync();
