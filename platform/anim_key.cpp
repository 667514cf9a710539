// Animation key tracks. The pool is allocated once; each track holds its keys
// linked as a ring and two float tables (the polynomial's coefficients and a
// spare one), all freed with the track.
#include "platform/anim_key.h"

#include <cstdlib>
#include <cstring>

#include "platform/engine_lock.h"

// Keeps scalar animation tracks in one array and hands them out by index. InitAnimKeyPool must run
// first; CreateAnimKeyTrack then claims a free entry, SetAnimKey fills its keys and
// GetAnimKeyValue finds the keys around a time and interpolates. Reads, writes and releases check
// the index through track_at, so a failed create's -1 is ignored by them. The engine lock covers
// just the heap calls, not the track data.
uint32_t g_AnimKeyTrackCount = 0;
AnimKeyTrack* g_AnimKeyTracks = nullptr;

namespace {

// Turns an index into its track, or null when there is no pool, the index is out of range or the
// entry is free.
AnimKeyTrack* track_at(int32_t track)
{
    if (!g_AnimKeyTracks || track < 0 || static_cast<uint32_t>(track) >= g_AnimKeyTrackCount) return nullptr;
    AnimKeyTrack& t = g_AnimKeyTracks[track];
    return t.inUse ? &t : nullptr;
}

void* alloc_zeroed(size_t count, size_t size)
{
    EngineLockGuard lock;
    // A count of 0 still asks for one element, so null means failure and a track without keys can
    // be created.
    return std::calloc(count ? count : 1, size);
}

template <typename T>
void free_block(T*& block)
{
    EngineLockGuard lock;
    std::free(block);
    block = nullptr;
}

}  // namespace

bool InitAnimKeyPool()
{
    // A count set before this call is kept; 0 selects 65536.
    if (g_AnimKeyTrackCount == 0) g_AnimKeyTrackCount = 65536;
    g_AnimKeyTracks = static_cast<AnimKeyTrack*>(alloc_zeroed(g_AnimKeyTrackCount, sizeof(AnimKeyTrack)));
    return g_AnimKeyTracks != nullptr;
}

void ReleaseAnimKeyPool()
{
    if (!g_AnimKeyTracks) return;
    // Free entries are passed over, since track_at gives null for them.
    for (uint32_t i = 0; i < g_AnimKeyTrackCount; ++i) ReleaseAnimKeyTrack(static_cast<int32_t>(i));
    free_block(g_AnimKeyTracks);
}

int32_t CreateAnimKeyTrack(int32_t n)
{
    if (!g_AnimKeyTracks || n < 0) return -1;
    // The first free entry is taken, so a released index can soon belong to another track; drop an
    // index once its track is released.
    for (uint32_t i = 0; i < g_AnimKeyTrackCount; ++i) {
        AnimKeyTrack& t = g_AnimKeyTracks[i];
        if (t.inUse) continue;
        const uint32_t count = static_cast<uint32_t>(n);
        t.keys = static_cast<AnimKey*>(alloc_zeroed(count, sizeof(AnimKey)));
        t.coefficients = static_cast<float*>(alloc_zeroed(count, sizeof(float)));
        t.spareTable = static_cast<float*>(alloc_zeroed(count, sizeof(float)));
        // If one table fails, the others are freed as well. inUse is still 0, so the entry stays
        // available.
        if (!t.keys || !t.coefficients || !t.spareTable) {
            free_block(t.keys);
            free_block(t.coefficients);
            free_block(t.spareTable);
            return -1;
        }
        t.inUse = 1;
        t.keyCount = count;
        for (uint32_t k = 0; k < count; ++k) {
            // With 3 keys, key 2's next is key 0 and key 0's prev is (0 + 2) % 3 = key 2; a single
            // key links to itself.
            t.keys[k].next = &t.keys[(k + 1) % count];
            t.keys[k].prev = &t.keys[(k + count - 1) % count];
        }
        return static_cast<int32_t>(i);
    }
    return -1;
}

bool ReleaseAnimKeyTrack(int32_t track)
{
    AnimKeyTrack* t = track_at(track);
    if (!t) return false;
    free_block(t->keys);
    free_block(t->coefficients);
    free_block(t->spareTable);
    std::memset(t, 0, sizeof *t);
    return true;
}

