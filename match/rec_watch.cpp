// Write watch over the team records (see rec_watch.h).
#include "match/rec_watch.h"

#include "app/page_block.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int WATCH_MAX = 16;
constexpr int WATCH_PAGES_MAX = 64;  // one bit each in `written`

struct watched {
    bool used;
    uint8_t* base;
    size_t size;
    uint8_t* page_lo;   // the first page wholly inside the rarely changed bytes
    int pages;          // pages watched from page_lo (at most 64)
    uint64_t cold;      // pages wholly inside the rarely changed bytes: the others are never closed
    uint64_t written;   // pages open: written since the record was watched, or not cold
    int partner;        // the record this one was made equal to, or -1
    uint32_t serial;    // the number of this watch
};

watched g_watch[WATCH_MAX];
// The records' addresses alone (null for a free entry), for the look-up:
// two cache lines instead of one per entry.
const void* g_base[WATCH_MAX];
uint32_t g_serial = 0;
// Moved on at every change of what rec_watch_view_of answers for any
// record (rec_watch_changes); volatile: the fault handler moves it too.
volatile uint64_t g_changes = 1;
bool g_enabled = true;
bool g_verify = false;
bool g_sweep = false;
uint32_t g_sweep_next = 0;  // the page the next sweep compares
int64_t g_mismatches = 0;
rec_watch_stats g_stats;

bool g_handler_on = false;
struct sigaction g_prev_action;

