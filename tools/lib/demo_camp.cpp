// The camp's part of the demo data.
#include "tools/lib/demo_camp.h"

#include "camp/camp_job.h"
#include "tools/lib/demo_chr.h"
#include "tools/lib/para2_writer.h"

void demo_camp_rows(para2_writer& w)
{
    // Own EX abilities of the demo cast (21..32) and a few shared ones.
    static const char* const bound[] = {"仲間の絆", "鉄壁の守り", "見切り", "先読み", "鉄の心", "強運",
                                        "早上がり", "引き寄せ", "読み筋", "集中", "平常心", "勝負勘"};
    for (int i = 0; i < 12; ++i)
        w.item(21 + i).name(bound[i]).desc("仲間だけが使える力").kind(20);
    w.item(71).name("小さな幸運").desc("少しだけ運が良くなる").kind(20);
    w.item(72).name("守りの構え").desc("振り込みにくくなる").kind(20);
    w.item(105).name("大きな幸運").desc("運が良くなる").kind(20);
    // The hero's jobs are items: the abilities page sells them by these rows.
    for (int j = 2; j <= 70; j = j == 11 ? 61 : j + 1)
        w.item(j).name(demo_hero_job_name(j)).desc("主人公の職業").kind(21);
}

const char* demo_hero_job_name(int job)
{
    if (job >= 2 && job <= 11)
        return camp_job_name_get(job);
    if (job >= 61 && job <= 70)
        return camp_job_name_get(job - 41);
    return "";
}

save_writer save_camp_preset(const std::string& hero_name_cp932)
{
    save_writer w = save_writer::started(hero_name_cp932, DEMO_PARTNER);
    gameflag_rec& r = w.rec();
    w.money(CAMP_PRESET_QP, CAMP_PRESET_EMBERS);
    for (int id : {3, 38})
        w.chr_exists(id).companion(id, true);
    r.item_count[21] = 1;  // the partner's own EX ability
    r.item_count[71] = 1;
    r.item_count[2] = 1;   // job 2 bought
    r.job_waza_cnt = 1;    // job skills learned: the hero's EX button shows
    r.job_waza[0] = 1;
    for (int row = 0; row < 4; ++row)
        w.party_row_fixed(row);
    return w;
}
