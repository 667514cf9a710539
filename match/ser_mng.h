// The referee of a match: its object (ser_mng), the authoritative game record
// (ser_game) with the copy taken at every hand start, the sixteen client
// slots through which the seats are asked and answer, and the inbound and
// outbound packet queues of the referee side.
//
// Owns the two global pointers g_ser_mng and g_ser_game (both null outside a
// match) and the referee's heap blocks: the object, the outbound build buffer,
// the two holder arrays and the queued packet copies.
//
// ser_game travels whole in the full-state packets and is copied whole for
// rollback, so its layout is part of the wire format: word numbers below count
// 32-bit words from its start, and the registered slots are held as slot
// indexes, never pointers.
#pragma once

#include <cstdint>

#include "mahjong/ru3_sys.h"
#include "match/pkt_block.h"
#include "match/team_rec.h"
#include "platform/records.h"

constexpr int SER_SLOT_MAX = 16;
constexpr int SER_QUEUE_MAX = 256;
constexpr int SER_SLOT_NONE = -1;          // a free entry of the registered-slot list
constexpr uint32_t SER_SEQ_START = 10000;  // first referee sequence number
constexpr uint32_t SER_OUT_BUF_SIZE = 2112656;
constexpr int SER_STATUS_RESET = 4;
constexpr int SER_QUICK_MAX = 8;           // connection-check acknowledgements held outside the queue
constexpr uint32_t SER_QUICK_SIZE = 84;    // their size (a short packet)

// Referee states (mst) that the set-up and the step name.
enum ser_state : int32_t {
    MST_HANDSHAKE = 10,
    MST_SEATED = 15,
    MST_HAND_START = 26,
    MST_DEAL_SELECT = 35,
    MST_DEAL_WAIT = 37,
    MST_DEAL_GO = 38,
    MST_ROUND_SHOW = 44,
    MST_HAND_PREP = 46,
    MST_ROLLBACK = 416,
    MST_END = 428,
};

// Slot requests.
enum ser_slot_req : int32_t {
    SLOT_REQ_NONE = -1,
    SLOT_REQ_DRAW = 28,  // a presentation is outstanding
    SLOT_REQ_ACT = 31,   // a decision is outstanding
};

constexpr int32_t SER_RESET_REQ = 10;  // ser_game word 1: restart the connection phases

// The authoritative game record, 1,063,916 bytes.
struct ser_game {
    int32_t mst;            // word 0: referee state
    int32_t reset_req;      // word 1: 10 restarts every slot's connection phases
    int32_t all_slots;      // word 2: 0 asks and awaits the first registered slot only
    int32_t skill_phase;    // word 3: stage of the hand that skill timing reads
    int32_t mst_jump;       // word 4: a state certain states take instead (416 rolls back)
    int32_t layout;         // word 5: 1 two seats, 2 four seats
    int32_t team_cnt;       // word 6: 2 or 4
    int32_t counter_pending;  // word 7: counter-pending word of the skill exchange
    int32_t rsv_8[3];       // words 8..10
    int32_t reg_cnt;        // word 11: registered client slots (at most 4)
    waza_act_rec req;       // words 12..169: the pending skill of the match
    int32_t slot_idx[TEAM_MAX];  // words 170..173: registered slots by team number, or -1
    mjbtlteam team[TEAM_MAX];    // word 174 + 66,099 i
    ru3_sys sys;            // the server table state
    int32_t deal_cur;       // deal-skill cursor
    int32_t deal_cnt;       // deal-skill team count
    int32_t deal_team[TEAM_MAX];  // team numbers in deal-skill order
    int32_t tumo2_flag;     // 1 inside the second-draw step, 2 when a call window sends play back
    int32_t redraw;         // nonzero: every further draw of the hand is a random replacement
    int32_t guard_word;     // cleared by the post-skill checks
};
TAV_RECORD(ser_game, 1063916);
TAV_OFFSET(ser_game, mst, 0);
TAV_OFFSET(ser_game, reset_req, 4);
TAV_OFFSET(ser_game, all_slots, 8);
TAV_OFFSET(ser_game, skill_phase, 12);
TAV_OFFSET(ser_game, mst_jump, 16);
TAV_OFFSET(ser_game, layout, 20);
TAV_OFFSET(ser_game, team_cnt, 24);
TAV_OFFSET(ser_game, reg_cnt, 44);
TAV_OFFSET(ser_game, req, 12 * 4);
TAV_OFFSET(ser_game, slot_idx, 170 * 4);
TAV_OFFSET(ser_game, team, 174 * 4);
static_assert(offsetof(ser_game, team) + 3 * sizeof(mjbtlteam) == (174 + 66099 * 3) * 4,
              "team i at word 174 + 66,099 i");