void SetAnimKey(int32_t track, uint32_t index, float time, float value, float tangentIn, float tangentOut)
{
    AnimKeyTrack* t = track_at(track);
    if (!t || t->keyCount == 0) return;
    AnimKey& k = t->keys[index % t->keyCount];
    k.time = time;
    k.value = value;
    k.tangentIn = tangentIn;
    k.tangentOut = tangentOut;
    k.hasTangentIn = k.hasTangentOut = 0;
    // The range is taken again on each call, whichever key changed. Keys not yet set have time 0,
    // so fill the whole track, in time order, before reading it.
    t->firstTime = t->keys[0].time;
    t->lastTime = t->keys[t->keyCount - 1].time;
}

AnimKey* FindAnimKey(AnimKey* keys, uint32_t n, float t)
{
    if (!keys || n == 0) return nullptr;
    if (keys[0].time >= t) return &keys[0];
    if (t >= keys[n - 1].time) return &keys[n - 1];
    int32_t lo = 0, hi = static_cast<int32_t>(n) - 1;
    // Looks for the key with keys[mid].time <= t <= keys[mid + 1].time. For times 0, 10, 20, 30
    // and t = 15, mid is 1 and 15 lies between 10 and 20, so key 1 is returned at once.
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (keys[mid].time > t) {
            hi = mid - 1;
        } else if (mid + 1 < static_cast<int32_t>(n) && t > keys[mid + 1].time) {
            lo = mid + 1;
        } else {
            return &keys[mid];
        }
    }
    return nullptr;
}

float GetAnimKeyValue(int32_t track, int32_t mode, float time, float fallback)
{
    const AnimKeyTrack* tr = track_at(track);
    if (!tr || tr->keyCount == 0) return fallback;
    // Times at or beyond the ends return the end values before the mode is looked at, so an
    // unknown mode gives the fallback only inside the range.
    if (time <= tr->firstTime) return tr->keys[0].value;
    if (time >= tr->lastTime) return tr->keys[tr->keyCount - 1].value;
    const AnimKey* a = FindAnimKey(tr->keys, tr->keyCount, time);
    if (!a) return fallback;
    const AnimKey* b = a->next;
    if (!b) return a->value;
    const float va = a->value, vb = b->value;
    const float span = b->time - a->time;
    // Equal values keep u at 0; two keys at one time give no fraction either.
    const float u = (va == vb || span == 0.0f) ? 0.0f : (time - a->time) / span;
    switch (mode) {
    case 0:
        return va;
    case 1:
        return va + (vb - va) * u;
    case 2: {
        const uint32_t n = tr->keyCount;
        // Evaluated from the innermost term outwards over all keys, not just the two around the
        // time. Three keys give c0 + (t - t0) * (c1 + (t - t1) * c2). SetAnimKey does not update
        // the coefficients, so they must be filled separately.
        float r = tr->coefficients[n - 1];
        for (int32_t i = static_cast<int32_t>(n) - 2; i >= 0; --i)
            r = r * (time - tr->keys[i].time) + tr->coefficients[i];
        return r;
    }
    case 3: {
        // Slopes here are value changes over the whole span, not per unit of time, and a stored
        // tangent is used as it is. Otherwise the slope comes from the neighbours: values 0, 10,
        // 40 at times 0, 10, 20 give m0 = (40 - 0) * 10 / 20 = 20 at the middle key.
        float m0 = vb - va;
        if (a->hasTangentOut) {
            m0 = a->tangentOut;
        } else if (const AnimKey* p = a->prev) {
            const float across = b->time - p->time;
            if (across != 0.0f) m0 = (vb - p->value) * span / across;
        }
        float m1 = vb - va;
        if (b->hasTangentIn) {
            m1 = b->tangentIn;
        } else if (const AnimKey* q = b->next) {
            const float across = q->time - a->time;
            if (across != 0.0f) m1 = (q->value - va) * span / across;
        }
        const float u2 = u * u, u3 = u2 * u;
        const float h = 3.0f * u2 - 2.0f * u3;
        // At u = 0 the weights leave just va and at u = 1 just vb, so the curve passes through
        // both keys.
        return (1.0f - h) * va + h * vb + (u3 - 2.0f * u2 + u) * m0 + (u3 - u2) * m1;
    }
    default:
        return fallback;
    }
}
