// The sprite tests' engine and sprites: the in-memory device with its
// texture manager (texel offset 0) and a sprite manager, textures of a given
// source size, and a sprite that keeps what its draw operations push.
#pragma once

#include "engine/ctexture.h"
#include "engine/ctexturemgr.h"
#include "platform/engine_start.h"
#include "null_device.h"

#include <cstdint>
#include <vector>

template <class SpriteMgr>
struct SpriteEngine : NullDevice {
    CTextureMgr* textures = nullptr;
    SpriteMgr* sprites = nullptr;
    explicit SpriteEngine(unsigned with = 0) : NullDevice(64, 64, with)
    {
        textures = new CTextureMgr(dev);
        sprites = new SpriteMgr(dev);
        g_pTextureMgr = textures;
        textures->texelOffset = 0.0f;
    }
    ~SpriteEngine()
    {
        g_pTextureMgr = nullptr;
        delete sprites;
        delete textures;
    }
    // A texture whose source image is w x h (all the coordinates need).
    CTexture* texture(uint32_t w, uint32_t h)
    {
        CTexture* t = new CTexture(textures);
        t->imageInfo.Width = w;
        t->imageInfo.Height = h;
        return t;
    }
};

// A sprite whose pushes are kept: `pushed` the vertices (three a triangle),
// `pushes` the triangle count of each push.
template <class Sprite, class Vertex>
struct PushRecorder : Sprite {
    using Sprite::Sprite;
    std::vector<Vertex> pushed;
    std::vector<uint32_t> pushes;
    bool Push(const Vertex* v, uint32_t count) override
    {
        pushed.insert(pushed.end(), v, v + 3 * count);
        pushes.push_back(count);
        return true;
    }
};
