// CModelLoader: reads one X file into a model. So far: frame transforms,
// animation sets and their animations' key tracks; the model, frame, mesh
// and material steps join them.
#pragma once

#include "engine/cbaseobject.h"
#include "engine/cframe.h"

#include <d3dx9xof.h>

#include <cstdint>

class CModelLoader : public CBaseObject {
public:
    // A FrameTransformMatrix of 64 bytes becomes the frame's transform;
    // data of another size leaves the frame as it was. Always true.
    virtual bool ParseTransform(ID3DXFileData* data, CFrame* frame);
    // The set's name (cut to 63 bytes) and one CAnimation per Animation
    // child; false when an animation cannot be allocated.
    virtual bool ParseAnimationSet(ID3DXFileData* data, CAnimationSet* set);
    // The frame reference names the animation (cut to 259 bytes); each
    // AnimationKey becomes key tracks: rotation (0), scale (1), position (2)
    // or all three from matrices (4); other types are skipped. A key object
    // whose count is 0 or does not fit its data makes no track; a second one
    // of a kind replaces (and releases) the first. The set's length becomes
    // this animation's largest key time. Always true.
    virtual bool ParseAnimation(ID3DXFileData* data, CAnimation* animation, CAnimationSet* set);
};

// The data object's name into `out` (capacity bytes, cut to fit), or
// `fallback` when it has none.
void XObjectName(ID3DXFileData* data, char* out, size_t capacity, const char* fallback);
