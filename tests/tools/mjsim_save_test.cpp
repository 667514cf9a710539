// mjsim's save mode: the won-match preset applied by the result step, and a
// seeded match set up from the started preset, played, applied and written
// back, the same for the same seed.
#include "tools/lib/mjsim.h"
#include "tools/lib/mjsim_save.h"

#include "flow/keka.h"
#include "flow/save.h"
#include "temp_dir.h"
#include "tools/lib/save_writer.h"
#include "tools/lib/tool_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string run_save(const std::string& path, uint32_t seed, int vs, int& code)
{
    mjsim_opts o;
    o.save_file = path;
    o.vs = vs;
    o.seed = seed;
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* out = open_memstream(&buf, &len);
    code = mjsim_save_main(o, out);
    std::fclose(out);
    std::string text(buf, len);
    std::free(buf);
    return text;
}

}  // namespace

TEST(MjsimSave, TheWonPresetIsAppliedAsTheMenusApplyIt)
{
    save_writer w = save_won_preset("テスト");
    auto rec = std::make_unique<gameflag_rec>();
    std::memcpy(rec.get(), w.bytes().data(), GAMEFLAG_REC_SIZE);
    save_rec = rec.get();
    save_chr_base = rec.get();
    save_v2 = &rec->v2;
    keka_apply();
    EXPECT_EQ(rec->match_won, 0u);
    EXPECT_EQ(rec->result_applied, 1u);
    EXPECT_EQ(rec->v2.beaten[3][0], 1);
    EXPECT_EQ(rec->chr_v2[40].wins[3][0], 1);
    EXPECT_EQ(rec->chr[40].win_total, 1);
    EXPECT_EQ(rec->win_total, 1u);
    EXPECT_EQ(rec->v2.released[3], 1u);
    EXPECT_EQ(rec->evt_pending[0], 1u);  // the follow-up story event of 3
    EXPECT_EQ(rec->evt_pending[1], 3u);
    EXPECT_EQ(rec->evt_pending[2], 1u);
    EXPECT_EQ(rec->info_slot[(28032 - 28024) / 4], 1u);  // release news: 3
    EXPECT_EQ(rec->info_slot[(28036 - 28024) / 4], 3u);
    // Opponent 3 sits on map node 2, whose neighbours hold 7 and 20.
    EXPECT_NE(rec->v2.teki_state[7], 0u);
    EXPECT_NE(rec->v2.teki_state[20], 0u);
    save_ptr_clear();
}

TEST(MjsimSave, ASeededMatchFromTheStartedPresetRepeatsAndIsApplied)
{
    TempDir dir;
    const save_writer start = save_writer::started("テスト", 1);
    std::string outputs[2];
    bytes_t files[2];
    for (int k = 0; k < 2; ++k) {
        const std::string path = dir / ("TAV_00" + std::to_string(k + 1) + ".SAV");
        ASSERT_TRUE(tool_write_file(path, start.bytes()));
        int code = -1;
        outputs[k] = run_save(path, 7, 3, code);
        ASSERT_EQ(code, 0) << outputs[k];
        ASSERT_TRUE(tool_read_file(path, files[k]));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    ASSERT_EQ(files[0].size(), GAMEFLAG_REC_SIZE);
    EXPECT_TRUE(files[0] == files[1]);
    const gameflag_rec& r = *reinterpret_cast<const gameflag_rec*>(files[0].data());
    EXPECT_EQ(r.match_won, 0u);  // consumed
    EXPECT_EQ(r.match_lost, 0u);
    EXPECT_EQ(r.last_teki, 3);
    EXPECT_EQ(r.play_total, 1u);
    const bool won = outputs[0].find("\"won\":1") != std::string::npos;
    const bool lost = outputs[0].find("\"lost\":1") != std::string::npos;
    EXPECT_FALSE(won && lost);
    EXPECT_EQ(r.result_applied, won || lost ? 1u : 0u);
    EXPECT_EQ(r.v2.beaten[3][0], won ? 1 : 0);
    EXPECT_EQ(r.evt_pending[0], won ? 1u : 0u);
    EXPECT_EQ(r.chr_v2[40].losses[3][0], lost ? 1 : 0);
    EXPECT_EQ(r.lose_total, lost ? 1u : 0u);
    std::string why;
    EXPECT_TRUE(save_rec_check(r, why)) << why;
}

TEST(MjsimSave, ARefusedFileIsLeftAsItWas)
{
    TempDir dir;
    const std::string path = dir / "BAD.SAV";
    const bytes_t bad(4000, 0x11);
    ASSERT_TRUE(tool_write_file(path, bad));
    int code = -1;
    testing::internal::CaptureStderr();
    run_save(path, 1, 3, code);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("refused"), std::string::npos) << err;
    bytes_t after;
    ASSERT_TRUE(tool_read_file(path, after));
    EXPECT_EQ(after, bad);

    const char* const argv[] = {"mjsim", "--save", "X.SAV"};
    mjsim_opts o;
    std::string error;
    EXPECT_FALSE(mjsim_parse(3, argv, o, error));  // --vs is missing
    const char* const argv2[] = {"mjsim", "--save", "X.SAV", "--vs", "300"};
    EXPECT_FALSE(mjsim_parse(5, argv2, o, error));
    // A slot's match has two seats: four (or both layouts) is refused, not
    // played as two.
    const char* const four[] = {"mjsim", "--save", "X.SAV", "--vs", "3", "--seats", "4"};
    EXPECT_FALSE(mjsim_parse(7, four, o, error));
    EXPECT_NE(error.find("--seats 4 goes without --save"), std::string::npos) << error;
    const char* const both[] = {"mjsim", "--seats", "both", "--save", "X.SAV", "--vs", "3"};
    EXPECT_FALSE(mjsim_parse(7, both, o, error));
    const char* const two[] = {"mjsim", "--save", "X.SAV", "--vs", "3", "--seats", "2"};
    EXPECT_TRUE(mjsim_parse(7, two, o, error)) << error;
}

