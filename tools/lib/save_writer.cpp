// Writer of save slot files and the named fields of one.
#include "tools/lib/save_writer.h"
#include "tools/lib/save_news.h"

#include "tools/lib/demo_camp.h"
#include "tools/lib/demo_camp2.h"
#include "tools/lib/save_menus.h"
#include "tools/lib/save_story.h"

#include <cstring>

#include "cp932.h"
#include "app/sys_file.h"
#include "flow/save.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/json_lite.h"

// Builds a save slot's record in memory and prints the named fields of slot and system files as
// JSON. The buffer starts as GAMEFLAG_REC_SIZE zero bytes, so whatever a preset doesn't set stays
// zero. Setters write through rec(), a view over that buffer, and return the writer so calls
// chain. Presets stack: started() begins with new_game(), and save_won_preset() adds an outcome to
// started(). save_preset() picks one by name, while save_fields_json() goes by the file's size.
save_writer::save_writer() : data_(GAMEFLAG_REC_SIZE, 0) {}

save_writer save_writer::new_game(const std::string& hero_name_cp932)
{
    save_writer w;
    w.hero_name(hero_name_cp932);
    w.rec().difficulty = 1;
    w.rec().upgrade1 = 1;
    return w;
}

save_writer save_writer::started(const std::string& hero_name_cp932, int partner)
{
    save_writer w = new_game(hero_name_cp932);
    gameflag_rec& r = w.rec();
    // Replaces the difficulty 1 that new_game() has just set.
    r.difficulty = 0;
    r.cast_list_sel = 2;
    r.first_lead = 40;
    r.lead = 40;
    r.partner = partner;
    r.first_choice = partner;
    // Must be set before the companion() call below, which reads v2_on to choose the area its
    // roster flags go to.
    r.v2_on = 1;
    r.v2.marker = 1;
    r.started = 1;
    r.content_a = 1;
    r.applied_a = 1;
    r.upgrade2 = 1;
    // The record is still zero in hero_variant and sel here, so each of the four rows gets hero
    // 40, count 4 and sel 2.
    for (int row = 0; row < 4; ++row)
        w.party_row_fixed(row);
    w.chr_exists(40).chr_exists(partner);
    // The hero's companion words are written directly instead of through companion(), so
    // nakama_join, nakama_added and released stay 0 for 40 and the JSON list of companions shows
    // the partner without the hero.
    chr_rec& hero = r.chr[40];
    hero.comp_a = 1;
    hero.comp_b = 10;
    hero.comp_c = 1;
    w.companion(partner, true);
    for (int teki : DEMO_OPPONENTS)
        w.opponent_v2(40, teki);
    return w;
}

bool save_writer::read(const bytes_t& slot_file)
{
    // Only the length is tested here; save_fields_json() is where the contents go through
    // save_rec_check().
    if (slot_file.size() != GAMEFLAG_REC_SIZE)
        return false;
    data_ = slot_file;
    return true;
}

save_writer& save_writer::hero_name(const std::string& cp932)
{
    // Clearing the whole field first keeps the tail of a longer earlier name from showing behind a
    // shorter one. The copy stops one byte short of the field, so a terminating zero always
    // remains.
    std::memset(rec().hero_name, 0, sizeof rec().hero_name);
    std::memcpy(rec().hero_name, cp932.data(), std::min(cp932.size(), sizeof rec().hero_name - 1));
    return *this;
}

save_writer& save_writer::play_time(uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    rec().play_hours = hours;
    rec().play_minutes = minutes;
    rec().play_seconds = seconds;
    return *this;
}

save_writer& save_writer::money(uint32_t qp, uint32_t embers)
{
    rec().qp = qp;
    rec().ember = embers;
    return *this;
}

save_writer& save_writer::chr_exists(int chr_id)
{
    // The mask wraps the id into 0..255, so 259 addresses record 3. Other words of an existing
    // record are kept.
    chr_rec& c = rec().chr[chr_id & 255];
    c.chr_id = chr_id & 255;
    c.exists = 1;
    return *this;
}

