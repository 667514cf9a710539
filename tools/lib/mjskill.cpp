// mjskill (see mjskill.h).
#include "tools/lib/mjskill.h"

#include <cstdlib>
#include <memory>
#include <cstring>

#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "cp932.h"
#include "flow/para2.h"
#include "skills/schk.h"
#include "skills/waza_list.h"
#include "tools/lib/demo_skills.h"
#include "tools/lib/json_lite.h"
#include "tools/lib/skill_fixture.h"
#include "tools/lib/tool_io.h"

namespace {

bool parse_int(const std::string& s, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < -1000000000L || v > 1000000000L)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The master file of a game folder: the label's data in DIR/TAV_BASE.DAT.
bool data_master_file(const std::string& dir, bytes_t& image, std::string& err)
{
    const std::string path = dir + "/TAV_BASE.DAT";
    cls_filectrl_file arc{};
    if (!cls_filectrl_arc_open(&arc, path.c_str())) {
        err = path + ": not a data archive";
        return false;
    }
    bool found = false;
    uint32_t offset = 0, size = 0;
    for (uint32_t i = 0; i < arc.count; ++i) {
        const cls_filectrl_dir& d = arc.dir[i];
        if (std::strncmp(d.name, PARA2_LABEL, sizeof d.name) == 0 && d.type != CLS_FILECTRL_TYPE_LINK) {
            found = true;
            offset = d.offset;
            size = d.size;
        }
    }
    mem_tag_free(arc.head);
    mem_tag_free(arc.dir);
    if (!found) {
        err = path + ": no entry " + PARA2_LABEL;
        return false;
    }
    bytes_t whole;
    if (!tool_read_file(path, whole) || offset > whole.size() || size > whole.size() - offset) {
        err = path + ": entry " + PARA2_LABEL + " lies outside the file";
        return false;
    }
    image.assign(whole.begin() + offset, whole.begin() + offset + size);
    return true;
}

}  // namespace

int mjskill_run(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    if (args.empty() || args[0] != "list") {
        err = "usage: mjskill list [--seed N] [--timing T] [--data DIR]";
        return 1;
    }
    int seed = 1, timing = 2;
    std::string data;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--seed" && has_value && parse_int(args[i + 1], seed)) {
            ++i;
        } else if (a == "--timing" && has_value && parse_int(args[i + 1], timing)) {
            ++i;
        } else if (a == "--data" && has_value) {
            data = args[++i];
        } else {
            err = "mjskill: bad argument " + a;
            return 1;
        }
    }

    std::unique_ptr<skill_fixture> fx;
    if (data.empty()) {
        fx = std::make_unique<skill_fixture>(static_cast<uint32_t>(seed));
    } else {
        bytes_t image;
        if (!data_master_file(data, image, err))
            return 2;
        fx = std::make_unique<skill_fixture>(static_cast<uint32_t>(seed), image, err);
    }
    if (!fx->ok()) {
        if (err.empty())
            err = "mjskill: the master file was refused";
        return 2;
    }

    mjbtlteam& team = fx->team(0);
    const int n = waza_list(timing, team, &fx->seat(0), &fx->team(1), &fx->seat(1));
    btl_member& m = fx->member(0, 0);
    for (int k = 0; k < m.waza_count && k < MEMBER_WAZA_MAX; ++k) {
        waza_rec& w = m.waza[k];
        bool listed = false;
        for (int i = 0; i < n; ++i)
            listed = listed || g_waza_list.ent[i].waza == &w;
        out += "{\"id\":" + std::to_string(w.waza_id) + ",\"name\":";
        json_put_string(out, cp932_to_utf8(std::string_view(w.name, strnlen(w.name, sizeof w.name))));
        out += ",\"kind\":" + std::to_string(w.kind) + ",\"type\":" + std::to_string(w.kouka_type) +
               ",\"timing\":" + std::to_string(w.timing) + ",\"schk\":" + std::to_string(schk(w, team)) +
               ",\"listed\":" + (listed ? "true" : "false") + "}\n";
    }
    return 0;
}