TAV_OFFSET(ser_game, sys, 1058280);
TAV_OFFSET(ser_game, deal_cur, 1063880);
TAV_OFFSET(ser_game, deal_team, 1063888);
TAV_OFFSET(ser_game, tumo2_flag, 1063904);
TAV_OFFSET(ser_game, guard_word, 1063912);

// The 32-byte identity of an endpoint: it opens bytes 16 to 47 of every
// packet header, where the version, sequence and kind fields are written over.
struct pkt_ident {
    uint32_t seat;        // sender index: the seat the packet concerns
    uint8_t addr[8];      // 192, 168, 0, seat + 1, then four zero bytes
    uint32_t version;     // 2 in a header
    uint32_t ep_seq;      // endpoint sequence
    uint32_t ser_seq;     // referee sequence
    uint32_t slot_id;     // word 6: the referee client slot's id
    uint8_t kind;
    uint8_t pad[3];
};
TAV_RECORD(pkt_ident, 32);
TAV_OFFSET(pkt_ident, addr, 4);
TAV_OFFSET(pkt_ident, version, 12);
TAV_OFFSET(pkt_ident, slot_id, 24);
TAV_OFFSET(pkt_ident, kind, 28);

// One client slot of the referee.
struct ser_slot {
    int32_t in_use;
    int32_t index;       // 0..15
    int32_t phase;       // phase to announce: 2, 5, 10, 13, 15, 25, 33
    int32_t phase_ack;   // last phase the client confirmed
    int32_t draw_ack;    // the mst whose presentation the client finished
    int32_t act_ans;     // the client's answer to the last act request
    uint32_t slot_id;    // fixed per index (ser_slot_ids)
    int32_t registered;  // 1 once a team was registered through this slot
    int32_t team_no;     // that team's index in ser_game
    int32_t req;         // ser_slot_req
    uint8_t team_mark[TEAM_MAX];  // team numbers this slot registered
    int32_t rsv;
    pkt_ident ident;     // copied from the join packet, slot id in word 6
};
TAV_RECORD(ser_slot, 80);

// The fixed slot id of each slot index.
extern const uint32_t ser_slot_ids[SER_SLOT_MAX];

// A queue holder.
struct tpkt_hold {
    uint32_t used;
    uint32_t size;
    uint8_t* pkt;     // the copy: `store`, or a block ("tpkt" inbound, "tpkt2" outbound)
    uint32_t state;   // 0 new, 1 sent at least once, 10 and above finished
    uint32_t frames;  // frames since the last send
    uint32_t done;
    uint32_t key;     // where the queue's tpkt_keys count it (TPKT_KEY_*, or above: 2 + its count's index)
    pkt_store store;  // a short packet's bytes (after the fields: a clear leaves them)
};

constexpr uint32_t TPKT_KEY_NONE = 0;       // not counted (free, or shorter than a header)
constexpr uint32_t TPKT_KEY_UNWRITTEN = 1;  // taken to be written later (tpkt2_take)
constexpr int TPKT_KEY_SLOTS = SER_SLOT_MAX + 1;  // the slots' ids, then every other id
constexpr int TPKT_KEY_CMDS = 64;                 // commands 0..62, then every other

// The holders in use of a queue, counted by their packets' slot id and
// command: the count of a slot's id and a command below 63 is exact, the
// others count several ids or commands together. A count of 0 says no
// holder carries that slot id with that command, so a search for them ends
// at once, and an exact count says how many the search will find. While a
// holder taken to be written later is in use, its bytes are unknown, and
// every search walks the holders.
struct tpkt_keys {
    uint16_t by_slot[TPKT_KEY_SLOTS][TPKT_KEY_CMDS];
    uint16_t by_cmd[TPKT_KEY_CMDS];
    int32_t unwritten;
    int32_t live;  // every holder in use, counted or not
};