save_writer& save_writer::companion(int chr_id, bool released)
{
    const int id = chr_id & 255;
    chr_exists(id);
    chr_rec& c = rec().chr[id];
    c.comp_a = 1;
    c.comp_b = released ? 10 : 1;
    c.comp_c = 1;
    // With v2 in use the flags go to the v2 area for each id. The older area is written just for
    // ids below GAMEFLAG_TEKI_BASE; a higher id then gets its record words and no roster flag.
    if (rec().v2_on) {
        rec().v2.nakama_join[id] = rec().v2.nakama_added[id] = rec().v2.released[id] = 1;
    } else if (id < GAMEFLAG_TEKI_BASE) {
        rec().nakama_join[id] = rec().nakama_added[id] = rec().released[id] = 1;
    }
    return *this;
}

// Writes the v2 area whatever v2_on says. The state goes in twice, once in the shared list and
// once in the lead's own, and the two must agree.
save_writer& save_writer::opponent_v2(int lead, int teki)
{
    const int id = teki & 255;
    rec().v2.teki_known[id] = 1;
    rec().v2.teki_state[id] = 2;
    rec().chr_v2[lead & 255].teki_state[id] = 2;
    return *this;
}

save_writer& save_writer::party_row_fixed(int row)
{
    party_rec& p = rec().party[row & 3];
    p.mark = p.count = 4;
    p.hero_id = p.hero = rec().hero_variant ? 39 : 40;
    // A choice already made in the row is kept; 2 is just the default for an empty one.
    if (p.sel == 0)
        p.sel = 2;
    return *this;
}

// out is assigned only when a name matches here; any other name is passed on, and the answer of
// save_news_preset() decides the result.
bool save_preset(const std::string& name, const std::string& hero_name_cp932, save_writer& out)
{
    if (name == "new") {
        out = save_writer::new_game(hero_name_cp932);
        return true;
    }
    if (name == "started") {
        out = save_writer::started(hero_name_cp932, DEMO_PARTNER);
        return true;
    }
    if (name == "won") {
        out = save_won_preset(hero_name_cp932);
        return true;
    }
    if (name == "camp") {
        out = save_camp_preset(hero_name_cp932);
        return true;
    }
    if (name == "camp2") {
        out = save_camp2_preset(hero_name_cp932);
        return true;
    }
    if (name == "menus") {
        out = save_menus_preset(hero_name_cp932);
        return true;
    }
    // The outer test admits three names, so the last branch of the choice below can only be
    // "story_end".
    if (name == "story_start" || name == "story_progress" || name == "story_end") {
        out = name == "story_start"      ? save_story_start_preset(hero_name_cp932)
              : name == "story_progress" ? save_story_progress_preset(hero_name_cp932)
                                         : save_story_end_preset(hero_name_cp932);
        return true;
    }
    return save_news_preset(name, hero_name_cp932, out);
}

namespace {

// Expects out to begin with the opening brace: a length of 1 means no field has been written yet,
// so no comma is due. From "{" the key size with 5 gives {"size":5, and the next call puts its
// comma first.
void put_num(std::string& out, const char* key, long long v)
{
    if (out.size() > 1)
        out += ',';
    json_put_string(out, key);
    out += ':' + std::to_string(v);
}

void put_list(std::string& out, const char* key, const std::vector<long long>& v)
{
    if (out.size() > 1)
        out += ',';
    json_put_string(out, key);
    out += ':';
    out += '[';
    for (size_t i = 0; i < v.size(); ++i)
        out += (i ? "," : "") + std::to_string(v[i]);
    out += ']';
}

}  // namespace

// The named fields of a system file image.
std::string sys_fields_json(const bytes_t& data)
{
    sys_file_t f;
    // Copies sizeof f bytes without testing the length, so the caller must have matched the size
    // first, as save_fields_json() does.
    std::memcpy(&f, data.data(), sizeof f);
    std::string out = "{";
    put_num(out, "size", (long long)data.size());
    out += ",";
    json_put_string(out, "kind");
    out += ":\"system\"";
    put_num(out, "valid", f.valid);
    put_num(out, "last_slot", f.last_slot);
    put_list(out, "volumes", {f.bgm_volume, f.voice_volume, f.se_volume});
    put_list(out, "message_speeds", {f.mes_speed, f.mes_auto_speed});
    put_num(out, "yaku_voice", f.yaku_voice);
    put_num(out, "log_on", f.log_on);
    put_num(out, "preset", f.preset);
    put_num(out, "window_mode", f.window_mode);
    put_list(out, "screen", {f.screen_width, f.screen_height});
    out += ",";
    json_put_string(out, "hero_name");
    out += ':';
    // strnlen stops at the end of the field, so a name that fills it without a terminating zero is
    // still read within bounds.
    json_put_string(out, cp932_to_utf8(std::string_view(f.hero_name, strnlen(f.hero_name, sizeof f.hero_name))));
    return out + "}";
}