size_t page_size()
{
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// log2 of the page size (a power of two): the copy walks pages without dividing.
unsigned page_shift()
{
    static const unsigned shift = [] {
        unsigned s = 0;
        while ((size_t{1} << s) < page_size())
            ++s;
        return s;
    }();
    return shift;
}

// Catches the first write into a watched page; every other fault goes to
// the handler that was there before (the fault repeats under it).
void on_fault(int sig, siginfo_t* info, void* ctx)
{
    (void)sig;
    (void)ctx;
    const auto* addr = static_cast<const uint8_t*>(info->si_addr);
    const size_t pg = page_size();
    for (watched& w : g_watch) {
        if (!w.used || addr < w.page_lo || addr >= w.page_lo + static_cast<size_t>(w.pages) * pg)
            continue;
        const auto page = static_cast<int>(static_cast<size_t>(addr - w.page_lo) / pg);
        if (w.written & (uint64_t{1} << page))
            break;  // an open page does not fault: not ours
        w.written |= uint64_t{1} << page;
        g_changes = g_changes + 1;
        ++g_stats.faults;
        if (mprotect(w.page_lo + static_cast<size_t>(page) * pg, pg, PROT_READ | PROT_WRITE) == 0)
            return;
        break;
    }
    sigaction(SIGSEGV, &g_prev_action, nullptr);
    g_handler_on = false;
}

// Installs the handler unless it is the one in place (a handler set later
// by someone else is kept as the one to hand other faults to).
bool handler_install()
{
    if (g_handler_on) {
        struct sigaction cur;
        if (sigaction(SIGSEGV, nullptr, &cur) == 0 && (cur.sa_flags & SA_SIGINFO) && cur.sa_sigaction == on_fault)
            return true;
        g_handler_on = false;
    }
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_sigaction = on_fault;
    act.sa_flags = SA_SIGINFO;
    sigemptyset(&act.sa_mask);
    if (sigaction(SIGSEGV, &act, &g_prev_action) != 0)
        return false;
    g_handler_on = true;
    return true;
}

int g_last_found = 0;  // the readers and the copies ask for the same records in turn

int find(const void* rec)
{
    if (!rec)
        return -1;
    if (g_base[g_last_found] == rec)
        return g_last_found;
    for (int i = 0; i < WATCH_MAX; ++i)
        if (g_base[i] == rec)
            return g_last_found = i;
    return -1;
}

uint64_t all_pages(const watched& w)
{
    return w.pages >= 64 ? ~uint64_t{0} : (uint64_t{1} << w.pages) - 1;
}

// Opens every page: the record is about to be written whole. One call
// over the whole range (opening an open page changes nothing).
void open_all(watched& w)
{
    if (all_pages(w) & ~w.written)
        mprotect(w.page_lo, static_cast<size_t>(w.pages) * page_size(), PROT_READ | PROT_WRITE);
    w.written = all_pages(w);
    g_changes = g_changes + 1;
}

void unlink(int i)
{
    const int p = g_watch[i].partner;
    if (p >= 0 && g_watch[p].partner == i)
        g_watch[p].partner = -1;
    g_watch[i].partner = -1;
}

// The byte runs [lo, hi) of a record's watched pages that are still closed,
// in ascending order: one run per stretch of closed pages (at most 32 of 64).
struct run {
    size_t lo, hi;
};
constexpr int RUNS_MAX = WATCH_PAGES_MAX / 2 + 1;

// Calls f(first page, pages) for every run of set bits of the mask, in
// ascending order.
template <typename F>
void each_run(uint64_t mask, F f)
{
    while (mask) {
        const int a = __builtin_ctzll(mask);
        const uint64_t rest = ~(mask >> a);
        const int len = rest ? __builtin_ctzll(rest) : 64 - a;
        f(a, len);
        mask = a + len >= 64 ? 0 : mask & ~(((uint64_t{1} << len) - 1) << a);
    }
}

int closed_runs(const watched& w, run* out)
{
    const unsigned shift = page_shift();
    const size_t first = static_cast<size_t>(w.page_lo - w.base);
    int n = 0;
    each_run(all_pages(w) & ~w.written, [&](int a, int len) {
        out[n++] = run{first + (static_cast<size_t>(a) << shift), first + (static_cast<size_t>(a + len) << shift)};
    });
    return n;
}

// Sets the protection of every run of the pages in `mask` (one call a run).
bool protect_runs(const watched& w, uint64_t mask, int prot)
{
    const size_t pg = page_size();
    bool ok = true;
    each_run(mask, [&](int a, int len) {
        ok = mprotect(w.page_lo + static_cast<size_t>(a) * pg, static_cast<size_t>(len) * pg, prot) == 0 && ok;
    });
    return ok;
}

// dst := src over [lo, hi), closed pages of the destination: each page's
// part is compared first and written only when it differs, so that a write
// there is caught like any other.
void copy_closed(const watched& d, const uint8_t* src, size_t lo, size_t hi)
{
    const unsigned shift = page_shift();
    const size_t first = static_cast<size_t>(d.page_lo - d.base);
    while (lo < hi) {
        const size_t end = std::min(hi, first + ((((lo - first) >> shift) + 1) << shift));
        if (std::memcmp(d.base + lo, src + lo, end - lo) != 0)
            std::memcpy(d.base + lo, src + lo, end - lo);
        lo = end;
    }
}

// dst := src over the whole record. A closed watched page of the source
// that is closed in its partner destination too is equal already and
// skipped (`partners`). The rest of a closed page of the destination is
// compared before it is written (copy_closed). Everything else is copied.
// The walk goes by runs of closed pages, not page by page.
void copy_into(const uint8_t* src, const watched* ws, const watched& d, bool partners)
{
    run dr[RUNS_MAX], sr[RUNS_MAX];
    const int nd = closed_runs(d, dr);
    const int ns = partners ? closed_runs(*ws, sr) : 0;
    size_t off = 0;
    int j = 0;
    for (int i = 0; i < nd; ++i) {
        if (dr[i].lo > off)
            std::memcpy(d.base + off, src + off, dr[i].lo - off);
        // the destination's closed run less the source's closed runs
        size_t cur = dr[i].lo;
        while (cur < dr[i].hi) {
            while (j < ns && sr[j].hi <= cur)
                ++j;
            if (j < ns && sr[j].lo <= cur) {
                cur = std::min(dr[i].hi, sr[j].hi);
                continue;
            }
            const size_t next = j < ns ? std::min(dr[i].hi, sr[j].lo) : dr[i].hi;
            copy_closed(d, src, cur, next);
            cur = next;
        }
        off = dr[i].hi;
    }
    if (d.size > off)
        std::memcpy(d.base + off, src + off, d.size - off);
}

}  // namespace

void rec_watch_enable(bool on)
{
    if (!on)
        rec_watch_clear();
    g_enabled = on;
}

bool rec_watch_enabled() { return g_enabled; }

bool rec_watch_add(void* rec, size_t size, size_t cold_lo, size_t cold_hi)
{
    const rec_watch_range cold{cold_lo, cold_hi};
    return rec_watch_add(rec, size, &cold, 1);
}

