// Writer of save slot files ("TAV_001.SAV".."TAV_004.SAV"): a record built
// on the game's own record header with named setters and presets, so that
// fixtures and the game cannot drift apart; and the named fields of any
// slot file as JSON (mksave).
#pragma once

#include <string>

#include "flow/gameflag_rec.h"
#include "tools/lib/tool_io.h"

class save_writer {
public:
    save_writer();
    // The record as a new game leaves it: hero name (CP932), difficulty 1,
    // upgrade mark 1.
    static save_writer new_game(const std::string& hero_name_cp932);
    // A game started through the first selection with a partner: v2 data in
    // use, content set A, the hero and the partner joined, the starting
    // opponents entered with their NEW marks.
    static save_writer started(const std::string& hero_name_cp932, int partner);
    // A record read from a slot file: false (and the writer untouched) when
    // the bytes are not a whole record.
    bool read(const bytes_t& slot_file);

    gameflag_rec& rec() { return *reinterpret_cast<gameflag_rec*>(data_.data()); }
    const bytes_t& bytes() const { return data_; }

    save_writer& hero_name(const std::string& cp932);
    save_writer& play_time(uint32_t hours, uint32_t minutes, uint32_t seconds);
    save_writer& money(uint32_t qp, uint32_t embers);
    // Creates the character's record (id word and exists word).
    save_writer& chr_exists(int chr_id);
    // Joins the character as a companion (record words and roster flags of
    // the area in use).
    save_writer& companion(int chr_id, bool released);
    // Enters an opponent for a character with its NEW mark (v2 area).
    save_writer& opponent_v2(int lead, int teki);
    // A party row as party_rec_fix leaves an empty one.
    save_writer& party_row_fixed(int row);
    // The outcome a one-on-one match against `teki` leaves when the lead
    // wins, before the menus apply it: the lead first, the opponent bust.
    save_writer& pending_win(int teki, uint32_t play_total);

private:
    bytes_t data_;
};

// The named presets of mksave: "new" and "started". False for another name.
bool save_preset(const std::string& name, const std::string& hero_name_cp932, save_writer& out);

// --- the preset of a won match: "started" with the outcome a one-on-one
// match against opponent 3 leaves when the lead wins.
constexpr int SAVE_WON_OPPONENT = 3;
save_writer save_won_preset(const std::string& hero_name_cp932);
// The named fields of a slot file image as one JSON object, or of a system
// file (told by its size; "kind": "system"); a file of another size gives
// {"size": n, "error": ...}. valid, when given, says whether the file is a
// system file or a slot that passes the record check.
std::string save_fields_json(const bytes_t& data, bool* valid = nullptr);
