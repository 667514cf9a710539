// The sound services' links to the system file, the data archives and the
// main loop. Until those are part of the application, this keeps a system
// file image of its own (with the defaults the services need), a table of
// labels defined by the caller, and the activation flag and frame time as
// set by the caller.
#include "app/sound_link.h"

#include <cstring>
#include <map>

namespace {

constexpr uint32_t SYS_SIZE = 42192;

struct SysImage {
    uint8_t bytes[SYS_SIZE] = {};
    SysImage() {
        put32(SYS_BGM_VOLUME, 6);
        put32(SYS_VOICE_VOLUME, 7);
        put32(SYS_SE_VOLUME, 7);
        bytes[SYS_VOICE_ON] = 1;
        bytes[SYS_BGM_ON] = 1;
        bytes[SYS_SE_ON] = 1;
        const uint8_t kinds[4] = {100, 91, 90, 92};
        std::memcpy(bytes + SYS_VOICE_KIND_VOLUME, kinds, 4);
        std::memset(bytes + SYS_SPEAKER_VOLUME, 100, 240);
    }
    void put32(uint32_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[off + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

SysImage g_sys;
std::map<std::string, std::vector<uint8_t>> g_labels;
bool g_active = true;
int g_tick = 16;

}  // namespace

uint32_t snd_sys_u32(uint32_t offset) {
    if (offset + 4 > SYS_SIZE) return 0;
    const uint8_t* p = g_sys.bytes + offset;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint8_t snd_sys_u8(uint32_t offset) { return offset < SYS_SIZE ? g_sys.bytes[offset] : 0; }

bool snd_label_find(const char* label, uint32_t* size) {
    auto it = g_labels.find(label ? label : "");
    if (it == g_labels.end()) return false;
    if (size) *size = static_cast<uint32_t>(it->second.size());
    return true;
}

bool snd_label_load(const char* label, void* buffer) {
    auto it = g_labels.find(label ? label : "");
    if (it == g_labels.end() || buffer == nullptr) return false;
    if (!it->second.empty()) std::memcpy(buffer, it->second.data(), it->second.size());
    return true;
}

bool snd_app_active() { return g_active; }
int snd_logic_tick() { return g_tick; }

void snd_debug_print(const char*, ...) {}

void snd_sys_set_u32(uint32_t offset, uint32_t value) {
    if (offset + 4 <= SYS_SIZE) g_sys.put32(offset, value);
}
void snd_sys_set_u8(uint32_t offset, uint8_t value) {
    if (offset < SYS_SIZE) g_sys.bytes[offset] = value;
}
void snd_label_define(const char* label, const std::vector<uint8_t>& data) { g_labels[label] = data; }
void snd_label_clear() { g_labels.clear(); }
void snd_app_active_set(bool active) { g_active = active; }
void snd_logic_tick_set(int tick) { g_tick = tick; }
