// The save record in use, the slot files and the save accessors.
#include "flow/save.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/file_io.h"
#include "app/gameflag.h"
#include "app/page_block.h"
#include "app/sys_file.h"
#include "flow/para2.h"
#include "flow/run_watch.h"
#include "flow/scene.h"
#include "platform/log.h"

// save_rec, save_chr_base, save_v2 and play_time_record are moved together by point_at, so they
// refer to one record or are all null. The accessors below test for null before they use them.
gameflag_rec* save_rec;
gameflag_rec* save_chr_base;
gameflag_v2* save_v2;
// -1 stands for no slot. While it is negative, save_slot_load and slot_write do nothing and
// save_ptr_set falls back to the blank record.
int save_slot_no = -1;
char save_name_game[1024];
char save_name_sys[1024];
// Counts the saves whose record failed save_rec_check. slot_write raises it and still goes on with
// the write.
int save_fault_count;
int wars_mode_flag;

namespace {

// Both records are static: their pages are not touched until used.
gameflag_rec g_save_static;
// Stands in for the live record while no slot is chosen, so that save_rec can be read and written
// all the same. save_ptr_set zeroes it on each fallback, which drops whatever was put there
// before.
gameflag_rec g_save_blank;

// The two ids the hero can have: party_rec_fix picks 39 when the save's hero_variant is set, else
// 40.
constexpr int HERO_ID = 40;
constexpr int HERO_ID_B = 39;

void save_log(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
    LogTxtPrintf("%s\n", line);
}

void point_at(gameflag_rec* rec)
{
    save_rec = rec;
    save_chr_base = rec;
    save_v2 = rec ? &rec->v2 : nullptr;
    play_time_record = rec ? &rec->play_hours : nullptr;
}

// Reads a slot file whole into the work copy. False with the reason when
// it cannot be opened or read, or when its size is not the record's.
bool slot_read(const char* name, uint8_t* into, std::string& why, save_damage* kind = nullptr)
{
    save_damage ignored;
    save_damage& k = kind ? *kind : ignored;
    file_save_wait();  // the slot as last saved, even behind the frames
    const std::string path = game_folder_path(name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = "the file cannot be opened";
        k = SAVE_DAMAGE_UNREADABLE;
        return false;
    }
    // Both halves of the size are compared, so a file that matches the record only in its low 32
    // bits is refused too. The size must match exactly: a longer file is no more accepted than a
    // short one.
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    const uint64_t size = (uint64_t(high) << 32) | low;
    bool ok = true;
    if (size != GAMEFLAG_REC_SIZE) {
        why = "it is " + std::to_string(size) + " bytes, not the " + std::to_string(GAMEFLAG_REC_SIZE) +
              " bytes of a save record";
        k = SAVE_DAMAGE_SIZE;
        ok = false;
    } else {
        // Read in pieces that end on the record's page bounds, so that the
        // pages of the record the file leaves zero are never written.
        const size_t page = page_block_size();
        std::vector<uint8_t> piece(page * 16);
        uint32_t at = 0;
        while (ok && at < GAMEFLAG_REC_SIZE) {
            // Only the first piece is shortened. With 4096-byte pages the buffer is 65536 bytes;
            // if into starts 256 bytes into a page, the first read takes 65280 and ends on a page
            // bound, and the later ones take 65536 until the remainder.
            const size_t to_bound = piece.size() - uintptr_t(into + at) % page;
            const DWORD want = DWORD(std::min<size_t>(to_bound, GAMEFLAG_REC_SIZE - at));
            DWORD got = 0;
            // ReadFile can succeed with fewer bytes than asked at the end of the file, so the
            // count is compared as well as the result.
            if (!ReadFile(file, piece.data(), want, &got, nullptr) || got != want) {
                why = "it could not be read whole";
                k = SAVE_DAMAGE_UNREADABLE;
                ok = false;
                break;
            }
            page_block_copy(into + at, piece.data(), want);
            at += want;
        }
    }
    CloseHandle(file);
    return ok;
}

bool in_list(int v, const int* list, int n)
{
    for (int i = 0; i < n; ++i)
        if (list[i] == v)
            return true;
    return false;
}

// The abilities bound to one character (an EX word holding one is kept only
// under that character).
bool ability_chr_bound(int a) { return (a >= 21 && a <= 60) || (a >= 130 && a <= 159); }

}  // namespace

