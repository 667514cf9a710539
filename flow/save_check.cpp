// The range check of a save record's indices and flags (see save.h).
#include "flow/save.h"

#include "app/voice.h"
#include "flow/info.h"
#include "flow/roster.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// Whether v lies in lo..hi; else the reason names the field (and its index
// when it is one of a table).
bool field_in(std::string& why, const char* field, int index, int64_t v, int64_t lo, int64_t hi)
{
    if (v >= lo && v <= hi)
        return true;
    why = std::string(field) + (index >= 0 ? " " + std::to_string(index) : std::string()) + " holds " +
          std::to_string(v) + ", not " + std::to_string(lo) + ".." + std::to_string(hi);
    return false;
}

template <typename T, size_t N>
bool table_in(std::string& why, const char* field, const T (&v)[N], int64_t lo, int64_t hi)
{
    for (size_t i = 0; i < N; ++i)
        if (!field_in(why, field, int(i), int64_t(v[i]), lo, hi))
            return false;
    return true;
}

// The opponent entry states: none, new, shown with the NEW mark, chosen.
template <size_t N>
bool entry_states_ok(std::string& why, const uint32_t (&v)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (v[i] != 0 && v[i] != 1 && v[i] != 2 && v[i] != 10) {
            why = "opponent entry state " + std::to_string(i) + " holds " + std::to_string(v[i]);
            return false;
        }
    return true;
}

// Whether a companion list can hold the character: the hero (either look)
// or one of a roster's cast. The featured character is chosen from those.
bool companion_known(int id)
{
    if (id == 39 || id == 40)
        return true;
    for (const int* list : {roster_none_list, roster_a_list, roster_a2_list, roster_b_list, roster_ab_list,
                            roster_v2_list})
        for (; *list >= 0; ++list)
            if (*list == id)
                return true;
    return false;
}

// The featured character (0 before the first choice) names a companion:
// the root menu and the save rows show its pictures.
bool partner_ok(const gameflag_rec& rec, std::string& why)
{
    if (rec.partner == 0 || companion_known(rec.partner))
        return true;
    why = "the partner holds " + std::to_string(rec.partner) + ", a character no companion list names";
    return false;
}

// The indices and flags the screens use, each in its range. A record that
// the game wrote always passes; a blank or damaged one does not.

// The fields the screens look up in the game's own tables, each held to
// what those tables hold rather than to the record's room: a character the
// code table names (0 for none), a news kind the news knows, a wars
// difficulty of the four and a talk setting of the three.
bool table_fields_check(const gameflag_rec& rec, std::string& why)
{
    const uint32_t* news = &rec.info_slot[info_slot_at(28076)];
    if (news[0] && !info_kind_known(news[1])) {
        why = "the news kind holds " + std::to_string(news[1]) + ", a kind the news does not know";
        return false;
    }
    return field_in(why, "the lead", -1, rec.lead, 0, CHR_CODE_MAX) &&
           field_in(why, "the first choice", -1, rec.first_choice, 0, CHR_CODE_MAX) &&
           field_in(why, "the story event mark", -1, rec.evt_pending[0], 0, 1) &&
           field_in(why, "the story event character", -1, rec.evt_pending[1], 0, CHR_CODE_MAX) &&
           field_in(why, "the wars difficulty", -1, rec.wars_diff, 0, 3) &&
           field_in(why, "the talk setting", -1, rec.talk_set, 0, 2);
}
}  // namespace

bool save_fields_check(const gameflag_rec& rec, std::string& why, save_damage* kind)
{
    if (kind)
        *kind = SAVE_DAMAGE_FIELD;
    // Every record the game makes has its difficulty set and its upgrade
    // mark written: a base area of zeros is no game.
    const auto* base = reinterpret_cast<const uint8_t*>(&rec);
    if (std::all_of(base, base + GAMEFLAG_CHR_POS, [](uint8_t b) { return b == 0; })) {
        why = "the record is blank";
        if (kind)
            *kind = SAVE_DAMAGE_BLANK;
        return false;
    }
    constexpr int64_t CHR_LAST = CHR_REC_COUNT - 1;
    const int32_t seats[] = {rec.last_teki, rec.p4_chr[0], rec.p4_chr[1], rec.p4_chr[2], rec.p4_chr[3],
                             rec.partner, rec.wars_chr, rec.wars_camp_chr};
    if (!field_in(why, "the difficulty", -1, rec.difficulty, 0, 7) ||
        !field_in(why, "the lead", -1, rec.lead, 0, CHR_LAST) ||
        !field_in(why, "the first lead", -1, rec.first_lead, 0, CHR_LAST) ||
        !field_in(why, "the match kind", -1, rec.match_kind, 0, 1) ||
        !field_in(why, "the match won mark", -1, rec.match_won, 0, 1) ||
        !field_in(why, "the match lost mark", -1, rec.match_lost, 0, 1) ||
        !field_in(why, "the result applied mark", -1, rec.result_applied, 0, 1) ||
        !field_in(why, "upgrade mark 1", -1, rec.upgrade1, 0, 1) ||
        !field_in(why, "upgrade mark 2", -1, rec.upgrade2, 0, 1) ||
        !field_in(why, "the v2 mark", -1, rec.v2_on, 0, 1) ||
        !field_in(why, "the started mark", -1, rec.started, 0, 1) ||
        !field_in(why, "the current party", -1, rec.party_cur, 0, 3) ||
        !table_in(why, "the character of seat", seats, -1, CHR_LAST) ||
        !table_in(why, "the opponent known mark", rec.teki_known, 0, 1) ||
        !table_in(why, "the companion joined mark", rec.nakama_join, 0, 1) ||
        !table_in(why, "the released mark", rec.released, 0, 1) ||
        !table_in(why, "the companion added mark", rec.nakama_added, 0, 1) ||
        !table_in(why, "the release notice", rec.release_info, 0, 2) || !entry_states_ok(why, rec.teki_state) ||
        !table_in(why, "the v2 opponent known mark", rec.v2.teki_known, 0, 1) ||
        !table_in(why, "the v2 companion joined mark", rec.v2.nakama_join, 0, 1) ||
        !table_in(why, "the v2 released mark", rec.v2.released, 0, 1) ||
        !table_in(why, "the v2 companion added mark", rec.v2.nakama_added, 0, 1) ||
        !table_in(why, "the v2 release notice", rec.v2.release_info, 0, 2) ||
        !entry_states_ok(why, rec.v2.teki_state))
        return false;
    for (int p = 0; p < 4; ++p) {
        const std::string party = "party " + std::to_string(p);
        if (!table_in(why, (party + " member").c_str(), rec.party[p].member, 0, CHR_LAST) ||
            !field_in(why, (party + " hero").c_str(), -1, rec.party[p].hero, 0, CHR_LAST))
            return false;
    }
    return partner_ok(rec, why) && table_fields_check(rec, why);
}

