// The referee object: creation and release, the hand-start rollback copy,
// the two packet queues and the slot clears (see ser_mng.h).
#include "match/ser_mng.h"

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

const uint32_t ser_slot_ids[SER_SLOT_MAX] = {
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

// Takes a holder of the given arrays with a block of `size` bytes, which the
// caller fills at once; null when the queue is full or out of memory (then
// nothing is taken, and the message says why when `tag` is given).
uint8_t* queue_take(tpkt_hold* hold, tpkt_hold** list, int32_t& cnt, int32_t& top, int32_t cap, uint32_t size,
                    const char* tag, bool quiet)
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
    auto* copy = static_cast<uint8_t*>(pkt_block_alloc(size ? size : 1, tag));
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
    return copy;
}

// Queues a copy of the packet in the given arrays; false when dropped.
bool queue_add(tpkt_hold* hold, tpkt_hold** list, int32_t& cnt, int32_t& top, int32_t cap, const void* pkt,
               uint32_t size, const char* tag)
{
    uint8_t* copy = queue_take(hold, list, cnt, top, cap, size, tag, false);
    if (copy)
        std::memcpy(copy, pkt, size);
    return copy != nullptr;
}

// Clears the holder's entry; the count drops to 0 when no entry remains (an
// outbound entry remains while it holds an unfinished packet copy).
void list_remove(tpkt_hold** list, int32_t& cnt, const tpkt_hold* h, bool outbound)
{
    bool left = false;
    for (int i = 0; i < cnt; ++i) {
        if (list[i] == h)
            list[i] = nullptr;
        else if (list[i] && (!outbound || (list[i]->pkt && !list[i]->done)))
            left = true;
    }
    if (!left)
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
    g_team_kept = 0;
    if (rec_watch_zero_open(m, sizeof *m))
        for (int t = 0; t < TEAM_MAX; ++t)
            if (rec_watch_has(&m->rec.team[t]))
                g_team_kept |= 1u << t;
    g_ser_mng = m;
    m->out_buf = static_cast<uint8_t*>(pkt_block_alloc_zero(SER_OUT_BUF_SIZE, "msrt"));
    if (!m->out_buf)
        fatal_error("ser_mng: no memory for the packet buffer");
    m->out_buf_size = SER_OUT_BUF_SIZE;
    m->game = &m->rec;
    m->joined = 0;
    m->next_seq = SER_SEQ_START;
    std::memset(&m->rollback, 0, sizeof m->rollback);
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
            pkt_block_free(arr[i].pkt, arr[i].size ? arr[i].size : 1, tag);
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
    return queue_add(m->in_hold, m->in_list, m->in_cnt, m->in_top, m->in_cap, pkt, size, "tpkt");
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
        std::memcpy(m->in_quick[m->in_quick_cnt++], pkt, size);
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
    pkt_block_free(h->pkt, h->size, "tpkt");
    std::memset(h, 0, sizeof *h);
    list_remove(m->in_list, m->in_cnt, h, false);
}

bool tpkt2_add(const void* pkt, uint32_t size)
{
    ser_mng* m = g_ser_mng;
    if (!m || !pkt)
        return false;
    return queue_add(m->out_hold, m->out_list, m->out_cnt, m->out_top, m->out_cap, pkt, size, "tpkt2");
}

uint8_t* tpkt2_take(uint32_t size)
{
    ser_mng* m = g_ser_mng;
    if (!m)
        return nullptr;
    return queue_take(m->out_hold, m->out_list, m->out_cnt, m->out_top, m->out_cap, size, "tpkt2", true);
}

void tpkt2_done(tpkt_hold* h)
{
    ser_mng* m = g_ser_mng;
    if (!m || !h)
        return;
    pkt_block_free(h->pkt, h->size, "tpkt2");
    h->pkt = nullptr;
    h->used = 0;  // the holder is free for the next packet
    h->done = 1;
    list_remove(m->out_list, m->out_cnt, h, true);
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
    for (int i = 0; i < m->in_top; ++i)
        if (holder_matches(&m->in_hold[i], ident, cmd))
            tpkt_free(&m->in_hold[i]);
}

void tpkt2_drop_cmd(const pkt_ident* ident, uint32_t cmd)
{
    ser_mng* m = g_ser_mng;
    if (!m || !m->out_hold)
        return;
    for (int i = 0; i < m->out_top; ++i)
        if (holder_matches(&m->out_hold[i], ident, cmd))
            tpkt2_done(&m->out_hold[i]);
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