gameflag_rec* save_static_rec() { return &g_save_static; }
gameflag_rec* save_blank_rec() { return &g_save_blank; }

// Must be called again whenever save_slot_no or gameflag changes, since the pointers are not
// worked out on use. After it save_rec is never null: it is the live record, or the freshly zeroed
// blank one.
void save_ptr_set()
{
    if (gameflag && save_slot_no >= 0) {
        point_at(reinterpret_cast<gameflag_rec*>(gameflag));
        return;
    }
    page_block_zero(&g_save_blank, sizeof g_save_blank);
    point_at(&g_save_blank);
}

void save_ptr_clear() { point_at(nullptr); }

// Gives 0 for every slot while slot files are disabled, without looking at the disk.
int save_slot_exist(int slot)
{
    if (!gameflag_file.enabled)
        return 0;
    return file_exist(save_file_name(slot));
}

int save_last_slot_exist() { return save_slot_exist(int(sys_file.last_slot)); }

// The switch has no default, so a compiler can warn when a new kind of damage has no text.
// SAVE_DAMAGE_NONE and values outside the enumeration end at the empty string.
const char* save_damage_text(save_damage kind)
{
    switch (kind) {
    case SAVE_DAMAGE_NONE:
        break;
    case SAVE_DAMAGE_MISSING:
        return "ファイルがありません";
    case SAVE_DAMAGE_UNREADABLE:
        return "ファイルを読み込めません";
    case SAVE_DAMAGE_SIZE:
        return "ファイルの大きさが違います";
    case SAVE_DAMAGE_BLANK:
        return "データが空です";
    case SAVE_DAMAGE_NAME:
        return "主人公の名前が壊れています";
    case SAVE_DAMAGE_TIME:
        return "プレイ時間が壊れています";
    case SAVE_DAMAGE_MONEY:
        return "所持金が上限を超えています";
    case SAVE_DAMAGE_FIELD:
        return "進行状況の値が範囲外です";
    case SAVE_DAMAGE_CHR:
        return "キャラクターの記録が壊れています";
    }
    return "";
}

// Stops at the first fault, with why as the log's words and kind as the one the screen's text is
// chosen by. Tests run from the head of the record to the character records, and the record itself
// is never changed. kind may be null.
bool save_rec_check(const gameflag_rec& rec, std::string& why, save_damage* kind)
{
    save_damage ignored;
    save_damage& k = kind ? *kind : ignored;
    // The name is used as a C string, so a zero byte must lie inside the field itself; otherwise a
    // reader would run on into the fields behind it.
    if (!std::memchr(rec.hero_name, 0, sizeof rec.hero_name)) {
        why = "the hero name is not terminated within its 36 bytes";
        k = SAVE_DAMAGE_NAME;
        return false;
    }
    if (rec.play_minutes >= 60 || rec.play_seconds >= 60) {
        why = "the play time holds " + std::to_string(rec.play_minutes) + " minutes and " +
              std::to_string(rec.play_seconds) + " seconds";
        k = SAVE_DAMAGE_TIME;
        return false;
    }
    if (rec.qp > SAVE_MONEY_MAX || rec.ember > SAVE_MONEY_MAX) {
        why = "QP " + std::to_string(rec.qp) + " or embers " + std::to_string(rec.ember) + " above 999999";
        k = SAVE_DAMAGE_MONEY;
        return false;
    }
    if (!save_fields_check(rec, why, kind))
        return false;
    // A record whose head is zero from its first byte has lost it: it would
    // load as a nameless hero on a blank lead. (A record the game wrote
    // always holds the name entry's name there.)
    {
        constexpr size_t kHead = 4096;
        const auto* head = reinterpret_cast<const unsigned char*>(&rec);
        const size_t n = std::min(kHead, sizeof rec);
        if (std::all_of(head, head + n, [](unsigned char b) { return b == 0; })) {
            why = "the hero name is empty (the record's first 4 KB are zero)";
            k = SAVE_DAMAGE_NAME;
            return false;
        }
    }
    // A record never written reads zero, which passes: its pages are not
    // read (each would be faulted in for nothing, most of the check's time).
    const std::vector<bool> absent = page_block_absent(&rec, sizeof rec);
    const size_t page = page_block_size();
    // absent has one entry per page, counted from the page the record starts in. If the record
    // starts in page 100, a field in page 103 is looked up at index 3.
    const uintptr_t first = uintptr_t(&rec) / page;
    // True only when every page the field touches is absent. A field that crosses a page bound
    // needs both, and a page outside the list counts as written, so in doubt the field is read.
    const auto unwritten = [&](const void* at, size_t n) {
        for (uintptr_t q = uintptr_t(at) / page; q <= (uintptr_t(at) + n - 1) / page; ++q)
            if (q - first >= absent.size() || !absent[q - first])
                return false;
        return true;
    };
    for (int id = 0; id < CHR_REC_COUNT; ++id) {
        const chr_rec& c = rec.chr[id];
        if (unwritten(&c.chr_id, sizeof c.chr_id) && unwritten(&c.exists, sizeof c.exists))
            continue;
        // A used record names its own index. Zero is let through because a record that was never
        // filled in reads that way.
        if (c.chr_id != 0 && c.chr_id != id) {
            why = "character record " + std::to_string(id) + " names character " + std::to_string(c.chr_id);
            k = SAVE_DAMAGE_CHR;
            return false;
        }
        if (c.exists != 0 && c.exists != 1) {
            why = "character record " + std::to_string(id) + " has the exists word " + std::to_string(c.exists);
            k = SAVE_DAMAGE_CHR;
            return false;
        }
    }
    return true;
}

