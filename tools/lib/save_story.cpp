// The presets of the story's first and last stretch.
#include "tools/lib/save_story.h"

#include "flow/evt_content.h"
#include "flow/save.h"
#include "flow/roster.h"
#include "flow/unlock.h"

namespace {

void beaten(gameflag_rec& r, int lead, int teki)
{
    r.v2.beaten[teki][0] = 1;
    r.chr_v2[lead].wins[teki][0] = 1;
}

}  // namespace

save_writer save_story_start_preset(const std::string& hero_name_cp932)
{
    save_writer w = save_writer::started(hero_name_cp932, STORY_PARTNER);
    gameflag_rec& r = w.rec();
    beaten(r, 40, STORY_FIRST);
    r.play_total = 1;
    r.win_total = 1;
    r.evt_seen[404] = 1;  // the follow-up of the first win against 3
    r.script_flag[EVT_FLAG_DEMO_C03_WON] = 1;
    w.companion(STORY_FIRST, true);
    // A new game puts the start partner beside the hero in every party row,
    // and the first run's party took the new companion into the current one.
    for (party_rec& p : r.party) {
        p.member[0] = STORY_PARTNER;
        p.count = 4;
    }
    r.party[0].member[1] = STORY_FIRST;
    r.party[0].count = 3;
    // The new companion was made the featured character in the camp.
    r.partner = STORY_FIRST;
    return w;
}

save_writer save_story_progress_preset(const std::string& hero_name_cp932)
{
    save_writer w = save_story_start_preset(hero_name_cp932);
    save_story_progress_apply(w);
    return w;
}

save_writer save_story_end_preset(const std::string& hero_name_cp932)
{
    save_writer w = save_story_start_preset(hero_name_cp932);
    save_story_end_apply(w);
    return w;
}

void save_story_end_apply(save_writer& w)
{
    save_story_progress_apply(w);
    save_story_last_win_apply(w);
}

void save_story_progress_apply(save_writer& w)
{
    gameflag_rec& r = w.rec();
    for (int teki : STORY_BEATEN)
        beaten(r, 40, teki);
    // Four map opponents beaten open the four-player match; the wars were
    // opened too. Both notices were read.
    r.prog_flag[PROG_P4] = 2;
    r.prog_flag[PROG_WARS] = 2;
    w.companion(34, true).companion(28, true);
    // The wars as their last won match leaves them: every place beaten, the
    // seventh opponent's notice read, the clear to announce.
    static const int wars_teki[WARS_TEKI_USED] = {1, 5, 9, 13, 20, 24, 38};
    r.wars_head = 1;
    r.wars_chr = STORY_WARS_CHR;
    r.wars_diff = 0;
    r.wars_camp_chr = 40;
    for (int i = 0; i < WARS_TEKI_USED; ++i) {
        r.wars_teki[i] = wars_teki[i];
        r.wars_beaten[i] = 1;
    }
    r.wars_open = 2;
    r.wars_cleared = 1;
    r.chr[STORY_WARS_CHR].clear_cnt[0] = 1;
    r.chr[STORY_WARS_CHR].grade_b = 1;
    // Ending 1 comes when every character of the cast is beaten at rank 2:
    // all are but the last opponent, and the matches are played at rank 2.
    // The rank stays at 2 only with EXPERT open (the root menu puts it back
    // to 0 otherwise); it was opened, not yet announced.
    r.difficulty = 2;
    r.expert_a = 1;
    for (const int* id = cast_a_list; *id >= 0; ++id)
        if (*id != STORY_LAST)
            r.v2.beaten[*id][2] = 1;
    r.play_total = 6;
    r.win_total = 4;
}

void save_story_last_win_apply(save_writer& w)
{
    // Its start counted the match played.
    w.pending_win(STORY_LAST, 7);
}
