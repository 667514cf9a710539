// The referee object: creation and release, the hand-start rollback copy,
// the two packet queues and the slot clears (see ser_mng.h).
#include "match/ser_mng.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "app/boot_services.h"
#include "app/mem_tag.h"
#include "match/pkt_block.h"
#include "match/rec_watch.h"
#include "match/ser_pkt.h"
#include "match/ten_ledger.h"
#include "platform/log.h"

ser_mng* g_ser_mng = nullptr;
ser_game* g_ser_game = nullptr;

namespace {

// Team records of the game record whose closed watched pages still hold a
// past match's bytes where zeros belong (a bit per team number).
uint32_t g_team_kept = 0;
// The watch number each team record had when the rollback copy last took it.
uint32_t g_rollback_seen[TEAM_MAX];

}  // namespace

constexpr uint32_t ser_slot_ids[SER_SLOT_MAX] = {
    71, 72, 73, 74, 75, 76, 77, 78, 289, 833, 1377, 1633, 529, 1073, 1617, 2161,
};

namespace {

tpkt_hold* holders_alloc(const char* what)
{
    auto* h = static_cast<tpkt_hold*>(
        mem_tag_alloc_zero(sizeof(tpkt_hold) * SER_QUEUE_MAX, "-----"));
    if (!h)
        fatal_error(what);
    return h;
}

// The first eight slot ids follow each other.
constexpr uint32_t IDS_RUN = 8;
constexpr bool ids_run()
{
    for (uint32_t i = 0; i < IDS_RUN; ++i)
        if (ser_slot_ids[i] != ser_slot_ids[0] + i)
            return false;
    return true;
}
static_assert(ids_run());

// The index of the slot whose id this is, or SER_SLOT_MAX for any other id.
uint32_t key_slot(uint32_t slot_id)
{
    if (slot_id - ser_slot_ids[0] < IDS_RUN)
        return slot_id - ser_slot_ids[0];
    for (uint32_t i = IDS_RUN; i < SER_SLOT_MAX; ++i)
        if (ser_slot_ids[i] == slot_id)
            return i;
    return SER_SLOT_MAX;
}

uint32_t key_cmd(uint32_t cmd) { return cmd < TPKT_KEY_CMDS - 1 ? cmd : TPKT_KEY_CMDS - 1; }

// Where a holder of the packet would be counted: 2 + its count's index, or
// TPKT_KEY_NONE for a packet shorter than a header (no search matches it).
uint32_t key_of(const uint8_t* pkt, uint32_t size)
{
    if (size < sizeof(pkt_head))
        return TPKT_KEY_NONE;
    const auto* head = reinterpret_cast<const pkt_head*>(pkt);
    return 2 + key_slot(head->id.slot_id) * TPKT_KEY_CMDS + key_cmd(head->cmd);
}

void key_count(tpkt_keys& keys, tpkt_hold* h, uint32_t key, int by)
{
    h->key = by > 0 ? key : TPKT_KEY_NONE;
    keys.live += by;
    if (key == TPKT_KEY_UNWRITTEN) {
        keys.unwritten += by;
    } else if (key != TPKT_KEY_NONE) {
        const uint32_t s = (key - 2) / TPKT_KEY_CMDS, c = (key - 2) % TPKT_KEY_CMDS;
        keys.by_slot[s][c] = static_cast<uint16_t>(keys.by_slot[s][c] + by);
        keys.by_cmd[c] = static_cast<uint16_t>(keys.by_cmd[c] + by);
    }
}

// At most how many holders in use carry the command (and the identity's
// slot id, when one is given); SER_QUEUE_MAX when the counts cannot say.
// `exact` tells whether exactly that many do.
int key_bound(const tpkt_keys& keys, const pkt_ident* ident, uint32_t cmd, bool* exact = nullptr)
{
    if (exact)
        *exact = false;
    if (keys.unwritten > 0)
        return SER_QUEUE_MAX;
    const uint32_t c = key_cmd(cmd);
    const uint32_t s = ident ? key_slot(ident->slot_id) : 0;
    if (exact)
        *exact = cmd < TPKT_KEY_CMDS - 1 && s < SER_SLOT_MAX;
    return ident ? keys.by_slot[s][c] : keys.by_cmd[c];
}

// Takes a holder of the given arrays with room for `size` bytes, and copies
// the packet there; without a packet the caller fills the room at once (it
// is counted as written later). Null when the queue is full or out of
// memory: then nothing is taken, and the message says why unless quiet.
tpkt_hold* queue_take(tpkt_hold* hold, tpkt_hold** list, int32_t& cnt, int32_t& top, int32_t cap, tpkt_keys& keys,
                      const void* pkt, uint32_t size, const char* tag, bool quiet)
{
    if (!hold || cnt >= cap) {
        if (!quiet)
            LogTxtPrintf("%s: queue full, packet of %u bytes dropped\n", tag, size);
        return nullptr;
    }
    tpkt_hold* h = nullptr;
    for (int i = 0; i < SER_QUEUE_MAX; ++i)
        if (!hold[i].used) {
            h = &hold[i];
            break;
        }
    if (!h) {
        if (!quiet)
            LogTxtPrintf("%s: queue full, packet of %u bytes dropped\n", tag, size);
        return nullptr;
    }
    uint8_t* copy = pkt_store_take(h->store, size, tag);
    if (!copy) {
        if (!quiet)
            LogTxtPrintf("%s: no memory for a packet of %u bytes, dropped\n", tag, size);
        return nullptr;
    }
    int slot = cnt;
    for (int i = 0; i < cnt; ++i)
        if (!list[i]) {
            slot = i;
            break;
        }
    list[slot] = h;
    if (slot == cnt)
        ++cnt;
    h->used = 1;
    if (h - hold >= top)
        top = static_cast<int32_t>(h - hold) + 1;
    h->size = size;
    h->pkt = copy;
    h->state = 0;
    h->frames = 0;
    h->done = 0;
    if (pkt)
        pkt_copy(copy, pkt, size);
    key_count(keys, h, pkt ? key_of(copy, size) : TPKT_KEY_UNWRITTEN, 1);
    return h;
}

// Clears the entry of a holder just freed; the count drops to 0 when no
// entry remains. The entries below the count are the holders in use (an
// outbound holder stays in use while it holds an unfinished packet copy),
// so `live`, the holders still in use, says whether any remains.
void list_remove(tpkt_hold** list, int32_t& cnt, const tpkt_hold* h, int32_t live)
{
    for (int i = 0; i < cnt; ++i)
        if (list[i] == h) {
            list[i] = nullptr;
            break;
        }
    if (live == 0)
        cnt = 0;
}

bool head_matches(const uint8_t* pkt, const pkt_ident* ident, uint32_t cmd)
{
    const auto* head = reinterpret_cast<const pkt_head*>(pkt);
    if (head->cmd != cmd)
        return false;
    return !ident || head->id.slot_id == ident->slot_id;
}

bool holder_matches(const tpkt_hold* h, const pkt_ident* ident, uint32_t cmd)
{
    if (!h->used || !h->pkt || h->size < sizeof(pkt_head))
        return false;
    return head_matches(h->pkt, ident, cmd);
}

}  // namespace

