// Write watch over the team records that the referee and the seats copy
// between them at every request and answer.
//
// A team record is 264 KB, almost all of it the member block, which changes
// only when a skill or a charge touches a member. The watch keeps the
// memory pages that lie wholly inside a watched record's rarely changed
// bytes (the member block) read-only; the first write into such a page (from any code: a field
// store, a memcpy, a rollback) is caught, the page is marked written and
// stays open from then on (a page written once is likely written again,
// and opening it costs a system call). A copy between two records that were
// made equal by an earlier copy ("partners") moves everything except the
// pages that are still closed on both sides, which are equal. A closed page
// of the destination is compared before it is written, so that it is
// opened (and marked) only when it really changes. The destination ends
// byte for byte as a whole copy leaves it.
//
// Without the page protection (or with the watch off) every copy is a
// plain memcpy. A watched record must not be filled by a system call (a
// read into a closed page fails instead of faulting); nothing reads files
// into team records of a running match.
//
// Owns the table of watched records and the fault handler, which is
// installed (again, when another took its place) as a record is watched,
// and hands every fault outside the watched pages to the handler that was
// there before.
#pragma once

#include <cstddef>
#include <cstdint>

// Turns the watch on (the default) or off. Off unwatches every record;
// copies are then whole copies.
void rec_watch_enable(bool on);
bool rec_watch_enabled();

// Watches a record of `size` bytes whose bytes [cold_lo, cold_hi) change
// rarely. False (and nothing watched) when the watch is off, the table is
// full or the pages cannot be protected. Watching a watched record again
// does nothing.
bool rec_watch_add(void* rec, size_t size, size_t cold_lo, size_t cold_hi);
// The same with several stretches of rarely changed bytes, in ascending
// order, all within 64 pages of the first: the pages between them are
// never closed (they are copied whole, as the bytes outside the stretches).
struct rec_watch_range {
    size_t lo, hi;
};
bool rec_watch_add(void* rec, size_t size, const rec_watch_range* cold, int n);
// Opens the record's pages and forgets it (before it is freed). An address
// that is not watched is ignored.
void rec_watch_remove(const void* rec);
// Parks a watched record whose block is kept for a record of the same kind
// (a cache of blocks across matches): its pages stay closed (written ones
// are closed again), so that the next record made in the block needs no new
// protection; the partner is forgotten and the record gets a new watch
// number. Writes into a parked
// record are caught as ever. The block must be removed (rec_watch_remove)
// before it is freed or handed to anything but a copy of the same kind.
void rec_watch_park(const void* rec);
// Removes every watched record that starts inside the block [block,
// block + size) (before the block is freed).
void rec_watch_remove_within(const void* block, size_t size);
// Removes every watched record.
void rec_watch_clear();
// The size of the pages the watch protects.
size_t rec_watch_page_size();
bool rec_watch_has(const void* rec);
int rec_watch_count();

// dst := src (size bytes), copying only what may differ when both are
// watched partners; afterwards two watched records are partners.
void rec_watch_copy(void* dst, const void* src, size_t size);

// Checking: after every shortened copy the whole records are compared;
// a difference is counted (and the destination mended with a whole copy).
void rec_watch_verify(bool on);
// Sweeping, the check at a small cost: after every shortened copy one page
// of the watched bytes is compared (each page in turn), so a write the watch
// could not see is found within as many copies of the pair as the record
// has watched pages. A difference is counted and mended as by the check.
void rec_watch_sweep(bool on);
int64_t rec_watch_mismatches();

// dst := src (size bytes) where dst is a plain copy that only these calls
// write (a snapshot taken again and again): `seen` keeps the watch number
// src had at the last call (0 for none). Pages of src that are closed now
// under that same number have not been written since, so dst holds them
// already and they are skipped.
void rec_watch_copy_out(void* dst, const void* src, size_t size, uint32_t& seen);
// rec := zeros (size bytes), as rec_watch_copy from a zeroed source: a
// closed page of a watched record is written (and so opened) only where it
// holds a byte other than zero.
void rec_watch_zero(void* rec, size_t size);
// Zero-fills [block, block + size) except the closed pages of the watched
// records that start inside it (records parked with a kept block), which
// keep their bytes instead of being opened by the fill. True when some
// record kept bytes: the caller gives each such record its bytes before
// anything reads it (rec_watch_copy, rec_watch_zero).
bool rec_watch_zero_open(void* block, size_t size);

// Nonzero when the bytes [lo, hi) of a watched record lie in closed pages,
// that is have not been written since the record was watched: the number
// of that watch, different for every rec_watch_add. A reader that saw the
// same number for the same bytes before knows they are as it saw them.
// 0 otherwise (not watched, bytes outside the closed pages, watch off).
uint32_t rec_watch_unchanged(const void* rec, size_t lo, size_t hi);
// The same questions about many ranges of one record for the price of one
// look-up: the record's watch as it stands. Valid until the next write into
// the record or the next call into the watch.
struct rec_watch_view {
    uint32_t serial = 0;   // the number of the watch; 0: not watched
    size_t size = 0;       // the record's size
    size_t first = 0;      // offset of the first watched page
    size_t last = 0;       // offset past the last watched page
    unsigned shift = 0;    // log2 of the page size
    uint64_t written = 0;  // the watched pages that are open
    // As rec_watch_unchanged(rec, lo, hi).
    uint32_t unchanged(size_t lo, size_t hi) const
    {
        if (serial == 0 || lo >= hi || lo < first || hi > last || hi > size)
            return 0;
        const size_t p0 = (lo - first) >> shift;
        const size_t p1 = (hi - 1 - first) >> shift;
        const uint64_t span = p1 - p0 >= 63 ? ~uint64_t{0} : (uint64_t{1} << (p1 - p0 + 1)) - 1;
        return (written >> p0) & span ? 0 : serial;
    }
    // Calls f(a, b) for every stretch [a, b) of [lo, hi) that the watch
    // cannot vouch for (open pages, bytes outside the watched pages), in
    // ascending order; the whole range when the record is not watched.
    template <typename F>
    void each_unvouched(size_t lo, size_t hi, F f) const
    {
        if (serial == 0 || hi > size) {
            if (lo < hi)
                f(lo, hi);
            return;
        }
        size_t cur = lo;
        if (cur < first && cur < hi) {
            const size_t end = hi < first ? hi : first;
            f(cur, end);
            cur = end;
        }
        while (cur < hi && cur < last) {
            const size_t page = (cur - first) >> shift;
            const size_t page_end = first + ((page + 1) << shift);
            const size_t end = hi < page_end ? hi : page_end;
            if ((written >> page) & 1)
                f(cur, end);
            cur = end;
        }
        if (cur < hi)
            f(cur, hi);
    }
};
rec_watch_view rec_watch_view_of(const void* rec);
// A number that moves on whenever what rec_watch_view_of answers could
// change for any record (a record watched, parked or removed, a page
// opened): a reader that saw the same number before may keep the views it
// took then. Never 0.
uint64_t rec_watch_changes();

// Counters for tests and the benchmark: copies between partners, other
// copies into a watched record, pages caught written.
struct rec_watch_stats {
    int64_t short_copies = 0;
    int64_t whole_copies = 0;
    int64_t faults = 0;
};
rec_watch_stats rec_watch_stats_get();
void rec_watch_stats_reset();