// The size is tested first because the cast lets save_rec_check read a whole record from data.
bool save_image_check(const uint8_t* data, uint64_t size, std::string& why)
{
    if (size != GAMEFLAG_REC_SIZE) {
        why = "it is " + std::to_string(size) + " bytes, not the " + std::to_string(GAMEFLAG_REC_SIZE) +
              " bytes of a save record";
        return false;
    }
    return save_rec_check(*reinterpret_cast<const gameflag_rec*>(data), why);
}

// Loads the slot in save_slot_no, which the caller sets beforehand. The file goes into the work
// copy gameflag_w and is checked there, so a refused file leaves the live record and the play time
// counter as they were. Returns 1 when loaded, else 0.
int save_slot_load()
{
    if (save_slot_no < 0 || !gameflag || !gameflag_w)
        return 0;
    const char* name = save_file_name(save_slot_no);
    std::string why;
    if (!slot_read(name, gameflag_w, why) ||
        !save_rec_check(*reinterpret_cast<const gameflag_rec*>(gameflag_w), why)) {
        char line[1400];
        std::snprintf(line, sizeof line, "%s: refused: %s", name, why.c_str());
        save_log(line);
        return 0;
    }
    // The counter belongs to the session before the load. Left standing, its time would be added
    // to the loaded record.
    play_time_cnt = 0;
    page_block_copy(gameflag, gameflag_w, GAMEFLAG_REC_SIZE);
    // The work copy is done with: its pages go back.
    page_block_zero(gameflag_w, GAMEFLAG_REC_SIZE);
    save_ptr_set();
    return 1;
}

// Tries slots 1 to 4 in turn, each good one replacing the last, so the highest slot that loads
// stays in use. If 1 and 3 load and 4 is refused, save_slot_no returns to 3, whose record is still
// the live one.
void save_slot_scan()
{
    for (int n = 1; n <= 4; ++n) {
        if (!save_slot_exist(n))
            continue;
        const int before = save_slot_no;
        save_slot_no = n;
        if (!save_slot_load())
            save_slot_no = before;
    }
    save_sys_write();
}

// Starts a record from zero in the live block, or in the blank record when no slot is chosen.
// Nothing is written to disk here. A negative difficulty becomes 1.
void save_new_game(int difficulty, const char* name)
{
    if (gameflag)
        page_block_zero(gameflag, GAMEFLAG_REC_SIZE);
    save_ptr_set();
    // The field is zeroed and at most its size less one is copied, so a long name is cut and still
    // ends in the zero that save_rec_check asks for.
    std::memset(save_rec->hero_name, 0, sizeof save_rec->hero_name);
    if (name)
        std::strncpy(save_rec->hero_name, name, sizeof save_rec->hero_name - 1);
    save_rec->difficulty = difficulty >= 0 ? difficulty : 1;
    // Marks the first step of save_upgrade_chk as done, since a new record has no old layout to
    // move.
    save_rec->upgrade1 = 1;
    play_time_cnt = 0;
}