void ser_mng_init()
{
    auto* m = static_cast<ser_mng*>(pkt_block_alloc(sizeof(ser_mng), "ser_mng"));
    if (!m)
        fatal_error("ser_mng: no memory for the referee");
    // A block kept from the last match brings its team records still
    // watched (parked by ser_mng_free): their closed pages keep their bytes
    // instead of being opened by the fill, until registration or
    // ser_team_settle gives them theirs.
    // The rollback copy is not filled: the first hand start (state 26)
    // takes it whole (g_rollback_seen cleared below), and only a rollback
    // asked for during a hand reads it.
    g_team_kept = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(m);
    const size_t rb_lo = offsetof(ser_mng, rollback), rb_hi = rb_lo + sizeof m->rollback;
    const bool kept = rec_watch_zero_open(bytes, rb_lo);
    rec_watch_zero_open(bytes + rb_hi, sizeof *m - rb_hi);
    if (kept)
        for (int t = 0; t < TEAM_MAX; ++t)
            if (rec_watch_has(&m->rec.team[t]))
                g_team_kept |= 1u << t;
    g_ser_mng = m;
    // Not filled: every packet built here writes each byte it queues first
    // (ser_pkt_head clears the size it is given; the full state clears its
    // head and the tail after its teams and copies the teams), as packets
    // built in their outbound holders do.
    m->out_buf = static_cast<uint8_t*>(pkt_block_alloc(SER_OUT_BUF_SIZE, "msrt"));
    if (!m->out_buf)
        fatal_error("ser_mng: no memory for the packet buffer");
    m->out_buf_size = SER_OUT_BUF_SIZE;
    m->game = &m->rec;
    m->joined = 0;
    m->next_seq = SER_SEQ_START;
    std::memset(g_rollback_seen, 0, sizeof g_rollback_seen);
    g_ser_game = m->game;
    m->status = SER_STATUS_RESET;
    m->seats_expected = 0;
    m->slot_cap = SER_SLOT_MAX;
    for (int i = 0; i < SER_SLOT_MAX; ++i) {
        m->slot[i].index = i;
        m->slot[i].in_use = 0;
        m->slot[i].slot_id = ser_slot_ids[i];
    }
    for (int32_t& s : m->rec.slot_idx)
        s = SER_SLOT_NONE;
    m->in_cap = SER_QUEUE_MAX;
    m->in_hold = holders_alloc("ser_mng: no memory for the inbound queue");
    m->out_cap = SER_QUEUE_MAX;
    m->out_hold = holders_alloc("ser_mng: no memory for the outbound queue");
    m->in_cnt = 0;
    m->in_keys = tpkt_keys{};
    m->out_keys = tpkt_keys{};
    ten_ledger_reset();
}

