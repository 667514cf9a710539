// Fuzz target of the save record: the input patches bytes into a started
// game's record (each patch: a 32-bit position, a length byte, the bytes);
// the record then goes through the load check, and when it passes, through
// the roster getters, the party totals and application, job points, the
// camp totals and the inventory lists, as a loaded slot would.
#include "tools/lib/fuzz_targets.h"

#include <cstring>

#include "flow/chr_make.h"
#include "flow/chr_prog.h"
#include "flow/hensei.h"
#include "flow/item.h"
#include "flow/job.h"
#include "flow/roster.h"
#include "flow/save.h"
#include "tools/lib/save_writer.h"

namespace {

const bytes_t& base_record()
{
    static const bytes_t base = save_writer::started("Fuzz", 1).bytes();
    return base;
}

int run_save(const uint8_t* data, size_t size)
{
    gameflag_rec* rec = save_blank_rec();
    std::memcpy(rec, base_record().data(), GAMEFLAG_REC_SIZE);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(rec);
    size_t at = 0;
    while (at + 5 <= size) {
        uint32_t pos;
        std::memcpy(&pos, data + at, 4);
        size_t len = data[at + 4];
        at += 5;
        len = std::min(len, size - at);
        pos %= GAMEFLAG_REC_SIZE;
        len = std::min<size_t>(len, GAMEFLAG_REC_SIZE - pos);
        std::memcpy(bytes + pos, data + at, len);
        at += len;
    }
    std::string why;
    const bool ok = save_rec_check(*rec, why);
    gameflag_rec* saved_rec = save_rec;
    gameflag_rec* saved_chr = save_chr_base;
    gameflag_v2* saved_v2 = save_v2;
    const int saved_slot = save_slot_no;
    if (ok) {
        save_rec = save_chr_base = rec;
        save_v2 = &rec->v2;
        int out[512];
        chr_list_get(out);
        chr_list_get_all(out);
        teki_list_get(out);
        teki_list_get_v2(out);
        nakama_list_get2(out);
        nakama_list_with_hero(out);
        nakama_list_with_hero2(out);
        nakama_list_with_hero2_v2(out);
        chr_rate_get();
        evt_rate_get(rec);
        for (int p = 0; p <= 37; ++p)
            chr_para_get(rec->lead, p);
        if (chr_rec* lead = chr_rec_get(int(rec->lead)))
            chr_rec_calc(lead);
        chr_rec_calc(chr_rec_get(40));
        hensei_calc_all();
        waza_default_set();
        if (party_rec* p = party_cur_get()) {
            hensei_set(p);
            party_add_chk(int(rec->lead), 84);
        }
        if (chr_rec* lead = chr_rec_get(int(rec->lead))) {
            job_point_use(lead, lead->job_slot);
            job_point_total(lead);
            char text[CHR_PARA_TEXT_MAX];
            for (int p = 11; p <= 16; ++p)
                chr_para_text(lead, p, text);
            waza_cost_total(lead);
            mj_up_total(lead);
            for (int slot = 0; slot < 4; ++slot)
                buki_cmp(lead->equip[slot] ^ 1u, lead->chr_id, slot);
        }
        job_open_chk();
        job_waza_learn_all();
        item_list_make();
        item_list_sort(0, 3, 0, int(rec->lead));
    }
    save_rec = saved_rec;
    save_chr_base = saved_chr;
    save_v2 = saved_v2;
    save_slot_no = saved_slot;
    return 0;
}

void patch(bytes_t& out, uint32_t pos, const bytes_t& data)
{
    put_u32(out, pos);
    put_u8(out, uint8_t(data.size()));
    put_bytes(out, data.data(), data.size());
}

std::vector<bytes_t> seeds_save()
{
    std::vector<bytes_t> out;
    bytes_t s;
    patch(s, 428, {213, 0, 0, 0});                         // another lead
    patch(s, 42488 + 8, {5, 0, 0, 0, 200, 0, 0, 0});       // party members
    out.push_back(s);
    s.clear();
    patch(s, 90600, {7, 0, 0, 0});                          // a party row past the four
    patch(s, 91068, {0, 0, 0, 0});                          // base data
    out.push_back(s);
    s.clear();
    patch(s, GAMEFLAG_CHR_POS + 40 * sizeof(chr_rec) + 53552, {0xff, 0xff, 0xff, 0x7f});  // job index
    patch(s, GAMEFLAG_CHR_POS + 40 * sizeof(chr_rec) + 4588, {0xff, 0xff, 0, 0});          // skill count
    patch(s, 48, {0x40, 0, 0, 0});                                                         // difficulty
    out.push_back(s);
    s.clear();
    patch(s, GAMEFLAG_CHR_POS + 40 * sizeof(chr_rec) + 53556, {0x09, 0, 0, 0});  // job slot past the blocks
    patch(s, 42488 + 152, {0x40, 0, 0, 0});                                      // formation index
    patch(s, 42488 + 64, {0xff, 0xff});                                          // party selector
    patch(s, 32284, {0xff, 0, 0, 0});                                            // enhanced item count
    patch(s, GAMEFLAG_CHR_POS + 40 * sizeof(chr_rec) + 268, {0x05, 0, 0, 0x10}); // a forged item worn
    out.push_back(s);
    return out;
}

}  // namespace

const fuzz_target* fuzz_target_save()
{
    static const fuzz_target t = {"save", run_save, seeds_save};
    return &t;
}