namespace {

// Tells the run watch of a slot that was really written. A write behind the frames gets it as its
// callback; a direct write calls it once the file is saved.
void slot_saved(int slot, bool saved)
{
    if (saved)
        run_watch_saved(slot);
}

// The system file, written now (1 when written) or behind the frames (1).
int sys_write(bool behind)
{
    std::snprintf(save_name_sys, sizeof save_name_sys, "%s", game_folder_path(SYS_FILE_NAME).c_str());
    if (!behind)
        return file_save(SYS_FILE_NAME, &sys_file, sizeof sys_file);
    file_save_behind(SYS_FILE_NAME, &sys_file, sizeof sys_file, false);
    return 1;
}

// The slot's record, then the system file; written behind the frames (the
// answer then says the writes were asked for: how they end is said later)
// or now.
int slot_write(int force, bool behind)
{
    // Without force, save_stop holds back both files, while autosave_off holds back only the slot
    // and still writes the system file. force passes over both words. Each of these early ends
    // answers 0, even where the system file was written.
    if (save_slot_no < 0)
        return 0;
    // Set before the tests below, so the system file names this slot even when the slot's own
    // record is not written.
    sys_file.last_slot = uint32_t(save_slot_no);
    if (!save_rec) {
        sys_write(behind);
        return 0;
    }
    if (!force && save_rec->save_stop)
        return 0;
    if (!force && save_rec->autosave_off) {
        sys_write(behind);
        return 0;
    }
    // Comes before the check and the write, so that both see the record with its play time brought
    // up to date.
    play_time_fold();
    std::string why;
    // A failed check is logged and counted but does not stop the save.
    if (!save_rec_check(*save_rec, why)) {
        ++save_fault_count;
        char line[1200];
        std::snprintf(line, sizeof line, "program fault: slot %d is saved with a record that fails its check: %s",
                      save_slot_no, why.c_str());
        save_log(line);
    }
    if (!gameflag_file.enabled)
        return 0;
    const char* name = save_file_name(save_slot_no);
    std::snprintf(save_name_game, sizeof save_name_game, "%s", game_folder_path(name).c_str());
    // Saved without reading the record's empty pages, which would make them resident.
    if (behind) {
        file_save_behind(name, save_rec, GAMEFLAG_REC_SIZE, true, slot_saved, save_slot_no);
    } else {
        // When the slot cannot be written the system file is left alone as well, and the caller
        // gets 0. Past this point the answer is 1 whatever becomes of the system file.
        if (!file_save_sparse(name, save_rec, GAMEFLAG_REC_SIZE))
            return 0;
        slot_saved(save_slot_no, true);
    }
    sys_write(behind);
    return 1;
}

}  // namespace

int save_sys_write() { return sys_write(false); }

int save_slot_write_ex(int force) { return slot_write(force, false); }

int save_slot_write_behind() { return slot_write(0, true); }

// The conditions are those under which an unforced slot_write reaches the record, so no room is
// asked for a save that would not take place.
void save_slot_write_ahead()
{
    if (save_slot_no >= 0 && save_rec && !save_rec->save_stop && !save_rec->autosave_off && gameflag_file.enabled)
        file_save_behind_room(save_rec, GAMEFLAG_REC_SIZE, true);
}

int save_slot_write() { return save_slot_write_ex(0); }

