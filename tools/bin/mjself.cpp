// mjself: plays whole matches of computer seats on the rules alone and
// prints one JSON object with the rates of the hands it played:
//   {"hands":N,"matches":M,"win_rate":..,"draw_rate":..,"avg_win_value":..,
//    "log_hash":"..","hands_per_second":..,"seats":[{"seat":0,"win_rate":..,
//    "deal_in_rate":..,"riichi_rate":..,"call_rate":..,"avg_win_value":..},...]}
// A broken invariant prints {"error":"...","hand":n,"seed":S} and exits 1;
// bad arguments print the usage and exit 2.
#include "tools/lib/json_lite.h"
#include "tools/lib/mjself.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    mjself_opts opts;
    std::string error;
    if (!mjself_parse(argc, argv, opts, error)) {
        std::fprintf(stderr, "mjself: %s\n%s", error.c_str(), mjself_usage);
        return 2;
    }
    std::FILE* log = nullptr;
    if (!opts.log.empty()) {
        log = std::fopen(opts.log.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "mjself: cannot write %s\n%s", opts.log.c_str(), mjself_usage);
            return 2;
        }
    }
    mjself_result r;
    const double start = mjself_clock();
    const bool ok = mjself_run(opts, r, log);
    const double secs = mjself_clock() - start;
    if (log)
        std::fclose(log);
    if (!ok) {
        std::string out = "{\"error\":";
        json_put_string(out, r.error);
        out += ",\"hand\":" + std::to_string(r.error_hand) + ",\"seed\":" + std::to_string(opts.seed) + "}";
        std::printf("%s\n", out.c_str());
        return 1;
    }
    std::printf("%s\n", mjself_format(opts, r, secs > 0 ? static_cast<double>(r.hands) / secs : 0.0).c_str());
    return 0;
}