void ser_mng_free()
{
    ser_mng* m = g_ser_mng;
    if (!m)
        return;
    m->in_quick_cnt = 0;  // held in the object: nothing to free
    // The watch stays with a block the cache keeps for the next match, so
    // that its team records need no new protection (pkt_block_free removes
    // it if it frees the block after all).
    for (const mjbtlteam& team : m->rec.team) {
        if (pkt_block_keeping())
            rec_watch_park(&team);
        else
            rec_watch_remove(&team);
    }
    g_team_kept = 0;
    pkt_block_free(m->out_buf, m->out_buf_size, "msrt");
    for (tpkt_hold* arr : {m->in_hold, m->out_hold}) {
        if (!arr)
            continue;
        const char* tag = arr == m->in_hold ? "tpkt" : "tpkt2";
        for (int i = 0; i < SER_QUEUE_MAX; ++i)
            pkt_store_give(arr[i].store, arr[i].pkt, arr[i].size, tag);
        mem_tag_free(arr);
    }
    pkt_block_free(m, sizeof(ser_mng), "ser_mng");
    pkt_block_match_end();
    g_ser_mng = nullptr;
    g_ser_game = nullptr;
}

void ser_rollback()
{
    if (g_ser_mng) {
        std::memcpy(g_ser_mng->game, &g_ser_mng->rollback, sizeof(ser_game));
        ten_ledger_rollback();
    }
}

namespace {

static_assert(SER_QUICK_SIZE == PKT_SHORT_SIZE);

bool g_in_hold = true;

// A seat's acknowledgement of a connection check: the only packet every
// step brings, and the only one held outside the queue.
bool cchk_ack(const void* pkt, uint32_t size)
{
    if (size != SER_QUICK_SIZE)
        return false;
    const auto* h = static_cast<const pkt_head*>(pkt);
    return h->id.kind == PKT_KIND_EP_ACK && h->cmd == CMD_CCHK;
}

bool in_queue_add(ser_mng* m, const void* pkt, uint32_t size)
{
    return queue_take(m->in_hold, m->in_list, m->in_cnt, m->in_top, m->in_cap, m->in_keys, pkt, size, "tpkt",
                      false) != nullptr;
}

}  // namespace

void ser_rollback_take()
{
    ser_mng* m = g_ser_mng;
    if (!m)
        return;
    ser_game& r = m->rollback;
    const ser_game& g = *m->game;
    // A team's pages unwritten since the last copy are in it already.
    static_assert(offsetof(ser_game, sys) == offsetof(ser_game, team) + sizeof(mjbtlteam) * TEAM_MAX);
    std::memcpy(&r, &g, offsetof(ser_game, team));
    for (int t = 0; t < TEAM_MAX; ++t)
        rec_watch_copy_out(&r.team[t], &g.team[t], sizeof(mjbtlteam), g_rollback_seen[t]);
    std::memcpy(&r.sys, &g.sys, sizeof(ser_game) - offsetof(ser_game, sys));
}