std::string save_fields_json(const bytes_t& data, bool* valid)
{
    // A system file counts as valid by its size alone. For the rest this stores false, which
    // stands for a wrong size and is replaced by the record check for a whole slot.
    if (valid)
        *valid = data.size() == SYS_FILE_SIZE;
    if (data.size() == SYS_FILE_SIZE)
        return sys_fields_json(data);
    std::string out = "{";
    put_num(out, "size", (long long)data.size());
    std::string why;
    if (data.size() != GAMEFLAG_REC_SIZE) {
        // Called for the message it leaves in why; the size has already settled that this is no
        // slot.
        save_image_check(data.data(), data.size(), why);
        out += ",";
        json_put_string(out, "error");
        out += ':';
        json_put_string(out, why);
        return out + "}";
    }
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(data.data());
    const bool ok = save_rec_check(r, why);
    if (valid)
        *valid = ok;
    out += ",";
    json_put_string(out, "valid");
    out += ok ? ":true" : ":false";
    // A record that fails the check still has its fields printed after the error, so a damaged
    // slot can be inspected.
    if (!ok) {
        out += ",";
        json_put_string(out, "error");
        out += ':';
        json_put_string(out, why);
    }
    out += ",";
    json_put_string(out, "hero_name");
    out += ':';
    const size_t len = strnlen(r.hero_name, sizeof r.hero_name);
    json_put_string(out, cp932_to_utf8(std::string_view(r.hero_name, len)));
    put_num(out, "difficulty", r.difficulty);
    put_list(out, "play_time", {r.play_hours, r.play_minutes, r.play_seconds});
    put_num(out, "qp", r.qp);
    put_num(out, "ember", r.ember);
    put_num(out, "lead", r.lead);
    put_num(out, "partner", r.partner);
    put_num(out, "first_choice", r.first_choice);
    put_num(out, "v2_on", r.v2_on);
    put_num(out, "started", r.started);
    put_list(out, "content", {r.content_a, r.content_b});
    put_list(out, "upgrade", {r.upgrade1, r.upgrade2});
    put_num(out, "party_cur", r.party_cur);
    std::vector<long long> exists, joined, opponents;
    for (int id = 0; id < CHR_REC_COUNT; ++id) {
        if (r.chr[id].exists)
            exists.push_back(id);
        // The older area is read for ids below 128 only; with v2 off, higher ids count as not
        // joined, and likewise as no opponent below.
        const uint32_t join = r.v2_on ? r.v2.nakama_join[id] : id < 128 ? r.nakama_join[id] : 0;
        if (join)
            joined.push_back(id);
        const uint32_t st = r.v2_on ? r.v2.teki_state[id] : id < 128 ? r.teki_state[id] : 0;
        if (st)
            opponents.push_back(id);
    }
    put_list(out, "chr_records", exists);
    put_list(out, "companions", joined);
    put_list(out, "opponents", opponents);
    return out + "}";
}

save_writer& save_writer::pending_win(int teki, uint32_t play_total)
{
    gameflag_rec& r = rec();
    r.last_teki = teki;
    r.match_kind = 1;
    r.match_won = 1;
    // The total is stored, not incremented, so the caller passes the count including this match:
    // the story preset leaves 6 and passes 7.
    r.play_total = play_total;
    // Seat 0 is the lead and seat 1 the opponent, whose points are below zero; together they hold
    // 50000. Seats 2 and 3 have no player in a one-on-one match and share rank 3.
    const int32_t points[4] = {51000, -1000, 1000000, 1000000};
    const int32_t ranks[4] = {0, 1, 3, 3};
    for (int s = 0; s < 4; ++s) {
        r.final_point[s] = points[s];
        r.final_rank[s] = ranks[s];
    }
    return *this;
}

// --- the preset of a won match (the menus apply it when they are entered)

save_writer save_won_preset(const std::string& hero_name_cp932)
{
    save_writer w = save_writer::started(hero_name_cp932, DEMO_PARTNER);
    w.pending_win(SAVE_WON_OPPONENT, 1);
    return w;
}