// Brings a loaded record up to the present layout. Each step sets its own word first and runs once
// per record; the words are saved with it, so a later load does not repeat the step.
void save_upgrade_chk()
{
    if (!save_rec)
        return;
    if (save_rec->upgrade1 == 0) {
        save_rec->upgrade1 = 1;
        // In records 1..40 and 180..220, 16 bytes move down by 80, from offset 54264 to 54184. The
        // offsets are fixed numbers, so a change to the layout of chr_rec ahead of them would make
        // this step move the wrong bytes.
        for (int id = 1; id < CHR_REC_COUNT; ++id) {
            if (!((id >= 1 && id <= 40) || (id >= 180 && id <= 220)))
                continue;
            uint8_t* rec = reinterpret_cast<uint8_t*>(&save_rec->chr[id]);
            std::memmove(rec + 54184, rec + 54264, 16);
        }
    }
    // Characters 38 and 213 get the same totals: counts of 3 and 2 become 5 in both. A second run
    // would make them 10, which is what upgrade2 prevents.
    if (save_rec->upgrade2 == 0) {
        save_rec->upgrade2 = 1;
        chr_rec& a = save_rec->chr[38];
        chr_rec& b = save_rec->chr[213];
        int32_t* wa = &a.clear_cnt[0];
        int32_t* wb = &b.clear_cnt[0];
        // The loop below runs through eight words from clear_cnt: four of its own, then four of
        // clear_aux. These asserts stop the build if a field is moved so that the walk would leave
        // them.
        static_assert(offsetof(chr_rec, clear_aux) == offsetof(chr_rec, clear_cnt) + 16);
        static_assert(offsetof(chr_rec, grade_b) == offsetof(chr_rec, clear_cnt) + 32);
        // The sums are made unsigned because signed overflow is undefined in C++, while unsigned
        // addition wraps.
        for (int i = 0; i < 8; ++i)
            wa[i] = wb[i] = int32_t(uint32_t(wa[i]) + uint32_t(wb[i]));
        const int32_t sum = int32_t(uint32_t(a.grade_b) + uint32_t(b.grade_b));
        // grade_b is kept as a mark and not as a count: 0 and 1 give 1, and 1 and 1 also give 1.
        a.grade_b = b.grade_b = sum < 2 ? sum : 1;
    }
}

// The total stops at SAVE_MONEY_MAX, the highest value save_rec_check accepts. ember_add keeps the
// same limit.
void qp_add(uint32_t amount)
{
    if (!save_rec)
        return;
    save_rec->qp += amount;
    if (save_rec->qp >= SAVE_MONEY_MAX)
        save_rec->qp = SAVE_MONEY_MAX;
}

void ember_add(uint32_t amount)
{
    if (!save_rec)
        return;
    save_rec->ember += amount;
    if (save_rec->ember >= SAVE_MONEY_MAX)
        save_rec->ember = SAVE_MONEY_MAX;
}

// Null when no record is in use or the id is outside the array, so callers must test the result.
// The pointer leads into the live record, and writing through it changes the save.
chr_rec* chr_rec_get(int chr_id)
{
    if (!save_chr_base || chr_id < 0 || chr_id >= CHR_REC_COUNT)
        return nullptr;
    return &save_chr_base->chr[chr_id];
}

chr_rec_v2* chr_rec_v2_get(int chr_id)
{
    if (!save_chr_base || chr_id < 0 || chr_id >= CHR_REC_COUNT)
        return nullptr;
    return &save_chr_base->chr_v2[chr_id];
}

int save_v2_on() { return save_rec && save_rec->v2_on ? 1 : 0; }

namespace {

// The wars character's record while wars mode is on, else null.
chr_rec* wars_rec()
{
    // Null means that the save's own party rows are to be used. That covers wars mode being off as
    // well as a wars_chr without a record, which is logged.
    if (!wars_mode_flag || !save_rec)
        return nullptr;
    chr_rec* c = chr_rec_get(save_rec->wars_chr);
    if (!c)
        LogTxtPrintf("wars character %d has no record; the save's party rows stand in\n", save_rec->wars_chr);
    return c;
}

// Keeps a row index from a save or a caller inside the four party rows; 4 or -1 gives row 0 and a
// log line.
int row_index(int index, const char* what)
{
    if (index >= 0 && index < 4)
        return index;
    LogTxtPrintf("%s party row %d is outside 0..3; row 0 stands in\n", what, index);
    return 0;
}

}  // namespace

// The fixed party goes before all else, then the wars character's row, then the save's current
// row. The result points into the save, so edits to it are kept with the record.
party_rec* party_cur_get()
{
    if (!save_rec)
        return nullptr;
    if (save_rec->fixed_party_on)
        return &save_rec->fixed_party;
    if (chr_rec* w = wars_rec())
        return &w->wars_party[row_index(w->wars_party_idx, "wars")];
    return &save_rec->party[row_index(int(save_rec->party_cur), "current")];
}

// Does not look at fixed_party_on: while the fixed party is in use this still gives the row chosen
// beneath it.
int party_cur_index()
{
    if (!save_rec)
        return 0;
    // An index outside 0..3 reads as 0 and is left as stored.
    if (chr_rec* w = wars_rec())
        return row_index(w->wars_party_idx, "wars");
    return row_index(int(save_rec->party_cur), "current");
}