namespace {

// The summary line of `n` seeded matches from the started game with the
// start partner chosen, against opponent `vs`; the file is left as it was.
std::string rate_summary(const std::string& path, int partner, int vs, int n)
{
    mjsim_opts o;
    o.save_file = path;
    o.vs = vs;
    o.partner = partner;
    o.seed = 1;
    o.matches = n;
    o.matches_given = true;
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* out = open_memstream(&buf, &len);
    const int code = mjsim_save_main(o, out);
    std::fclose(out);
    const std::string text(buf, len);
    std::free(buf);
    EXPECT_EQ(code, 0) << text;
    const size_t at = text.find("{\"summary\":");
    EXPECT_NE(at, std::string::npos) << text;
    return at == std::string::npos ? std::string() : text.substr(at);
}

// A number of the summary, found by its field name; -1 when absent.
double summary_value(const std::string& sum, const char* field)
{
    const std::string key = std::string("\"") + field + "\":";
    const size_t at = sum.find(key);
    EXPECT_NE(at, std::string::npos) << field << " in " << sum;
    return at == std::string::npos ? -1 : std::atof(sum.c_str() + at + key.size());
}

// The lead's share of won matches.
double won_share(const std::string& path, int partner, int vs, int n)
{
    return summary_value(rate_summary(path, partner, vs, n), "win_rate");
}

}  // namespace

// A new game's party (the hero and any start partner: each owns the point
// absorb) against the opponents the board offers, the computer playing both
// sides: the first opponent on the board (the one after the partner, for
// the partner who heads it) is won most of the time, a two-star one less
// often and the strongest seldom; against the strongest, ノエル, wins are
// settled under her rule changes. (`mjsim --save FILE --partner 16 --vs 38
// --matches 200`.)
TEST(MjsimSave, TheFirstOpponentsAreWonMostOfTheTimeTheStrongestSeldom)
{
    TempDir dir;
    const std::string path = dir / "TAV_001.SAV";
    const save_writer start = save_writer::started("テスト", 1);
    ASSERT_TRUE(tool_write_file(path, start.bytes()));
    for (const int partner : {38, 3, 16, 34, 37, 28}) {
        const int first = partner == 38 ? 3 : 38;
        EXPECT_GE(won_share(path, partner, first, 40), 0.6) << "partner " << partner << " against " << first;
    }
    const double story_first = won_share(path, 16, 3, 40);
    const double two_star = won_share(path, 38, 16, 40);
    const std::string strongest_sum = rate_summary(path, 16, 37, 40);
    const double strongest = summary_value(strongest_sum, "win_rate");
    EXPECT_GE(story_first, 0.6);
    EXPECT_LT(two_star, 0.8) << "a two-star opponent is a higher bar than the first";
    EXPECT_LT(strongest, 0.5);
    // The strongest opponent's rule changer and ミナト's yakuman seal stand
    // at some of the wins ("wins_under" of the summary).
    EXPECT_GT(summary_value(strongest_sum, "rule_mode"), 0) << strongest_sum;
    EXPECT_GT(summary_value(strongest_sum, "yakuman_sealed"), 0) << strongest_sum;
    bytes_t after;
    ASSERT_TRUE(tool_read_file(path, after));
    EXPECT_TRUE(after == start.bytes());  // measuring writes nothing
}
