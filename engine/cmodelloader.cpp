// The X-file model loader: the walk of the file's data objects into frames,
// animation sets and animations.
#include "engine/cmodelloader.h"

#include "platform/anim_key.h"
#include "platform/file_layer.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

GUID type_of(ID3DXFileData* d)
{
    GUID t{};
    if (d->GetType(&t) != S_OK)
        return GUID_NULL;
    return t;
}

float f32_at(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

uint32_t u32_at(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void release_track(int32_t& track)
{
    if (track >= 0)
        ReleaseAnimKeyTrack(track);
    track = -1;
}

// Fresh tracks of n keys for the listed slots, the old ones released first;
// false (and none kept) when the pool is full.
bool fresh_tracks(std::initializer_list<int32_t*> slots, int32_t n)
{
    for (int32_t* slot : slots)
        release_track(*slot);
    for (int32_t* slot : slots)
        if ((*slot = CreateAnimKeyTrack(n)) < 0) {
            for (int32_t* s : slots)
                release_track(*s);
            return false;
        }
    return true;
}

// Key records: rotation (time, count, w, x, y, z), scale and position
// (time, count, x, y, z), matrix (time, count, 16 floats).
uint32_t record_size(uint32_t type)
{
    switch (type) {
    case 0: return 24;
    case 1:
    case 2: return 20;
    case 4: return 72;
    default: return 0;
    }
}

}  // namespace

void XObjectName(ID3DXFileData* data, char* out, size_t capacity, const char* fallback)
{
    SIZE_T size = 0;
    std::string name;
    if (data->GetName(nullptr, &size) == S_OK && size > 1) {
        name.assign(size, '\0');
        if (data->GetName(name.data(), &size) != S_OK)
            name.clear();
        name.resize(std::strlen(name.c_str()));
    }
    const std::string& text = name.empty() ? std::string(fallback) : name;
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

bool CModelLoader::ParseTransform(ID3DXFileData* data, CFrame* frame)
{
    SIZE_T size = 0;
    LPCVOID bytes = nullptr;
    if (data->Lock(&size, &bytes) != S_OK)
        return true;
    if (size == 64) {
        float m[16];
        std::memcpy(m, bytes, 64);
        frame->SetTransform(m);
    }
    data->Unlock();
    return true;
}

bool CModelLoader::ParseAnimationSet(ID3DXFileData* data, CAnimationSet* set)
{
    char name[64];
    XObjectName(data, name, sizeof name, "");
    set->SetName(name);
    SIZE_T count = 0;
    data->GetChildren(&count);
    for (SIZE_T i = 0; i < count; ++i) {
        ID3DXFileData* child = nullptr;
        if (data->GetChild(i, &child) != S_OK)
            continue;
        if (!child->IsReference() && type_of(child) == TID_D3DRMAnimation) {
            auto* animation = new (std::nothrow) CAnimation();
            if (!animation) {
                HtmlLogRed("メモリの確保に失敗");
                HtmlLogBreak();
                child->Release();
                return false;
            }
            set->AddChild(animation);
            ParseAnimation(child, animation, set);
        }
        child->Release();
    }
    return true;
}

bool CModelLoader::ParseAnimation(ID3DXFileData* data, CAnimation* a, CAnimationSet* set)
{
    uint32_t longest = 0;
    SIZE_T count = 0;
    data->GetChildren(&count);
    for (SIZE_T c = 0; c < count; ++c) {
        ID3DXFileData* child = nullptr;
        if (data->GetChild(c, &child) != S_OK)
            continue;
        SIZE_T nameSize = 0;
        if (child->GetName(nullptr, &nameSize) == S_OK && nameSize > 1) {
            char name[260];
            XObjectName(child, name, sizeof name, "");
            a->SetName(name);
            child->Release();
            continue;
        }
        SIZE_T size = 0;
        LPCVOID locked = nullptr;
        if (type_of(child) != TID_D3DRMAnimationKey || child->Lock(&size, &locked) != S_OK) {
            child->Release();
            continue;
        }
        const auto* p = static_cast<const uint8_t*>(locked);
        const uint32_t type = size >= 8 ? u32_at(p) : 3;
        const uint32_t n = size >= 8 ? u32_at(p + 4) : 0;
        const uint32_t each = record_size(type);
        // The count must fit the data the object holds.
        const bool fits = each && n > 0 && n <= 0x7FFFFFFF && (size - 8) / each >= n;
        const int32_t keys = static_cast<int32_t>(n);
        bool made = false;
        if (fits && (type == 0 || type == 4)) {
            made = type == 0 ? fresh_tracks({&a->rotationTrack}, keys)
                             : fresh_tracks({&a->rotationTrack, &a->scaleTracks[0], &a->scaleTracks[1],
                                             &a->scaleTracks[2], &a->positionTracks[0], &a->positionTracks[1],
                                             &a->positionTracks[2]},
                                            keys);
            if (made) {
                FreeAllocated(a->rotations);
                a->rotations = static_cast<D3DXQUATERNION*>(AllocZeroed((n + 1) * sizeof(D3DXQUATERNION)));
                a->rotationCount = a->rotations ? n : 0;
                if (!a->rotations)
                    made = false;
            }
        } else if (fits && (type == 1 || type == 2)) {
            int32_t* t = type == 1 ? a->scaleTracks : a->positionTracks;
            made = fresh_tracks({&t[0], &t[1], &t[2]}, keys);
        }
        for (uint32_t i = 0; made && i < n; ++i) {
            const uint8_t* r = p + 8 + static_cast<size_t>(i) * each;
            const uint32_t time = u32_at(r);
            const auto t = static_cast<float>(time);
            longest = std::max(longest, time);
            if (type == 0) {
                SetAnimKey(a->rotationTrack, i, t, static_cast<float>(i), 0, 0);
                a->rotations[i] = D3DXQUATERNION(-f32_at(r + 12), -f32_at(r + 16), -f32_at(r + 20), f32_at(r + 8));
            } else if (type == 1 || type == 2) {
                int32_t* tracks = type == 1 ? a->scaleTracks : a->positionTracks;
                for (int k = 0; k < 3; ++k)
                    SetAnimKey(tracks[k], i, t, f32_at(r + 8 + 4 * k), 0, 0);
            } else {
                CMatrix m;
                std::memcpy(m.Get(), r + 8, 64);
                float position[3], inverseScale[3];
                CMatrix rotation;
                m.Decompose(position, inverseScale, rotation);
                D3DXMATRIX rm(rotation.Get());
                D3DXQuaternionRotationMatrix(&a->rotations[i], &rm);
                SetAnimKey(a->rotationTrack, i, t, static_cast<float>(i), 0, 0);
                for (int k = 0; k < 3; ++k) {
                    // The decomposition gives the reciprocal of the scale.
                    SetAnimKey(a->scaleTracks[k], i, t, inverseScale[k] != 0.0f ? 1.0f / inverseScale[k] : 0.0f,
                               0, 0);
                    SetAnimKey(a->positionTracks[k], i, t, position[k], 0, 0);
                }
            }
        }
        if (made && (type == 0 || type == 4))
            a->rotations[n] = a->rotations[n - 1];
        child->Unlock();
        child->Release();
    }
    set->SetLength(longest);
    return true;
}
