// LZSS encoder (greedy, hash chains over the last 4095 bytes, the same ring
// model as the decoder) and the PACK archive builder.
#include "tools/lib/pack_writer.h"

#include "platform/file_layer.h"
#include "platform/lzss.h"

#include <algorithm>
#include <cstring>

// Packs bytes into an LZSS stream, wraps such a stream in a sized header, and joins named items
// into one archive with an index sorted by name CRC. The encoder takes the longest match it finds
// at each position and otherwise emits the byte itself. pack_write compresses nothing: the caller
// passes items through lzss_encode_file first if wanted, and the archive recognises them by the
// header that function writes.
bytes_t lzss_encode_stream(const uint8_t* data, size_t size)
{
    constexpr size_t kWindow = LZSS_RING_SIZE - 1;
    constexpr size_t kHashSize = 1 << 14;
    constexpr size_t kChainLimit = 256;
    std::vector<int64_t> head(kHashSize, -1);
    std::vector<int64_t> prev(size, -1);
    auto hash = [&](size_t i) {
        return ((static_cast<size_t>(data[i]) << 10) ^ (static_cast<size_t>(data[i + 1]) << 5) ^ data[i + 2]) &
               (kHashSize - 1);
    };
    // Links position i in front of the older ones with the same hash. The last two bytes are left
    // out, as the hash reads three.
    auto insert = [&](size_t i) {
        if (i + 2 < size) {
            size_t h = hash(i);
            prev[i] = head[h];
            head[h] = static_cast<int64_t>(i);
        }
    };

    bytes_t out;
    size_t flag_at = 0;
    int items = 8;
    // Must come before an item's own bytes, since it may open a new flag byte. Bits fill from the
    // lowest and a set bit means a literal: three literals and a match give 0x07. The flag is kept
    // as an index because `out` may move as it grows.
    auto begin_item = [&](bool literal) {
        if (items == 8) {
            flag_at = out.size();
            out.push_back(0);
            items = 0;
        }
        if (literal)
            out[flag_at] |= static_cast<uint8_t>(1u << items);
        ++items;
    };

    size_t i = 0;
    while (i < size) {
        size_t best_len = 0;
        size_t best_from = 0;
        if (i + 2 < size) {
            size_t limit = std::min<size_t>(LZSS_MAX_MATCH, size - i);
            size_t chain = 0;
            // The chain runs from newest to oldest, so the first position outside the window ends
            // the search. The limit bounds the time on repetitive data, at the price of sometimes
            // missing a longer match.
            for (int64_t c = head[hash(i)]; c >= 0 && i - static_cast<size_t>(c) <= kWindow && chain < kChainLimit;
                 c = prev[static_cast<size_t>(c)], ++chain) {
                size_t from = static_cast<size_t>(c);
                size_t n = 0;
                // Overlapping copies are fine: the decoder copies byte by byte.
                while (n < limit && data[from + n] == data[i + n])
                    ++n;
                if (n > best_len) {
                    best_len = n;
                    best_from = from;
                    if (n == limit)
                        break;
                }
            }
        }
        if (best_len >= LZSS_MIN_MATCH) {
            begin_item(false);
            uint32_t ring = static_cast<uint32_t>((LZSS_RING_START + best_from) & (LZSS_RING_SIZE - 1));
            out.push_back(static_cast<uint8_t>(ring & 0xFF));
            // The 12-bit ring position is split around the length: position 0x3A5 with a length 4
            // above the minimum gives the bytes A5 and 34.
            out.push_back(static_cast<uint8_t>(((ring >> 4) & 0xF0) | (best_len - LZSS_MIN_MATCH)));
            // Positions inside the match are entered too, so later data can match from the middle
            // of it.
            for (size_t k = 0; k < best_len; ++k)
                insert(i + k);
            i += best_len;
        } else {
            begin_item(true);
            out.push_back(data[i]);
            insert(i);
            ++i;
        }
    }
    return out;
}

bytes_t lzss_encode_file(const bytes_t& data)
{
    bytes_t out;
    put_bytes(out, "LZSS", 4);
    put_u32(out, static_cast<uint32_t>(data.size()));
    bytes_t stream = lzss_encode_stream(data.data(), data.size());
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

bool pack_write(const std::vector<pack_item>& items, bytes_t& out, std::string& error)
{
    struct row {
        uint32_t crc;
        const pack_item* item;
    };
    std::vector<row> rows;
    for (const pack_item& it : items) {
        char upper[MAX_PATH];
        // The CRC is taken over the upper-case name, so two names differing only in case are
        // refused as duplicates below.
        if (it.name.empty() || !UpperPathSjis(upper, sizeof upper, it.name.c_str())) {
            error = "entry name \"" + it.name + "\" is empty or longer than 259 bytes";
            return false;
        }
        rows.push_back({Crc32(upper, static_cast<uint32_t>(std::strlen(upper))), &it});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const row& a, const row& b) { return a.crc < b.crc; });
    // Sorting has put equal CRCs side by side, so comparing neighbours finds every clash.
    for (size_t k = 1; k < rows.size(); ++k) {
        if (rows[k].crc == rows[k - 1].crc) {
            error = "entries \"" + rows[k - 1].item->name + "\" and \"" + rows[k].item->name +
                    "\" have the same name CRC";
            return false;
        }
    }
    // Summed in 64 bits and checked before the 32-bit offsets are formed, which could otherwise
    // wrap. `out` is still untouched when this fails.
    uint64_t total = 8 + 80ull * rows.size();
    for (const row& r : rows)
        total += r.item->data.size();
    if (total > 0xFFFFFFFFull) {
        error = "archive would be larger than 4 GB";
        return false;
    }
    out.clear();
    put_bytes(out, "PACK", 4);
    put_u32(out, static_cast<uint32_t>(rows.size()));
    // A row is 64 bytes of name and four 32-bit numbers, 80 in all. Two items of 10 and 20 bytes
    // start at 168 and 178.
    uint32_t offset = static_cast<uint32_t>(8 + 80 * rows.size());
    for (const row& r : rows) {
        const bytes_t& d = r.item->data;
        uint32_t decoded = static_cast<uint32_t>(d.size());
        if (d.size() >= 8 && std::memcmp(d.data(), "LZSS", 4) == 0)
            decoded = load_u32le(d.data() + 4);
        put_text(out, r.item->name, 64);
        put_u32(out, r.crc);
        put_u32(out, decoded);
        put_u32(out, offset);
        put_u32(out, static_cast<uint32_t>(d.size()));
        offset += static_cast<uint32_t>(d.size());
    }
    // Same order as the rows above, or the offsets would point at other items' data.
    for (const row& r : rows)
        out.insert(out.end(), r.item->data.begin(), r.item->data.end());
    return true;
}
