// The seats' local endpoints (one per seat, in seat order), the client-side
// state updates the channels apply, the presentation master's entry points
// and the answers that go back to the referee's client slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "match/mj_pkt.h"

constexpr int MJGAMEPKT_MAX = 4;

struct mjgamechr;

struct mjgamepkt {
    mjbtlteam* team;    // one of the four static team records
    mj_pkt* ch;
    mjgamechr* chr;     // null until the first full state arrives
};

extern mjgamepkt* g_mjgamepkt[MJGAMEPKT_MAX];
extern int g_mjgamepkt_cnt;

// The presentation master: mode 1 present a state, 2 let the seats answer.
struct kari_mastert {
    int32_t mode;
    int32_t rsv;
    int32_t draw_state;  // the state to present
    int32_t act_state;   // the state last handed for answering
};
extern kari_mastert* g_kari_mas;

mjgamepkt* mjgamepkt_new(int seat, mjbtlteam* team);
void mjgamepkt_free_all();

// Results of a delivery.
enum mjgamepkt_recv_result : int {
    MJGAMEPKT_TAKEN = 0,
    MJGAMEPKT_BUSY = 1,          // the receive slot is busy: left to the resend
    MJGAMEPKT_NO_ENDPOINT = -1,  // no endpoint has that address
};
// Delivers a copy of the packet into the addressed endpoint's receive slot.
// With `block_tag`, the packet is a block from pkt_block_alloc taken under
// that tag, which nothing writes while it is queued: a large one is then
// shared with the slot instead of copied (pkt_block_share).
int mjgamepkt_recv(const uint8_t* pkt, uint32_t size, const char* block_tag = nullptr);

// A table actor made from an identity block and a team record, with its own
// copy of the team (or the referee's record, see mjgamechr_team_share) and
// its seat in the client table state.
mjgamechr* mjgamechr_new(const pkt_ident* ident, const mjbtlteam* team);
// With sharing on (the default), an actor whose team the referee of this
// process holds reads and writes the referee's record where it stands
// instead of a copy in its block, and the copies between the two
// (ser_to_chr_sync, chr_to_ser_sync, the full-state packets) have nothing
// to move. Taken when the actor is made.
void mjgamechr_team_share(bool on);
// True when the actor reads the referee's record where it stands.
bool mjgamechr_team_is_referees(const mjgamechr* chr);
// True when the actors of the slot exist and every one reads the referee's
// record where it stands: a hand-start snapshot's team copy for that slot is
// then read for its request word only. The actors stay until the match's
// teardown, so the answer holds for the packets built meanwhile.
bool mjgamechr_team_copy_unread(uint32_t slot_id);
// True when an actor made now for a team of this slot would read the
// referee's record where it stands (sharing is on and the referee holds a
// team of the slot): the set-up's full state is then read for the team's
// slot id and request word only. A team keeps its slot id from its
// registration on, so the answer holds until the packet is read.
bool mjgamechr_team_will_share(uint32_t slot_id);
// Frees every actor and its team copy; the actor count := 0.
void mjgamechr_free_all();
// The block a seat's team record is made in, and where in the block the
// record lies: there the skill and effect words of all eight members fall
// in whole watched pages (match/rec_watch.h), so that the charge popups'
// every-frame pass asks the watch once a team.
size_t mjgamechr_team_block_size();
mjbtlteam* mjgamechr_team_in_block(void* block);
// The table screen's set-up, once the actors exist.
void mj_table_init();

// Client-side updates applied by the channel.
void mj_chr_state_set(const uint8_t* pkt, uint32_t size);
void mj_chr_snap_set(const uint8_t* pkt, uint32_t size);
void mj_chr_draw_req_set(const uint8_t* pkt, uint32_t size);
void mj_chr_act_req_set(const uint8_t* pkt, uint32_t size);

void kari_mas_draw_set(int32_t state);
void kari_mas_act_set(int32_t state);
// The answer of the team's seat into its referee client slot; then chr_to_ser_sync.
void act_sta_end(const mjbtlteam* team, int32_t answer);
// The same for the actor's team, answering the state it was asked.
void act_sta_end(const mjgamechr* a, int32_t answer);
// The local display finished presenting the state.
void draw_sta_end(int32_t state);
inline void draw_ack(int32_t state) { draw_sta_end(state); }
void ser_team_haipai_wait(const mjbtlteam* team);
void ser_team_haipai_go(const mjbtlteam* team);

// The draw dispatcher's memory: the state being presented and the state
// whose presentation it finished.
extern int32_t g_draw_cur;
extern int32_t g_draw_done;
