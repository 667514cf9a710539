// The last frame's logic time for the sound services, and the label loads
// they share.
#include "app/sound_link.h"

#include "app/filectrl.h"
#include "app/mem_tag.h"
#include "platform/game_sound.h"
#include "platform/log.h"
#include "platform/window_proc.h"

#include <cstdio>
#include <cstring>
#include <set>

int snd_logic_tick() {
    int fps = static_cast<int>(g_MeasuredFps);
    if (fps <= 0 || fps >= 55)
        fps = 60;
    else if (fps < 15)
        fps = 12;
    // The divisor is 12 to 60 here, so the result runs from 80 down to 16; a measured 54.9
    // truncates to 54 and gives 17.
    return 960 / fps;
}

void* snd_label_load(const char* label, uint32_t extra, uint32_t* size) {
    cls_filectrl_fileid id;
    if (label == nullptr || !cls_filectrl_label_get(label, &id)) return nullptr;
    const uint32_t bytes = cls_filectrl_file_size(&id);
    // Keeps bytes + extra from wrapping in 32 bits, which would make the block smaller than the
    // data.
    if (bytes > 0xFFFFFFFFu - extra) return nullptr;
    // An empty file with no extra still gets a one-byte block.
    void* mem = mem_tag_alloc(bytes + extra ? bytes + extra : 1, label);
    if (mem == nullptr) return nullptr;
    std::memset(mem, 0, bytes + extra ? bytes + extra : 1);
    if (cls_filectrl_fileload_fileid(&id, mem, bytes + extra) == nullptr) {
        mem_tag_free(mem);
        return nullptr;
    }
    *size = bytes;
    return mem;
}

void snd_data_fault(const std::string& source) {
    const std::string& why = CoreSound::DataFault();
    static std::set<std::string> named;
    // The empty test comes first, so a call without a fault text does not use up the source's
    // single report.
    if (why.empty() || !named.insert(source).second) return;
    std::fprintf(stderr, "tav: %s cannot be played: %s\n", source.c_str(), why.c_str());
    LogTxtPrintf("%s cannot be played: %s\n", source.c_str(), why.c_str());
}

std::string snd_label_source(const char* label) {
    return std::string(label) + " in " + cls_filectrl_label_archive(label);
}