bool rec_watch_add(void* rec, size_t size, const rec_watch_range* cold, int n)
{
    if (!g_enabled || !rec || !cold || n < 1)
        return false;
    for (int i = 0; i < n; ++i)
        if (cold[i].lo >= cold[i].hi || cold[i].hi > size || (i > 0 && cold[i].lo < cold[i - 1].hi))
            return false;
    if (find(rec) >= 0)
        return true;
    int slot = -1;
    for (int i = 0; i < WATCH_MAX && slot < 0; ++i)
        if (!g_watch[i].used)
            slot = i;
    if (slot < 0 || !handler_install())
        return false;
    const size_t pg = page_size();
    auto* base = static_cast<uint8_t*>(rec);
    auto page_up = [&](size_t off) { return (reinterpret_cast<uintptr_t>(base + off) + pg - 1) / pg * pg; };
    auto page_down = [&](size_t off) { return reinterpret_cast<uintptr_t>(base + off) / pg * pg; };
    const uintptr_t first = page_up(cold[0].lo);
    const uintptr_t last = page_down(cold[n - 1].hi);
    if (last <= first)
        return false;
    const int pages = static_cast<int>(std::min<uintptr_t>((last - first) / pg, WATCH_PAGES_MAX));
    auto* page_lo = reinterpret_cast<uint8_t*>(first);
    uint64_t cold_pages = 0;
    for (int i = 0; i < n; ++i) {
        const uintptr_t lo = std::max(page_up(cold[i].lo), first);
        const uintptr_t hi = std::min(page_down(cold[i].hi), first + static_cast<uintptr_t>(pages) * pg);
        for (uintptr_t p = lo; p < hi; p += pg)
            cold_pages |= uint64_t{1} << ((p - first) / pg);
    }
    watched w{true, base, size, page_lo, pages, cold_pages, 0, -1, 0};
    w.written = all_pages(w) & ~cold_pages;
    if (!protect_runs(w, cold_pages, PROT_READ)) {
        protect_runs(w, cold_pages, PROT_READ | PROT_WRITE);
        return false;
    }
    if (++g_serial == 0)
        ++g_serial;
    w.serial = g_serial;
    g_watch[slot] = w;
    g_base[slot] = rec;
    g_changes = g_changes + 1;
    return true;
}

void rec_watch_remove(const void* rec)
{
    const int i = find(rec);
    if (i < 0)
        return;
    open_all(g_watch[i]);
    unlink(i);
    g_watch[i] = watched{};
    g_base[i] = nullptr;
    g_changes = g_changes + 1;
}

void rec_watch_park(const void* rec)
{
    const int i = find(rec);
    if (i < 0)
        return;
    unlink(i);
    watched& w = g_watch[i];
    if (const uint64_t opened = w.written & w.cold) {
        // Closed again in one call over the span of the written pages where
        // no page between is left open for good (the pages between are
        // closed already), so that a run of matches does not leave every
        // page open.
        const int lo = __builtin_ctzll(opened), hi = 63 - __builtin_clzll(opened);
        const uint64_t span = (hi - lo + 1 >= 64 ? ~uint64_t{0} : (uint64_t{1} << (hi - lo + 1)) - 1) << lo;
        if (span & ~w.cold ? protect_runs(w, opened, PROT_READ) : protect_runs(w, span, PROT_READ))
            w.written &= ~w.cold;
    }
    if (++g_serial == 0)
        ++g_serial;
    w.serial = g_serial;
    g_changes = g_changes + 1;
}

void rec_watch_remove_within(const void* block, size_t size)
{
    const auto* lo = static_cast<const uint8_t*>(block);
    for (watched& w : g_watch)
        if (w.used && w.base >= lo && w.base < lo + size)
            rec_watch_remove(w.base);
}

size_t rec_watch_page_size() { return page_size(); }

void rec_watch_clear()
{
    for (watched& w : g_watch)
        if (w.used)
            rec_watch_remove(w.base);
}

bool rec_watch_has(const void* rec) { return find(rec) >= 0; }

int rec_watch_count()
{
    int n = 0;
    for (const watched& w : g_watch)
        n += w.used ? 1 : 0;
    return n;
}