void ser_team_clear(int t)
{
    if (g_ser_game && t >= 0 && t < TEAM_MAX && rec_watch_zero_open(&g_ser_game->team[t], sizeof(mjbtlteam)))
        g_team_kept |= 1u << t;
}

void ser_team_store(int t, const mjbtlteam* team)
{
    if (!g_ser_game || t < 0 || t >= TEAM_MAX)
        return;
    rec_watch_copy(&g_ser_game->team[t], team, sizeof(mjbtlteam));
    g_team_kept &= ~(1u << t);
}

void ser_team_settle()
{
    if (!g_team_kept)  // every pass asks; almost always nothing is kept
        return;
    for (int t = 0; g_ser_game && t < TEAM_MAX; ++t)
        if (g_team_kept & 1u << t)
            rec_watch_zero(&g_ser_game->team[t], sizeof(mjbtlteam));
    g_team_kept = 0;
}

bool tpkt_add(const void* pkt, uint32_t size)
{
    ser_mng* m = g_ser_mng;
    if (!m || !pkt)
        return false;
    // Held while the queue is empty: the queue then has a free holder and a
    // free list place for it, and the holders it would take are the lowest.
    if (g_in_hold && m->in_cnt == 0 && m->in_hold && m->in_quick_cnt < SER_QUICK_MAX && cchk_ack(pkt, size)) {
        std::memcpy(m->in_quick[m->in_quick_cnt++], pkt, SER_QUICK_SIZE);
        return true;
    }
    ser_in_settle();
    return in_queue_add(m, pkt, size);
}

void ser_in_hold_enable(bool on)
{
    ser_in_settle();
    g_in_hold = on;
}

void ser_in_settle()
{
    ser_mng* m = g_ser_mng;
    if (!m || m->in_quick_cnt == 0)
        return;
    const int n = m->in_quick_cnt;
    m->in_quick_cnt = 0;
    for (int i = 0; i < n; ++i)
        in_queue_add(m, m->in_quick[i], SER_QUICK_SIZE);
}

void tpkt_free(tpkt_hold* h)
{
    ser_mng* m = g_ser_mng;
    if (!m || !h)
        return;
    ser_in_settle();
    pkt_store_give(h->store, h->pkt, h->size, "tpkt");
    if (h->used)
        key_count(m->in_keys, h, h->key, -1);
    std::memset(h, 0, offsetof(tpkt_hold, store));
    list_remove(m->in_list, m->in_cnt, h, m->in_keys.live);
}

bool tpkt2_add(const void* pkt, uint32_t size)
{
    ser_mng* m = g_ser_mng;
    if (!m || !pkt)
        return false;
    return queue_take(m->out_hold, m->out_list, m->out_cnt, m->out_top, m->out_cap, m->out_keys, pkt, size, "tpkt2",
                      false) != nullptr;
}

uint8_t* tpkt2_take(uint32_t size)
{
    ser_mng* m = g_ser_mng;
    if (!m)
        return nullptr;
    tpkt_hold* h = queue_take(m->out_hold, m->out_list, m->out_cnt, m->out_top, m->out_cap, m->out_keys, nullptr, size,
                              "tpkt2", true);
    return h ? h->pkt : nullptr;
}

void tpkt2_done(tpkt_hold* h)
{
    ser_mng* m = g_ser_mng;
    if (!m || !h)
        return;
    pkt_store_give(h->store, h->pkt, h->size, "tpkt2");
    if (h->used)
        key_count(m->out_keys, h, h->key, -1);
    h->pkt = nullptr;
    h->used = 0;  // the holder is free for the next packet
    h->done = 1;
    list_remove(m->out_list, m->out_cnt, h, m->out_keys.live);
}