void party_cur_set(int index)
{
    if (!save_rec)
        return;
    // Here the corrected index is what gets stored, so a choice outside 0..3 selects row 0.
    index = row_index(index, "chosen");
    if (chr_rec* w = wars_rec())
        w->wars_party_idx = index;
    else
        save_rec->party_cur = uint32_t(index);
}

// Puts a party row into a usable state. A count of 0 marks a row never set up, which gets its
// defaults and empty members; a row already in use keeps its members apart from the hero's ids.
void party_rec_fix(party_rec& p)
{
    if (p.count == 0) {
        p.mark = p.count = 4;
        for (uint32_t& m : p.member)
            m = 0;
    }
    const uint32_t hero = save_rec && save_rec->hero_variant ? HERO_ID_B : HERO_ID;
    p.hero_id = hero;
    if (p.sel == 0)
        p.sel = 2;
    // The hero has a place of his own, so either of his ids among the members would put him in the
    // party twice. Both are removed, since the variant may have changed after the row was stored.
    for (uint32_t& m : p.member)
        if (m == HERO_ID || m == HERO_ID_B)
            m = 0;
    p.hero = hero;
}

// Keeps an ability in at most one place of the party. Ability 1 is the request to empty the place.
// With ex starting 25, 0, 30, setting 25 in place 1 gives 0, 25, 30, and setting it there again
// gives 0, 0, 30.
void party_ex_set(party_rec& p, int slot, int ability)
{
    if (slot < 0 || slot >= PARTY_MEMBER_PLACES)
        return;
    if (ability == 1) {
        p.ex[slot] = 0;
        return;
    }
    // The ability moves here from any other place; choosing the one the
    // place holds takes it off again (a toggle).
    const bool held = p.ex[slot] == uint32_t(ability);
    // held has to be read before this loop, which clears the chosen place too.
    for (uint32_t& e : p.ex)
        if (e == uint32_t(ability))
            e = 0;
    p.ex[slot] = held ? 0 : uint32_t(ability);
}

// Drops a character-bound ability from a place whose character is not its owner, as happens after
// a change of members. Other abilities stay, and so does the word of an empty place.
void party_ex_fix(party_rec& p)
{
    // The last of these places is the hero's, taken from p.hero, which party_rec_fix fills in.
    const uint32_t member_of[PARTY_MEMBER_PLACES] = {p.member[0], p.member[1], p.member[2], p.hero};
    for (int slot = 0; slot < PARTY_MEMBER_PLACES; ++slot) {
        const int a = int(p.ex[slot]);
        if (!ability_chr_bound(a))
            continue;
        const uint32_t m = member_of[slot];
        if (m == 0)
            continue;
        if (para2_chr_get(int(m)).ex_ability != a)
            p.ex[slot] = 0;
    }
}

// The turns are read from the first line of the level's data and count only within 1..99: 3 gives
// 3, while 0 or 100 gives 0. An unknown id, a level out of range and the kinds listed below also
// give 0.
int waza_turn_get(int waza_id, int level)
{
    if (!para2_waza_has(waza_id) || level < 0 || level >= PARA2_LEVELS)
        return 0;
    const para2_waza& w = para2_waza_get(waza_id);
    static const int no_turns[] = {9, 11, 12, 13};
    if (in_list(w.kind, no_turns, 4))
        return 0;
    const int v = w.lv[level].line[0].val_a;
    return v >= 1 && v <= 99 ? v : 0;
}

// Sorts the kinds into classes 1..4, with 0 for the rest. It is separate from the turn rule: kinds
// 9 and 11 share class 2 with kind 5, though waza_turn_get gives them no turns.
int waza_class_get(int waza_id)
{
    switch (para2_waza_get(waza_id).kind) {
    case 1: return 4;
    case 3: case 4: case 8: return 1;
    case 5: case 9: case 11: return 2;
    case 12: case 13: return 3;
    default: return 0;
    }
}

// --- slot previews (the save/load screen)

int save_slot_peek(int slot, uint8_t* into, std::string& why, save_damage* kind)
{
    if (!into || slot < 1 || slot > 4 || !save_slot_exist(slot)) {
        why = !into || slot < 1 || slot > 4 ? "no such slot" : "the file does not exist";
        if (kind)
            *kind = SAVE_DAMAGE_MISSING;
        return 0;
    }
    if (!slot_read(save_file_name(slot), into, why, kind))
        return 0;
    return save_rec_check(*reinterpret_cast<const gameflag_rec*>(into), why, kind) ? 1 : 0;
}
