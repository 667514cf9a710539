// The demo set's own check (see demo_check.h).
#include "tools/lib/demo_check.h"

#include "platform/data_needs.h"

#include <cstring>
#include <map>
#include <set>

#include "flow/mes_dat.h"
#include "flow/para2.h"
#include "tools/lib/mescheck.h"

namespace {

// Gathers the faults of a whole demo set in memory and reports them together. A first pass maps
// each label to the archive that holds it; the start's needs and the script checker's lookups then
// rely on that map, so it has to be complete before they run. The script files and the master file
// are found by label and parsed from their bytes.
const arc_item* item_find(const std::vector<demo_archive>& archives, const char* label)
{
    for (const demo_archive& a : archives)
        for (const arc_item& i : *a.items)
            if (i.label == label)
                return &i;
    return nullptr;
}

}  // namespace

bool demo_set_check(const std::vector<demo_archive>& archives, std::string& error)
{
    std::vector<std::string> faults;
    std::map<std::string, std::string> where;
    for (const demo_archive& a : archives)
        for (const arc_item& i : *a.items) {
            // emplace keeps the first entry, so a repeated label is reported against the archive
            // that had it first. A repeat within one archive counts too.
            const auto [at, fresh] = where.emplace(i.label, a.name);
            if (!fresh)
                faults.push_back("label " + i.label + " is in both " + at->second + " and " + a.name);
        }

    // Every label the start asks of an archive is in that archive.
    for (const cls_filectrl_need& need : game_data_needs())
        for (const demo_archive& a : archives)
            if (std::strcmp(a.name, need.archive) == 0) {
                const auto at = where.find(need.label);
                if (at == where.end() || at->second != a.name)
                    faults.push_back("label " + need.label + ", which the start asks of " + a.name + ", is not in it");
            }

    mescheck_opts opts;
    opts.label_known = [&](const std::string& l) { return where.count(l) > 0; };
    for (const char* label : {MES_LABEL_00, MES_LABEL_01}) {
        const arc_item* file = item_find(archives, label);
        if (!file) {
            faults.push_back(std::string("the script file ") + label + " is missing");
            continue;
        }
        std::string why;
        // The line checker runs only on a file that passes this test; a failure moves on to the
        // next script file, so both get reported.
        if (!mes_dat_check(file->data.data(), file->data.size(), why, label)) {
            faults.push_back(why);
            continue;
        }
        for (const mescheck_fault& f : mescheck_file(file->data, label, opts))
            faults.push_back(f.text());
    }
    if (const arc_item* master = item_find(archives, PARA2_LABEL)) {
        para2_tables tables;
        std::string why;
        // Only the result of the parse matters; the tables are dropped.
        if (!para2_parse(master->data.data(), master->data.size(), tables, why))
            faults.push_back("the master file does not load: " + why);
    } else {
        faults.push_back(std::string("the master file ") + PARA2_LABEL + " is missing");
    }

    // On success error is left untouched.
    if (faults.empty())
        return true;
    error = "the demo set fails its own check, nothing was written:";
    for (const std::string& f : faults)
        error += "\n  " + f;
    return false;
}