void tpkt_drop_cmd(const pkt_ident* ident, uint32_t cmd)
{
    ser_mng* m = g_ser_mng;
    if (!m || !m->in_hold)
        return;
    // A held acknowledgement that would be dropped is queued first, with
    // those before and after it, so that the gaps left are the queue's own.
    for (int i = 0; i < m->in_quick_cnt; ++i)
        if (head_matches(m->in_quick[i], ident, cmd)) {
            ser_in_settle();
            break;
        }
    if (key_bound(m->in_keys, ident, cmd) == 0)
        return;
    for (int i = 0; i < m->in_top; ++i)
        if (holder_matches(&m->in_hold[i], ident, cmd))
            tpkt_free(&m->in_hold[i]);
}

void tpkt2_drop_cmd(const pkt_ident* ident, uint32_t cmd)
{
    ser_mng* m = g_ser_mng;
    if (!m || !m->out_hold)
        return;
    // Finishing a holder takes none, so the search ends with the last
    // holder the counts allow.
    int left = key_bound(m->out_keys, ident, cmd);
    for (int i = 0; left > 0 && i < m->out_top; ++i)
        if (holder_matches(&m->out_hold[i], ident, cmd)) {
            tpkt2_done(&m->out_hold[i]);
            --left;
        }
}

bool tpkt2_pending(const pkt_ident* ident, uint32_t cmd)
{
    ser_mng* m = g_ser_mng;
    if (!m || !m->out_hold)
        return false;
    // (an outbound holder is finished, `done`, exactly when it is freed)
    bool exact = false;
    const int bound = key_bound(m->out_keys, ident, cmd, &exact);
    if (bound == 0 || exact)
        return bound > 0;
    for (int i = 0; i < m->out_top; ++i)
        if (holder_matches(&m->out_hold[i], ident, cmd))
            return true;
    return false;
}

bool ser_queue_keys_agree()
{
    const ser_mng* m = g_ser_mng;
    if (!m)
        return true;
    const struct {
        const tpkt_hold* hold;
        tpkt_hold* const* list;
        int32_t cnt;
        const tpkt_keys& keys;
    } queues[] = {{m->in_hold, m->in_list, m->in_cnt, m->in_keys}, {m->out_hold, m->out_list, m->out_cnt, m->out_keys}};
    for (const auto& q : queues) {
        if (!q.hold)
            continue;
        tpkt_keys want{};
        for (int i = 0; i < SER_QUEUE_MAX; ++i) {
            const tpkt_hold& h = q.hold[i];
            // a holder in use has one list entry below the count, a free one none
            const int entries = static_cast<int>(std::count(q.list, q.list + q.cnt, &h));
            if (entries != (h.used ? 1 : 0))
                return false;
            if (!h.used) {
                if (h.key != TPKT_KEY_NONE)
                    return false;
                continue;
            }
            if (h.key != TPKT_KEY_UNWRITTEN && h.key != key_of(h.pkt, h.size))
                return false;
            tpkt_hold copy = h;
            key_count(want, &copy, h.key, 1);
        }
        if (std::memcmp(&want, &q.keys, sizeof want) != 0)
            return false;
    }
    return true;
}

void tpkt_drop_all_cmd(const pkt_ident* ident, uint32_t cmd)
{
    tpkt2_drop_cmd(ident, cmd);
    tpkt_drop_cmd(ident, cmd);
}

ser_slot* ser_reg_slot(int team_no)
{
    ser_mng* m = g_ser_mng;
    if (!m || team_no < 0 || team_no >= TEAM_MAX)
        return nullptr;
    int idx = m->game->slot_idx[team_no];
    if (idx < 0 || idx >= SER_SLOT_MAX)
        return nullptr;
    ser_slot* s = &m->slot[idx];
    return s->in_use && s->registered ? s : nullptr;
}

void slot_req_reset()
{
    for (int t = 0; t < TEAM_MAX; ++t)
        if (ser_slot* s = ser_reg_slot(t))
            s->req = SLOT_REQ_NONE;
}

void slot_ans_reset()
{
    for (int t = 0; t < TEAM_MAX; ++t)
        if (ser_slot* s = ser_reg_slot(t)) {
            s->draw_ack = 0;
            s->act_ans = 0;
        }
}

void slot_top_reset()
{
    if (ser_slot* s = ser_reg_slot(0)) {
        s->req = SLOT_REQ_NONE;
        s->draw_ack = 0;
        s->act_ans = 0;
    }
}