// The referee object of one match.
struct ser_mng {
    int32_t status;          // 4 after creation and after a connection reset
    ser_game* game;          // the record that follows
    ser_game rec;
    ser_game rollback;       // copied at every hand start
    uint32_t next_seq;       // sequence of the next referee packet
    int32_t layout;          // copy of ser_game's layout value
    int32_t seats_expected;  // answers that complete a wait; bounds the handshake counts
    int32_t rsv[4];
    int32_t joined;          // client slots handed out so far
    int32_t slot_cap;        // 16
    int32_t rollback_req;    // 1: restore the hand start at the next state 26
    // The counter skill that asked for the rollback (team id, skill id): it
    // stays spent in the hand played again.
    uint32_t rollback_team;
    int32_t rollback_waza;
    ser_slot slot[SER_SLOT_MAX];
    int32_t in_cap, in_cnt, out_cap, out_cnt;
    tpkt_hold* in_hold;      // SER_QUEUE_MAX holders each
    tpkt_hold* out_hold;
    tpkt_hold* in_list[SER_QUEUE_MAX];  // active lists in arrival order, with gaps
    tpkt_hold* out_list[SER_QUEUE_MAX];
    uint8_t* out_buf;        // every referee packet is built here before it is queued
    uint32_t out_buf_size;
    // One past the highest holder used since creation: no holder at or
    // above it is in use, so the scans of the queues stop there.
    int32_t in_top, out_top;
    // The seats' acknowledgements of connection checks that arrived while
    // the inbound queue was empty, in arrival order, not yet given holders
    // (tpkt_add). Every step brings a few; the next inbound operation
    // either queues them as tpkt_add would have (ser_in_settle) or, in
    // ser_pkt_in, takes them as it would have taken them from the queue.
    int32_t in_quick_cnt;
    alignas(pkt_ident) uint8_t in_quick[SER_QUICK_MAX][SER_QUICK_SIZE];
    // Counts of the holders in use by slot id and command, kept with every
    // holder taken and freed (ser_queue_keys_agree re-derives them).
    tpkt_keys in_keys, out_keys;
};

extern ser_mng* g_ser_mng;
extern ser_game* g_ser_game;

// Creates the referee (allocation failures end the program with fatal_error).
void ser_mng_init();
// Releases the referee and every queued packet; clears both pointers.
void ser_mng_free();
// The rollback copy replaces the whole game record.
void ser_rollback();
// The game record copied as the rollback copy (at every hand start).
void ser_rollback_take();
// A team record of the game record cleared for a registration; where a
// write watch keeps pages closed, they keep their bytes until the record is
// stored or settled.
void ser_team_clear(int t);
// The registered team's bytes into team record t.
void ser_team_store(int t, const mjbtlteam* team);
// Zeroes what ser_mng_init and ser_team_clear left in place in the team
// records that were not stored since; the referee does so once the
// handshake is over, before anything reads them.
void ser_team_settle();

// Inbound queue: copies a packet into a free holder; false when it was
// dropped (queue full, or no memory for the copy), with a log line.
bool tpkt_add(const void* pkt, uint32_t size);
// Queues the held connection-check acknowledgements (in_quick) as tpkt_add
// would have queued them on arrival; every inbound operation but ser_pkt_in's
// own taking of them calls it first.
void ser_in_settle();
// Holds connection-check acknowledgements outside the queue (on, the
// default) or queues every packet on arrival (off; the tests compare the two).
void ser_in_hold_enable(bool on);
void tpkt_free(tpkt_hold* h);
// Outbound queue: the same on the outbound arrays.
// (tpkt2_pending, in ser_pkt.h, searches it too.)
bool tpkt2_add(const void* pkt, uint32_t size);
// An outbound holder with a block of `size` bytes that the caller fills at
// once (a large packet built where it is queued, not copied there); null,
// with nothing taken and nothing logged, where tpkt2_add would drop it.
uint8_t* tpkt2_take(uint32_t size);
void tpkt2_done(tpkt_hold* h);
// Frees every inbound (outbound) holder whose packet carries the command and,
// when an identity is given, the same slot id.
void tpkt_drop_cmd(const pkt_ident* ident, uint32_t cmd);
void tpkt2_drop_cmd(const pkt_ident* ident, uint32_t cmd);
void tpkt_drop_all_cmd(const pkt_ident* ident, uint32_t cmd);
// True when both queues' counts by slot id and command (in_keys, out_keys)
// and each holder's `key` say what the holders in use hold, and each holder
// in use, and no other, has one entry in its queue's list below the count.
bool ser_queue_keys_agree();

// Request := -1 on every registered slot.
void slot_req_reset();
// Draw acknowledgement and act answer := 0 on every registered slot.
void slot_ans_reset();
// The three clears on the first registered slot only.
void slot_top_reset();

// The registered slot of a team number (0..3), or null when none is.
ser_slot* ser_reg_slot(int team_no);