void rec_watch_copy(void* dst, const void* src, size_t size)
{
    if (dst == src)
        return;
    const int d = find(dst);
    if (d < 0 || g_watch[d].size != size) {
        if (d >= 0)
            rec_watch_remove(dst);
        std::memcpy(dst, src, size);
        return;
    }
    watched& wd = g_watch[d];
    int s = find(src);
    if (s >= 0 && g_watch[s].size != size)
        s = -1;
    watched* ws = s >= 0 ? &g_watch[s] : nullptr;
    const bool partners = ws && ws->partner == d && wd.partner == s;
    copy_into(static_cast<const uint8_t*>(src), ws, wd, partners);
    if (partners)
        ++g_stats.short_copies;
    else
        ++g_stats.whole_copies;
    if (ws && !partners) {
        // equal now: a pair from here on (a page written on either side
        // since is marked, so clean pages of both stay equal)
        unlink(s);
        unlink(d);
        ws->partner = d;
        wd.partner = s;
    }
    bool differs = false;
    if (g_verify) {
        differs = std::memcmp(dst, src, size) != 0;
    } else if (g_sweep && partners && wd.pages > 0) {
        const size_t pg = page_size();
        const size_t off = static_cast<size_t>(wd.page_lo - wd.base) + (g_sweep_next++ % static_cast<uint32_t>(wd.pages)) * pg;
        differs = std::memcmp(wd.base + off, static_cast<const uint8_t*>(src) + off, pg) != 0;
    }
    if (differs) {
        ++g_mismatches;
        open_all(wd);
        std::memcpy(dst, src, size);
    }
}

void rec_watch_copy_out(void* dst, const void* src, size_t size, uint32_t& seen)
{
    const int i = find(src);
    if (i < 0 || g_watch[i].size != size || g_watch[i].serial != seen) {
        std::memcpy(dst, src, size);
        seen = i >= 0 && g_watch[i].size == size ? g_watch[i].serial : 0;
        return;
    }
    run r[RUNS_MAX];
    const int n = closed_runs(g_watch[i], r);
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    size_t off = 0;
    for (int k = 0; k < n; ++k) {
        std::memcpy(d + off, s + off, r[k].lo - off);
        off = r[k].hi;
    }
    std::memcpy(d + off, s + off, size - off);
}

void rec_watch_zero(void* rec, size_t size)
{
    const int d = find(rec);
    if (d < 0 || g_watch[d].size != size) {
        if (d >= 0)
            rec_watch_remove(rec);
        std::memset(rec, 0, size);
        return;
    }
    const watched& w = g_watch[d];
    const size_t pg = page_size();
    run r[RUNS_MAX];
    const int n = closed_runs(w, r);
    size_t off = 0;
    for (int i = 0; i < n; ++i) {
        std::memset(w.base + off, 0, r[i].lo - off);
        for (size_t p = r[i].lo; p < r[i].hi; p += pg) {
            uint8_t* page = w.base + p;
            if (!page_block_all_zero(page, pg))
                std::memset(page, 0, pg);
        }
        off = r[i].hi;
    }
    std::memset(w.base + off, 0, w.size - off);
}

bool rec_watch_zero_open(void* block, size_t size)
{
    auto* lo = static_cast<uint8_t*>(block);
    // the closed runs of every record inside, in address order
    run keep[WATCH_MAX * RUNS_MAX];
    int n = 0;
    for (const watched& w : g_watch) {
        if (!w.used || w.base < lo || w.base >= lo + size)
            continue;
        run r[RUNS_MAX];
        const int k = closed_runs(w, r);
        const size_t at = static_cast<size_t>(w.base - lo);
        for (int i = 0; i < k; ++i)
            if (at + r[i].hi <= size)
                keep[n++] = run{at + r[i].lo, at + r[i].hi};
    }
    std::sort(keep, keep + n, [](const run& a, const run& b) { return a.lo < b.lo; });
    size_t off = 0;
    for (int i = 0; i < n; ++i) {
        std::memset(lo + off, 0, keep[i].lo - off);
        off = keep[i].hi;
    }
    std::memset(lo + off, 0, size - off);
    return n > 0;
}

rec_watch_view rec_watch_view_of(const void* rec)
{
    const int i = find(rec);
    if (i < 0)
        return {};
    const watched& w = g_watch[i];
    rec_watch_view v;
    v.serial = w.serial;
    v.size = w.size;
    v.shift = page_shift();
    v.first = static_cast<size_t>(w.page_lo - w.base);
    v.last = v.first + (static_cast<size_t>(w.pages) << v.shift);
    v.written = w.written;
    return v;
}

uint32_t rec_watch_unchanged(const void* rec, size_t lo, size_t hi) { return rec_watch_view_of(rec).unchanged(lo, hi); }

uint64_t rec_watch_changes() { return g_changes; }

void rec_watch_verify(bool on) { g_verify = on; }
void rec_watch_sweep(bool on) { g_sweep = on; }
int64_t rec_watch_mismatches() { return g_mismatches; }

rec_watch_stats rec_watch_stats_get() { return g_stats; }
void rec_watch_stats_reset()
{
    g_stats = rec_watch_stats{};
    g_mismatches = 0;
}
