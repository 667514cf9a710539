// The back buffer's frame on a back end with a GPU: its clears and draws are
// held back until Present, each keyed by what it reads (its state, vertex
// bytes, an effect's pass and parameters, and the version of every surface
// it samples) with the box of pixels it can touch. A frame that opens by
// clearing the whole back buffer is a function of its command list alone,
// so against the last presented one:
// - the same list: nothing is drawn, composed or swapped;
// - otherwise the commands of either list that the other does not hold in
//   the same order give the changed boxes; the whole frame is drawn again
//   scissored to them (a draw outside them is not sent at all).
// A copy of the back buffer into a render target (the scaled presentation
// copies the virtual screen and draws it stretched over the back buffer) is
// a command of the frame too: the copy's picture is keyed by the commands
// before it, and against a last frame that made the same copy into the same
// surface only the changed boxes before it are drawn and copied, and the
// draws that sample the copy are drawn where those boxes land on the screen
// (with a margin for the filter's reach).
// Whatever the keys cannot see makes the frame whole: a lock or copy into
// the back buffer. Whatever would change what a held-back command reads (a
// write to a texture it samples, its freeing, a read of the back buffer or
// of a held copy) draws the held commands first. TAV_D3D9_FULL_FRAMES=1
// turns all this off.
#include "d3d9/d3d9_device.h"
#include "d3dx/effect_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace shim::d3d9 {

namespace {

constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

uint64_t hash_bytes(const void* data, size_t n, uint64_t h)
{
    const auto* b = static_cast<const uint8_t*>(data);
    auto mix = [&h](uint64_t v) {
        h ^= v * 0xC2B2AE3D27D4EB4Full;
        h = (h << 31 | h >> 33) * kMul;
    };
    for (; n >= 8; n -= 8, b += 8) {
        uint64_t v;
        std::memcpy(&v, b, 8);
        mix(v);
    }
    uint64_t tail = n;
    for (size_t i = 0; i < n; ++i) tail = tail << 8 | b[i];
    mix(tail ^ 0xFF00000000000000ull);
    return h;
}

template <typename T>
uint64_t hash_value(const T& v, uint64_t h)
{
    return hash_bytes(&v, sizeof v, h);
}

RECT intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT unite(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int64_t area(const RECT& r) { return empty(r) ? 0 : int64_t(r.right - r.left) * (r.bottom - r.top); }

// Whether `outer` takes in all of `inner`.
bool holds(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

// The position of each vertex: an offset and whether it is already on the
// screen (x, y in target pixels); false when the layout hides it.
bool position_of(DWORD fvf, const VertexDeclaration* decl, int& offset, bool& screen)
{
    if (decl) {
        for (const D3DVERTEXELEMENT9& e : decl->elements) {
            if (e.Stream == 0xFF) break;
            if (e.Stream != 0) continue;
            if (e.Usage == D3DDECLUSAGE_BLENDWEIGHT) return false;
            if (e.UsageIndex == 0 && e.Usage == D3DDECLUSAGE_POSITIONT &&
                (e.Type == D3DDECLTYPE_FLOAT4 || e.Type == D3DDECLTYPE_FLOAT3)) {
                offset = e.Offset;
                screen = true;
            } else if (e.UsageIndex == 0 && e.Usage == D3DDECLUSAGE_POSITION && e.Type == D3DDECLTYPE_FLOAT3) {
                offset = e.Offset;
                screen = false;
            }
        }
        return offset >= 0;
    }
    const DWORD pos = fvf & D3DFVF_POSITION_MASK;
    if (pos != D3DFVF_XYZRHW && pos != D3DFVF_XYZ) return false;
    offset = 0;
    screen = pos == D3DFVF_XYZRHW;
    return true;
}

}  // namespace

RECT Device::DrawBox(const DrawCall& call) const
{
    const RECT vp = ViewportBox(call);
    int offset = -1;
    bool screen = false;
    // An effect's own vertex stage may put a vertex anywhere.
    if (call.pass && !call.pass->vertexCode.empty()) return vp;
    if (call.type == D3DPT_POINTLIST || !position_of(call.fvf, call.decl, offset, screen) ||
        static_cast<UINT>(offset) + (screen ? 8u : 12u) > call.stride)
        return vp;
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    D3DMATRIX m{};
    if (!screen) {
        // World, view and projection in one (row vectors, as Direct3D).
        D3DMATRIX wv{};
        const D3DMATRIX* t = call.transforms;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += t[0].m[r][k] * t[1].m[k][c];
                wv.m[r][c] = s;
            }
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += wv.m[r][k] * t[2].m[k][c];
                m.m[r][c] = s;
            }
    }
    for (UINT i = 0; i < call.vertexCount; ++i) {
        float p[3] = {};
        std::memcpy(p, call.vertices + static_cast<size_t>(i) * call.stride + offset, screen ? 8 : 12);
        float x = p[0], y = p[1];
        if (!screen) {
            float c[4];
            for (int k = 0; k < 4; ++k) c[k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
            if (!(c[3] > 1e-6f)) return vp;  // behind the eye: clipped, the box is not worth working out
            x = call.viewport.X + (c[0] / c[3] + 1.0f) * 0.5f * call.viewport.Width;
            y = call.viewport.Y + (1.0f - c[1] / c[3]) * 0.5f * call.viewport.Height;
        }
        if (!std::isfinite(x) || !std::isfinite(y)) return vp;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    if (!(x0 <= x1) || x0 < -1e7f || y0 < -1e7f || x1 > 1e7f || y1 > 1e7f) return vp;
    // Two pixels of margin: pixel centres, lines and filtering stay inside.
    const RECT box{static_cast<LONG>(std::floor(x0)) - 2, static_cast<LONG>(std::floor(y0)) - 2,
                   static_cast<LONG>(std::ceil(x1)) + 3, static_cast<LONG>(std::ceil(y1)) + 3};
    // A picture's clear texels leave what is under them as it was.
    return screen ? backend_->InkBox(call, intersect(vp, box)) : intersect(vp, box);
}

// The pixels a draw surely paints over whatever was there before: two
// triangles of screen positions that make one upright rectangle (fixed
// function, or the cubic filter of an effect), drawn without reading the
// target (no blending with it, no alpha, depth or stencil test, no
// scissor, every channel written, solid). The rectangle is
// taken a pixel in on each side, so that pixel centres and fill rules need
// no thought. Empty when any of that does not hold.
RECT Device::CoverOf(const DrawCall& call, bool usesDepth)
{
    const RECT none{0, 0, 0, 0};
    const DWORD* rs = call.states->render;
    if ((call.pass && !call.pass->cubicFilter) || usesDepth) return none;
    if (rs[D3DRS_STENCILENABLE] || rs[D3DRS_SCISSORTESTENABLE] || rs[D3DRS_FILLMODE] != D3DFILL_SOLID ||
        (rs[D3DRS_COLORWRITEENABLE] & 0xF) != 0xF)
        return none;
    // What it writes must not depend on what is there.
    auto blind = [](DWORD op, DWORD src, DWORD dst) {
        const bool srcBlind = src != D3DBLEND_DESTALPHA && src != D3DBLEND_INVDESTALPHA && src != D3DBLEND_DESTCOLOR &&
                              src != D3DBLEND_INVDESTCOLOR && src != D3DBLEND_SRCALPHASAT;
        return op == D3DBLENDOP_ADD && dst == D3DBLEND_ZERO && srcBlind;
    };
    const bool blindBlend = !rs[D3DRS_ALPHABLENDENABLE] ||
                            (blind(rs[D3DRS_BLENDOP], rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND]) &&
                             (!rs[D3DRS_SEPARATEALPHABLENDENABLE] ||
                              blind(rs[D3DRS_BLENDOPALPHA], rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA])));
    // An opaque picture blended over what is there writes itself as well.
    if ((!blindBlend || rs[D3DRS_ALPHATESTENABLE]) && !backend_->DrawsOpaque(call)) return none;
    float x0, y0, x1, y1;
    DrawCall shape = call;  // (the cubic filter's quad is one like a fixed-function draw's)
    shape.pass = nullptr;
    if (!UprightRectangle(shape, x0, y0, x1, y1)) return none;
    if (!(x1 - x0 > 4.0f) || !(y1 - y0 > 4.0f) || x0 < -1e7f || y0 < -1e7f || x1 > 1e7f || y1 > 1e7f) return none;
    const RECT inside{static_cast<LONG>(std::floor(x0)) + 1, static_cast<LONG>(std::floor(y0)) + 1,
                      static_cast<LONG>(std::ceil(x1)) - 1, static_cast<LONG>(std::ceil(y1)) - 1};
    const RECT vp = ViewportBox(call);
    const RECT cover = intersect(vp, inside);
    return empty(cover) ? none : cover;
}

RECT ViewportBox(const DrawCall& call)
{
    const RECT target{0, 0, static_cast<LONG>(call.target->width), static_cast<LONG>(call.target->height)};
    return intersect(target, RECT{static_cast<LONG>(call.viewport.X), static_cast<LONG>(call.viewport.Y),
                                  static_cast<LONG>(call.viewport.X + call.viewport.Width),
                                  static_cast<LONG>(call.viewport.Y + call.viewport.Height)});
}

bool UprightRectangle(const DrawCall& call, float& x0, float& y0, float& x1, float& y1)
{
    if (call.pass || call.decl || (call.fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW || call.primitiveCount != 2 ||
        call.stride < 8)
        return false;
    const bool list = call.type == D3DPT_TRIANGLELIST && call.vertexCount == 6;
    const bool strip = call.type == D3DPT_TRIANGLESTRIP && call.vertexCount == 4;
    const bool fan = call.type == D3DPT_TRIANGLEFAN && call.vertexCount == 4;
    if (!list && !strip && !fan) return false;
    float xs[6], ys[6];
    for (UINT i = 0; i < call.vertexCount; ++i) {
        float p[2];
        std::memcpy(p, call.vertices + static_cast<size_t>(i) * call.stride, sizeof p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
        xs[i] = p[0];
        ys[i] = p[1];
    }
    x0 = *std::min_element(xs, xs + call.vertexCount), x1 = *std::max_element(xs, xs + call.vertexCount);
    y0 = *std::min_element(ys, ys + call.vertexCount), y1 = *std::max_element(ys, ys + call.vertexCount);
    // Each vertex a corner, numbered around the rectangle: 0 top left, 1 top
    // right, 2 bottom right, 3 bottom left.
    int corner[6];
    for (UINT i = 0; i < call.vertexCount; ++i) {
        const bool left = xs[i] == x0, right = xs[i] == x1, top = ys[i] == y0, bottom = ys[i] == y1;
        if (left == right || top == bottom) return false;
        corner[i] = top ? (left ? 0 : 1) : (left ? 3 : 2);
    }
    int tri[2][3];
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k)
            tri[t][k] = corner[list ? t * 3 + k : fan ? (k == 0 ? 0 : t + k) : t + k];
    // Two triangles of three corners each cover the rectangle when the
    // corners they leave out are opposite ones.
    int leftOut[2];
    for (int t = 0; t < 2; ++t) {
        const int* c = tri[t];
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) return false;
        leftOut[t] = 6 - c[0] - c[1] - c[2];
    }
    return (leftOut[0] + 2) % 4 == leftOut[1];
}

uint64_t Device::DrawKey(const DrawCall& call, uint64_t statesKey, const Surface* unseen) const
{
    auto version = [unseen](const Surface* s) -> uint64_t { return s == unseen ? 0xC0B1ull : s ? s->version : 0; };
    uint64_t h = hash_value(call.type, statesKey);
    h = hash_value(call.primitiveCount, h);
    h = hash_value(call.vertexCount, h);
    h = hash_value(call.stride, h);
    h = hash_value(call.fvf, h);
    if (call.decl) h = hash_bytes(call.decl->elements.data(), call.decl->elements.size() * sizeof(D3DVERTEXELEMENT9), h);
    h = hash_value(call.depth, h);
    h = hash_value(call.viewport, h);
    for (const Surface* s : call.textures) h = hash_value(version(s), h);
    if (call.pass) {
        // The pass's code is named by its id; its uniforms are its parameters.
        h = hash_value(call.pass->id, h);
        if (call.pass->parameters)
            for (const fx::Parameter& p : *call.pass->parameters) {
                h = hash_bytes(p.floats.data(), p.floats.size() * sizeof(float), h);
                h = hash_bytes(p.ints.data(), p.ints.size() * sizeof(int32_t), h);
            }
        for (const Surface* s : call.samplers) h = hash_value(version(s), h);
    }
    return hash_bytes(call.vertices, static_cast<size_t>(call.vertexCount) * call.stride, h);
}

uint64_t Device::StatesKey()
{
    if (!statesKeyFresh_) {
        // A blend factor that no blend reads is left out: the draws after
        // one that dims by it (which leaves it set) draw what they drew
        // before it.
        const auto factor = [](DWORD b) { return b == D3DBLEND_BLENDFACTOR || b == D3DBLEND_INVBLENDFACTOR; };
        const DWORD* rs = states_.render;
        const bool factorRead = rs[D3DRS_ALPHABLENDENABLE] && (factor(rs[D3DRS_SRCBLEND]) || factor(rs[D3DRS_DESTBLEND]) ||
                                                               factor(rs[D3DRS_SRCBLENDALPHA]) ||
                                                               factor(rs[D3DRS_DESTBLENDALPHA]));
        DWORD render[std::size(states_.render)];
        std::memcpy(render, rs, sizeof render);
        if (!factorRead) render[D3DRS_BLENDFACTOR] = 0;
        uint64_t h = hash_bytes(render, sizeof render, 0x1234567);
        h = hash_bytes(states_.stage, sizeof states_.stage, h);
        h = hash_bytes(states_.sampler, sizeof states_.sampler, h);
        statesKey_ = hash_bytes(transforms_, sizeof transforms_, h);
        statesKeyFresh_ = true;
    }
    return statesKey_;
}

// A panel drawn again with the same pictures keeps its version, so a frame
// that samples it is the same frame. A step the keys cannot see (an
// effect's draw, one that tests or writes depth, one that samples the
// target itself; a lock, a copy, a read-back) gives a new version and ends
// the chain until the next fill of the whole target.
void Device::TargetDrawn(const DrawCall& call)
{
    Surface& t = *call.target;
    bool keyed = !t.isBackBuffer && t.contentsKeyed && !call.pass &&
                 !(call.depth && (states_.render[D3DRS_ZENABLE] != D3DZB_FALSE || states_.render[D3DRS_STENCILENABLE]));
    for (const Surface* s : call.textures) keyed = keyed && s != &t;
    if (keyed)
        t.MarkGpuWrittenAs(hash_value(t.version, DrawKey(call, StatesKey())));
    else
        t.MarkGpuWritten();
}

void Device::TargetFilled(Surface& s, const RECT& area, D3DCOLOR color)
{
    const bool whole = area.left <= 0 && area.top <= 0 && area.right >= static_cast<LONG>(s.width) &&
                       area.bottom >= static_cast<LONG>(s.height);
    if (s.isBackBuffer || (!whole && !s.contentsKeyed)) {
        s.MarkGpuWritten();
        return;
    }
    uint64_t h = whole ? hash_value(s.format, hash_value(s.height, hash_value(s.width, 0xF111ull))) : s.version;
    h = hash_value(area, hash_value(color, h));
    s.MarkGpuWrittenAs(h);
}

bool Device::HoldDraw(const DrawCall& call)
{
    if (!frameOn_) return false;
    if (!statesKeyValid_) {
        FrameSnapshot snap;
        snap.states = states_;
        std::memcpy(snap.transforms, transforms_, sizeof snap.transforms);
        snap.key = StatesKey();
        snapshots_.push_back(snap);
        statesKeyValid_ = true;
    }
    FrameCommand c{};
    c.key = c.stableKey = DrawKey(call, snapshots_.back().key);
    // The same draw in the same place last frame reads the same pictures:
    // its box is the same. Else, held, the pictures go to the GPU now, which
    // tells their clear texels.
    const size_t at = frame_.size();
    if (at < lastFrame_.size() && lastFrame_[at].key == c.key) {
        c.box = lastFrame_[at].box;
    } else {
        if (holding_)
            for (Surface* s : call.textures)
                if (s) s->SyncToGpu();
        c.box = DrawBox(call);
    }
    c.usesDepth = call.depth && (states_.render[D3DRS_ZENABLE] != D3DZB_FALSE || states_.render[D3DRS_STENCILENABLE]);
    c.depth = call.depth;
    if (copyAt_ != kNoCopy) {
        const Surface* copy = frame_[copyAt_].copyDst;
        c.readsCopy = std::find(std::begin(call.textures), std::end(call.textures), copy) != std::end(call.textures) ||
                      (call.pass && std::find(std::begin(call.samplers), std::end(call.samplers), copy) != std::end(call.samplers));
        if (c.readsCopy) {
            c.stableKey = DrawKey(call, snapshots_.back().key, copy);
            MapCopy(c, call, *copy);
        }
    }
    if (!holding_) {
        frame_.push_back(c);
        return false;
    }
    c.held = true;
    c.call = call;
    c.snapshot = static_cast<uint32_t>(snapshots_.size() - 1);
    c.vertexOffset = frameVertices_.size();
    frameVertices_.insert(frameVertices_.end(), call.vertices,
                          call.vertices + static_cast<size_t>(call.vertexCount) * call.stride);
    if (call.pass) {
        // The effect may set other parameters before the frame is drawn.
        if (heldPassCount_ == heldPasses_.size()) heldPasses_.push_back(std::make_unique<HeldPass>());
        HeldPass& held = *heldPasses_[heldPassCount_];
        held.pass = *call.pass;
        if (call.pass->parameters) held.parameters = *call.pass->parameters;
        else held.parameters.clear();
        held.pass.parameters = call.pass->parameters ? &held.parameters : nullptr;
        c.pass = static_cast<uint32_t>(heldPassCount_++);
        c.call.pass = &held.pass;
    }
    auto hold = [this](Surface* s) {
        if (!s) return;
        s->SyncToGpu();
        s->heldIn = frameSerial_;
    };
    for (Surface* s : call.textures) hold(s);
    if (call.pass)
        for (Surface* s : call.samplers) hold(s);
    c.cover = CoverOf(call, c.usesDepth);
    if (call.depth) call.depth->heldIn = frameSerial_;
    frame_.push_back(c);
    return true;
}

bool Device::HoldCopy(Surface& dst, const RECT& from, const RECT& to, bool linear)
{
    if (!holding_ || !frameKeyed_ || copyAt_ != kNoCopy || dst.isBackBuffer || !dst.IsRenderTarget() || frame_.empty())
        return false;
    // The back buffer's picture is a function of the commands so far only
    // when they opened with a clear of all of it and none tested depth.
    const FrameCommand& first = frame_[0];
    if (!first.clear || !(first.clearFlags & D3DCLEAR_TARGET) || first.box.left > 0 || first.box.top > 0 ||
        first.box.right < static_cast<LONG>(backBuffer_->width) || first.box.bottom < static_cast<LONG>(backBuffer_->height))
        return false;
    for (const FrameCommand& c : frame_)
        if (c.usesDepth) return false;
    BeforeWrite(dst);
    if (!holding_) return false;
    uint64_t h = hash_value(linear, hash_value(to, hash_value(from, 0xC0971ull)));
    for (const FrameCommand& c : frame_) h = hash_value(c.key, h);
    FrameCommand c{};
    c.key = c.stableKey = h;
    c.held = true;
    c.copy = true;
    c.copyDst = &dst;
    c.copyFrom = from;
    c.copyTo = to;
    c.copyLinear = linear;
    c.copyBefore = dst.version;
    // The same copy over what the last one left names the same picture.
    const uint64_t base = dst.copyLeft && dst.version == dst.copyLeft ? dst.copyBase : dst.version;
    const bool whole = to.left == 0 && to.top == 0 && to.right == static_cast<LONG>(dst.width) &&
                       to.bottom == static_cast<LONG>(dst.height);
    if (!whole) dst.SyncToGpu();
    dst.MarkGpuWrittenAs(hash_value(base, h));
    dst.copyBase = base;
    dst.copyLeft = dst.version;
    dst.copyHeldIn = frameSerial_;
    dst.heldIn = frameSerial_;
    c.copyAfter = dst.version;
    copyAt_ = frame_.size();
    frame_.push_back(c);
    return true;
}

void Device::MapCopy(FrameCommand& c, const DrawCall& call, const Surface& copy) const
{
    c.mapped = false;
    // Screen positions and a first pair of texture coordinates, read as they are.
    const DWORD fvf = call.fvf;
    if (call.decl || (fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW || (fvf & D3DFVF_PSIZE) ||
        (fvf & D3DFVF_TEXCOUNT_MASK) == 0 || ((fvf >> 16) & 3) != 0 || copy.width == 0 || copy.height == 0)
        return;
    // Only stage (or sampler) 0 reads the copy, from those coordinates.
    if (call.pass) {
        if (call.samplers[0] != &copy) return;
        for (int i = 1; i < 16; ++i)
            if (call.samplers[i] == &copy) return;
    } else {
        if (call.textures[0] != &copy || call.states->stage[0][D3DTSS_TEXCOORDINDEX] != 0 ||
            call.states->stage[0][D3DTSS_TEXTURETRANSFORMFLAGS] != 0)
            return;
    }
    for (int i = 1; i < 8; ++i)
        if (call.textures[i] == &copy) return;
    const UINT uvAt = 16 + ((fvf & D3DFVF_DIFFUSE) ? 4 : 0) + ((fvf & D3DFVF_SPECULAR) ? 4 : 0);
    if (uvAt + 8 > call.stride || call.vertexCount < 3) return;
    struct Corner {
        float x, y, u, v;
    };
    std::vector<Corner> corners(call.vertexCount);
    for (UINT i = 0; i < call.vertexCount; ++i) {
        const uint8_t* v = call.vertices + static_cast<size_t>(i) * call.stride;
        float p[2], t[2];
        std::memcpy(p, v, sizeof p);
        std::memcpy(t, v + uvAt, sizeof t);
        corners[i] = {p[0], p[1], t[0] * static_cast<float>(copy.width), t[1] * static_cast<float>(copy.height)};
    }
    auto fit = [&](float Corner::*pos, float Corner::*tex, float out[2]) {
        const auto [lo, hi] = std::minmax_element(corners.begin(), corners.end(),
                                                  [tex](const Corner& a, const Corner& b) { return a.*tex < b.*tex; });
        const float span = (*hi).*tex - (*lo).*tex;
        if (!(span > 0.5f)) return false;
        out[0] = ((*hi).*pos - (*lo).*pos) / span;
        out[1] = (*lo).*pos - out[0] * (*lo).*tex;
        for (const Corner& k : corners)
            if (!(std::fabs(out[0] * k.*tex + out[1] - k.*pos) < 0.01f)) return false;
        return std::isfinite(out[0]) && std::isfinite(out[1]);
    };
    c.mapped = fit(&Corner::x, &Corner::u, c.mapX) && fit(&Corner::y, &Corner::v, c.mapY);
}

bool Device::HoldClear(const std::vector<RECT>& areas, DWORD flags, D3DCOLOR color, float z)
{
    if (!frameOn_) return false;
    FrameCommand c{};
    c.clear = true;
    c.box = RECT{0, 0, 0, 0};
    uint64_t h = hash_value(flags, 0x7654321);
    h = hash_value(color, h);
    h = hash_value(z, h);
    h = hash_value(depth_, h);
    for (const RECT& r : areas) {
        h = hash_value(r, h);
        c.box = empty(c.box) ? r : unite(c.box, r);
    }
    c.key = c.stableKey = h;
    c.clearFlags = flags;
    c.color = color;
    c.z = z;
    c.depth = depth_;
    if (!holding_) {
        frame_.push_back(c);
        return false;
    }
    c.held = true;
    c.areaOffset = frameAreas_.size();
    c.areaCount = areas.size();
    frameAreas_.insert(frameAreas_.end(), areas.begin(), areas.end());
    if (depth_) depth_->heldIn = frameSerial_;
    frame_.push_back(c);
    return true;
}

void Device::RunHeld(const FrameCommand& c, Surface& target)
{
    if (c.copy) {
        target.SyncToGpu();
        backend_->Stretch(target, c.copyFrom, *c.copyDst, c.copyTo, c.copyLinear);
        return;
    }
    if (c.clear) {
        ClearAreas(target, c.depth, frameAreas_.data() + c.areaOffset, c.areaCount, c.clearFlags, c.color, c.z);
        return;
    }
    DrawCall call = c.call;
    call.vertices = frameVertices_.data() + c.vertexOffset;
    call.states = &snapshots_[c.snapshot].states;
    call.transforms = snapshots_[c.snapshot].transforms;
    call.target = &target;
    DrawNow(call);
}

// The same pixels as `boxes` without those of `cut` (each box cut into at most four pieces).
static std::vector<RECT> without(const std::vector<RECT>& boxes, const RECT& cut)
{
    std::vector<RECT> left;
    for (const RECT& p : boxes) {
        const RECT o = intersect(p, cut);
        if (empty(o)) {
            left.push_back(p);
            continue;
        }
        const RECT pieces[4] = {{p.left, p.top, p.right, o.top},
                                {p.left, o.bottom, p.right, p.bottom},
                                {p.left, o.top, o.left, o.bottom},
                                {o.right, o.top, p.right, o.bottom}};
        for (const RECT& c : pieces)
            if (!empty(c)) left.push_back(c);
    }
    return left;
}

static bool same_box(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The same pixels as boxes that do not overlap: each box without the ones
// before it, cut into at most four pieces by each.
static std::vector<RECT> apart(const std::vector<RECT>& boxes)
{
    std::vector<RECT> out;
    for (const RECT& box : boxes) {
        std::vector<RECT> pieces{box};
        for (size_t k = 0, done = out.size(); k < done; ++k) pieces = without(pieces, out[k]);
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

void Device::RunHeldFrame(const std::vector<RECT>* clips, const std::vector<RECT>* copyClips, HeldCopy use)
{
    beforeCopyPixels = -1;
    const bool copyWhole = use == HeldCopy::kWhole;
    // Within a box, what is drawn before the last command that paints over
    // all of it does not show. Where a later command paints over a large
    // part of the box (a window's opaque panel), that part is a box of its
    // own drawn from that command on, and the rest of the box is cut into
    // pieces around it, each weighed again.
    auto run_within = [this](const std::vector<RECT>& boxes, size_t end, size_t skip) {
        constexpr int kMaxCuts = 32;
        // Pixels a cut must save at the least: each piece draws again every
        // command that reaches it.
        constexpr int64_t kWorthCutting = 16384;
        int cuts = 0;
        auto run_box = [&](const RECT& clip, auto& self) -> void {
            size_t from = 0;
            for (size_t i = end; i-- > 0;) {
                const RECT& r = frame_[i].cover;
                if (frame_[i].held && i != skip && holds(r, clip)) {
                    from = i;
                    for (size_t k = 0; k < i; ++k) commandsUnderCovers += frame_[k].held && k != skip;
                    break;
                }
            }
            // The later command whose cover, drawn from, saves the most pixels here.
            size_t best = kNoCopy;
            int64_t bestSaved = kWorthCutting - 1;
            for (size_t i = from + 1; cuts < kMaxCuts && i < end; ++i) {
                if (!frame_[i].held || i == skip || empty(frame_[i].cover)) continue;
                const RECT part = intersect(clip, frame_[i].cover);
                if (area(part) * static_cast<int64_t>(i - from) <= bestSaved) continue;
                int64_t saved = 0;
                for (size_t k = from; k < i; ++k)
                    if (frame_[k].held && k != skip) saved += area(intersect(frame_[k].box, part));
                if (saved > bestSaved) {
                    bestSaved = saved;
                    best = i;
                }
            }
            if (best != kNoCopy) {
                ++cuts;
                const RECT part = intersect(clip, frame_[best].cover);
                self(part, self);
                for (const RECT& rest : without({clip}, part)) self(rest, self);
                return;
            }
            if (ComposeBox(clip, from, end, skip)) return;
            backend_->Clip(&clip);
            for (size_t i = from; i < end; ++i)
                if (i != skip && frame_[i].held && !empty(intersect(frame_[i].box, clip))) {
                    RunHeld(frame_[i], *backBuffer_);
                    boxPixelsDrawn += static_cast<uint64_t>(area(intersect(frame_[i].box, clip)));
                }
        };
        for (const RECT& clip : boxes) run_box(clip, run_box);
        backend_->Clip(nullptr);
    };
    if (use == HeldCopy::kShowLast) {
        const RECT all = BackBufferRect();
        lastCopyDst_->SyncToGpu();
        backBuffer_->SyncToGpu();
        backend_->Stretch(*lastCopyDst_, lastCopyTo_, *backBuffer_, all, false);
        backBuffer_->MarkGpuWritten();
    } else if (!clips) {
        // Drawn whole (a new screen's first frame): what a later command
        // paints over all of the back buffer does not show, unless a copy
        // of the back buffer between the two takes it. Depth and stencil
        // work is kept for the draws after it.
        const RECT all = BackBufferRect();
        underCover_.assign(frame_.size(), 0);
        bool covered = false;
        for (size_t i = frame_.size(); i-- > 0;) {
            const FrameCommand& c = frame_[i];
            if (!c.held) continue;
            if (c.copy) {
                covered = false;
            } else if (covered && !c.usesDepth && !(c.clear && (c.clearFlags & ~DWORD{D3DCLEAR_TARGET}))) {
                underCover_[i] = 1;
                ++commandsUnderCovers;
            } else if (holds(c.cover, all)) {
                covered = true;
            }
        }
        // A fade's first frame: what its copy takes is composed in memory
        // when the pictures are at hand (asked for the CPU ahead, or small),
        // as the dimmed copy hides it.
        size_t start = 0;
        if (copyAt_ != kNoCopy && frame_[copyAt_].held && ComposeBox(all, 0, copyAt_, kNoCopy, true)) start = copyAt_;
        for (size_t i = start; i < frame_.size(); ++i)
            if (frame_[i].held && !underCover_[i]) RunHeld(frame_[i], *backBuffer_);
    } else if (copyClips && copyAt_ != kNoCopy && frame_[copyAt_].held) {
        // The commands before the copy where anything changed (each box
        // from the opening clear, so boxes may overlap), the copy of what
        // changed before it (the rest of the copy holds the last frame's
        // picture, which it matched), then the commands after it over boxes
        // that do not overlap, as they draw over what is there.
        // Where a draw after the copy paints over everything (the copy's
        // picture drawn opaque over the screen), what the commands before
        // the copy leave is seen only by the copy, so they are drawn there
        // only where the copy takes what they changed.
        const FrameCommand& copy = frame_[copyAt_];
        std::vector<RECT> before = *clips;
        for (size_t i = copyAt_ + 1; i < frame_.size(); ++i)
            if (frame_[i].held && !empty(frame_[i].cover)) before = without(before, frame_[i].cover);
        if (before.size() != clips->size() || !std::equal(before.begin(), before.end(), clips->begin(), same_box))
            before.insert(before.end(), copyClips->begin(), copyClips->end());
        run_within(before, copyAt_, kNoCopy);
        beforeCopyPixels = 0;
        for (const RECT& r : apart(before)) beforeCopyPixels += area(r);
        backBuffer_->SyncToGpu();
        const std::vector<RECT> whole{copy.copyFrom};
        for (const RECT& clip : copyWhole ? whole : *copyClips) {
            const RECT from = intersect(clip, copy.copyFrom);
            if (empty(from)) continue;
            const LONG dx = copy.copyTo.left - copy.copyFrom.left, dy = copy.copyTo.top - copy.copyFrom.top;
            backend_->Stretch(*backBuffer_, from, *copy.copyDst, RECT{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy},
                              false);
        }
        for (const RECT& clip : apart(*clips)) {
            if (ComposeBox(clip, copyAt_ + 1, frame_.size(), kNoCopy)) continue;
            backend_->Clip(&clip);
            for (size_t i = copyAt_ + 1; i < frame_.size(); ++i)
                if (frame_[i].held && !empty(intersect(frame_[i].box, clip))) RunHeld(frame_[i], *backBuffer_);
        }
        backend_->Clip(nullptr);
    } else {
        run_within(apart(*clips), frame_.size(), kNoCopy);
    }
    if (frameCheck_ && (clips || use == HeldCopy::kShowLast)) CheckFrame();
    for (FrameCommand& c : frame_) c.held = false;
    frameVertices_.clear();
    frameAreas_.clear();
    heldPassCount_ = 0;
}

// TAV_D3D9_FRAME_CHECK: a frame drawn in part (or not at all) is drawn
// whole again into a target of its own and the two pictures compared; a
// difference is reported on stderr.
void Device::CheckFrame()
{
    Surface& bb = *backBuffer_;
    if (!checkTarget_ || checkTarget_->width != bb.width || checkTarget_->height != bb.height ||
        checkTarget_->format != bb.format)
        checkTarget_ = std::make_unique<Surface>(this, nullptr, bb.width, bb.height, bb.format, D3DPOOL_DEFAULT,
                                                 D3DUSAGE_RENDERTARGET, true);
    for (const FrameCommand& c : frame_)
        if (c.held) RunHeld(c, *checkTarget_);
    bb.SyncToMemory();
    checkTarget_->SyncToMemory();
    const UINT bpp = BytesPerPixel(bb.format);
    for (UINT y = 0; y < bb.height; ++y)
        for (UINT x = 0; x < bb.width; ++x) {
            const size_t at = static_cast<size_t>(y) * bb.pitch + static_cast<size_t>(x) * bpp;
            if (std::memcmp(bb.bytes.data() + at, checkTarget_->bytes.data() + at, bpp) != 0) {
                std::fprintf(stderr, "d3d9 frame check: frame %llu differs from the whole frame at (%u, %u)\n",
                             static_cast<unsigned long long>(frameSerial_), x, y);
                ++frameCheckFailures;
                return;
            }
        }
}

void Device::FrameBarrier(bool keyed)
{
    if (!keyed) frameKeyed_ = false;
    if (!holding_) return;
    holding_ = false;
    SaveFront();
    RunHeldFrame(nullptr);
}

void Device::BeforeWrite(const Surface& s)
{
    if (&s == backBuffer_) {
        FrameBarrier(false);
        SaveFront();
    } else if (holding_ && s.heldIn == frameSerial_) {
        FrameBarrier(true);
    }
}

void Device::BeforeBackBufferRead() { FrameBarrier(true); }

void Device::BeforeRead(const Surface& s)
{
    if (holding_ && s.copyHeldIn == frameSerial_) FrameBarrier(true);
}

void Device::BeforePassForgotten() { FrameBarrier(true); }

void Device::DropFrame()
{
    // A held copy that is not made leaves its surface with a picture its
    // version does not name.
    if (holding_ && copyAt_ != kNoCopy) frame_[copyAt_].copyDst->MarkGpuWritten();
    frame_.clear();
    heldPassCount_ = 0;
    lastCopyAt_ = kNoCopy;
    frameVertices_.clear();
    frameAreas_.clear();
    snapshots_.clear();
    lastFrame_.clear();
    lastFrameValid_ = false;
    StartFrame();
}

void Device::AbandonFrame()
{
    // The back buffer still holds the shown picture, which the next frame
    // is drawn over whole.
    if (holding_) DropFrame();
}

void Device::StartFrame()
{
    frame_.clear();
    snapshots_.clear();
    copyAt_ = kNoCopy;
    statesKeyValid_ = false;
    frameKeyed_ = true;
    ++frameSerial_;
    frameOn_ = backend_->UsesGpu() && !fullFrames;
    holding_ = frameOn_;
}

// What uniting two boxes costs in pixels drawn that neither box needs.
static int64_t union_waste(const RECT& a, const RECT& b)
{
    return area(unite(a, b)) - area(a) - area(b) + area(intersect(a, b));
}

// The changed boxes, as a few rectangles: boxes that overlap or lie close
// become one, and never more than kMaxClips are kept. A changed frame of the
// table has hundreds of boxes (each draw's old and new one, glyph by glyph),
// so they are first gathered in one pass, each into a box it costs little to
// join, and only what is left is weighed pair against pair.
static void merge_boxes(std::vector<RECT>& boxes)
{
    constexpr size_t kMaxClips = 6, kMaxWeighed = 24;
    constexpr int64_t kCheap = 4096;
    std::vector<RECT> kept;
    kept.reserve(boxes.size());
    for (RECT box : boxes) {
        for (size_t i = 0; i < kept.size();) {
            if (union_waste(kept[i], box) <= kCheap) {
                box = unite(kept[i], box);
                kept[i] = kept.back();
                kept.pop_back();
                i = 0;  // the grown box may now reach others
            } else {
                ++i;
            }
        }
        kept.push_back(box);
    }
    // Scattered boxes beyond what is worth weighing: neighbours from top to
    // bottom become one.
    if (kept.size() > kMaxWeighed) {
        std::sort(kept.begin(), kept.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
        std::vector<RECT> bands;
        const size_t per = (kept.size() + kMaxWeighed - 1) / kMaxWeighed;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (i % per == 0) bands.push_back(kept[i]);
            else bands.back() = unite(bands.back(), kept[i]);
        }
        kept.swap(bands);
    }
    bool merged = true;
    while (kept.size() >= 2 && (merged || kept.size() > kMaxClips)) {
        merged = false;
        size_t bi = 0, bj = 0;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < kept.size(); ++i)
            for (size_t j = i + 1; j < kept.size(); ++j) {
                const int64_t waste = union_waste(kept[i], kept[j]);
                if (waste < best) {
                    best = waste;
                    bi = i;
                    bj = j;
                }
            }
        if (best <= kCheap || kept.size() > kMaxClips) {
            kept[bi] = unite(kept[bi], kept[bj]);
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(bj));
            merged = true;
        }
    }
    boxes.swap(kept);
}

// The boxes of the commands that differ between the last frame's `was` and
// this frame's `now` (what is left of both without their common head and
// tail): the commands outside a longest run of identical commands in the
// same order, found as a shortest edit script diagonal by diagonal. A pixel
// that none of these boxes covers is drawn by the same commands in the same
// order in both frames, so it is unchanged: a window that opens or a tile
// that moves costs its own boxes, not those of everything drawn between it
// and the next change. Past kMaxEdits differing commands every command's box
// counts, as it did before the search.
template <typename Was, typename Now>
static void changed_boxes(const Was* was, size_t m, const Now* now, size_t n, bool stable, std::vector<RECT>& damage)
{
    auto same = [&](int x, int y) { return stable ? was[x].stableKey == now[y].stableKey : was[x].key == now[y].key; };
    constexpr int kMaxEdits = 128;
    const int old_count = static_cast<int>(m), new_count = static_cast<int>(n);
    const int most = std::min(old_count + new_count, kMaxEdits);
    // x, the commands of `was` passed, at the end of the furthest path on
    // each diagonal k = x - y (index k + off); trace keeps them after each
    // step d (2d + 1 values from d * d on).
    const int off = most + 1;
    std::vector<int> v(static_cast<size_t>(2 * most + 3), 0), trace;
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            const bool down = k == -d || (k != d && v[k - 1 + off] < v[k + 1 + off]);
            int x = down ? v[k + 1 + off] : v[k - 1 + off] + 1;
            int y = x - k;
            while (x < old_count && y < new_count && same(x, y)) ++x, ++y;
            v[k + off] = x;
            if (x >= old_count && y >= new_count) {
                found = d;
                break;
            }
        }
        for (int k = -d; k <= d; ++k) trace.push_back(v[k + off]);
    }
    if (found < 0) {
        for (size_t i = 0; i < m; ++i) damage.push_back(was[i].box);
        for (size_t i = 0; i < n; ++i) damage.push_back(now[i].box);
        return;
    }
    // Back from the end: each step's one command that is not matched.
    int x = old_count, y = new_count;
    for (int d = found; d > 0; --d) {
        const int k = x - y;
        auto before = [&](int kk) { return trace[static_cast<size_t>((d - 1) * (d - 1) + kk + d - 1)]; };
        const bool down = k == -d || (k != d && before(k - 1) < before(k + 1));
        const int pk = down ? k + 1 : k - 1;
        const int px = before(pk), py = px - pk;
        damage.push_back(down ? now[py].box : was[px].box);
        x = px;
        y = py;
    }
}

// The changed boxes between two command lists (by their keys, or by the
// keys that leave out the frame's copy), appended to `damage` as they are;
// true when the lists are the same.
template <typename Was, typename Now>
static bool same_commands(const Was* was, size_t m, const Now* now, size_t n, bool stable, std::vector<RECT>& damage)
{
    auto key = [stable](const auto& c) { return stable ? c.stableKey : c.key; };
    size_t head = 0, tail = 0;
    while (head < n && head < m && key(now[head]) == key(was[head])) ++head;
    while (tail < n - head && tail < m - head && key(now[n - 1 - tail]) == key(was[m - 1 - tail])) ++tail;
    changed_boxes(was + head, m - head - tail, now + head, n - head - tail, stable, damage);
    return head == n && n == m;
}

// The boxes made few (merge_boxes) and cut to the surface; false when none is left.
static bool settle_boxes(std::vector<RECT>& boxes, const RECT& all)
{
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const RECT& r) { return empty(r); }), boxes.end());
    merge_boxes(boxes);
    for (RECT& r : boxes) r = intersect(r, all);
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const RECT& r) { return empty(r); }), boxes.end());
    return !boxes.empty();
}

// Whether the boxes take more than half of `all`.
static bool most_of(const std::vector<RECT>& boxes, const RECT& all)
{
    int64_t pixels = 0;
    for (const RECT& r : apart(boxes)) pixels += area(intersect(r, all));
    return 2 * pixels > area(all);
}

// How far past its texture coordinates a draw that samples the copy may
// read it, in texels (a bicubic filter's taps reach two on each side), and
// how far past a pixel's place its coverage reaches.
constexpr float kCopyReach = 4.0f;
constexpr LONG kPixelReach = 2;

bool Device::CopyFrameDamage(size_t copyAt, std::vector<RECT>& before, std::vector<RECT>& damage, bool& unchanged,
                             bool& copyWhole)
{
    const FrameCommand& copy = frame_[copyAt];
    const RECT all = BackBufferRect();
    copyWhole = false;
    if (lastCopyAt_ == kNoCopy) {
        // The last frame made no copy (a fade's first frame): the back
        // buffer holds its picture, so the commands before the copy are
        // drawn only where they differ from it; the copy is taken whole and
        // what is drawn after it is drawn anew.
        // A new picture under the copy is drawn whole, as before.
        same_commands(lastFrame_.data(), lastFrame_.size(), frame_.data(), copyAt, false, before);
        settle_boxes(before, all);
        if (most_of(before, all)) return false;
        damage = before;
        for (size_t i = copyAt + 1; i < frame_.size(); ++i) damage.push_back(frame_[i].box);
        settle_boxes(damage, all);
        unchanged = false;
        copyWhole = true;
        return true;
    }
    auto same_rect = [](const RECT& a, const RECT& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // The copy's surface must hold what the last frame's copy left, and the
    // copy must be the same one texel for texel.
    if (lastCopyAt_ == kNoCopy || copy.copyDst != lastCopyDst_ || copy.copyBefore != lastCopyLeft_ ||
        !same_rect(copy.copyFrom, lastCopyFrom_) || !same_rect(copy.copyTo, lastCopyTo_) ||
        copy.copyLinear != lastCopyLinear_ || copy.copyFrom.right - copy.copyFrom.left != copy.copyTo.right - copy.copyTo.left ||
        copy.copyFrom.bottom - copy.copyFrom.top != copy.copyTo.bottom - copy.copyTo.top)
        return false;
    const bool sameBefore = same_commands(lastFrame_.data(), lastCopyAt_, frame_.data(), copyAt, false, before);
    settle_boxes(before, all);
    const size_t m = lastFrame_.size(), n = frame_.size();
    const bool sameAfter = same_commands(lastFrame_.data() + lastCopyAt_ + 1, m - lastCopyAt_ - 1,
                                         frame_.data() + copyAt + 1, n - copyAt - 1, true, damage);
    const LONG dx = copy.copyTo.left - copy.copyFrom.left, dy = copy.copyTo.top - copy.copyFrom.top;
    for (size_t i = copyAt + 1; i < n && !before.empty(); ++i) {
        const FrameCommand& c = frame_[i];
        if (!c.readsCopy) continue;
        if (!c.mapped) {
            damage.push_back(c.box);
            continue;
        }
        for (const RECT& b : before) {
            const RECT texels = intersect(b, copy.copyFrom);
            if (empty(texels)) continue;
            const float u0 = static_cast<float>(texels.left + dx) - kCopyReach, u1 = static_cast<float>(texels.right + dx) + kCopyReach;
            const float v0 = static_cast<float>(texels.top + dy) - kCopyReach, v1 = static_cast<float>(texels.bottom + dy) + kCopyReach;
            const float x0 = c.mapX[0] * u0 + c.mapX[1], x1 = c.mapX[0] * u1 + c.mapX[1];
            const float y0 = c.mapY[0] * v0 + c.mapY[1], y1 = c.mapY[0] * v1 + c.mapY[1];
            const RECT on{static_cast<LONG>(std::floor(std::min(x0, x1))) - kPixelReach,
                          static_cast<LONG>(std::floor(std::min(y0, y1))) - kPixelReach,
                          static_cast<LONG>(std::ceil(std::max(x0, x1))) + kPixelReach,
                          static_cast<LONG>(std::ceil(std::max(y0, y1))) + kPixelReach};
            damage.push_back(intersect(on, c.box));
        }
    }
    damage.insert(damage.end(), before.begin(), before.end());
    unchanged = !settle_boxes(damage, all) || (sameBefore && sameAfter);
    return true;
}

bool Device::LastCopyShowsFrame() const
{
    // The last frame's copy took the whole back buffer one to one after the
    // commands this frame is made of, and nothing has written it since.
    const RECT all = BackBufferRect();
    const Surface* dst = lastCopyDst_;
    if (lastCopyAt_ != frame_.size() || !dst || dst->version != lastCopyLeft_ || dst->locked ||
        (dst->format != D3DFMT_X8R8G8B8 && dst->format != D3DFMT_A8R8G8B8) ||
        std::memcmp(&lastCopyFrom_, &all, sizeof all) != 0 || lastCopyTo_.right - lastCopyTo_.left != all.right ||
        lastCopyTo_.bottom - lastCopyTo_.top != all.bottom)
        return false;
    for (size_t i = 0; i < frame_.size(); ++i)
        if (lastFrame_[i].key != frame_[i].key) return false;
    return true;
}

bool Device::CoveredWhole() const
{
    const int64_t most = int64_t(backBuffer_->width - 2) * (backBuffer_->height - 2);
    return std::any_of(frame_.begin(), frame_.end(), [most](const FrameCommand& c) { return c.held && area(c.cover) >= most; });
}

void Device::SurfaceGone(const Surface& s)
{
    if (lastCopyDst_ == &s) lastCopyDst_ = nullptr;
}

int64_t Device::ChangedPixels() const
{
    if (!frameDamageKnown_) return -1;
    int64_t pixels = 0;
    for (const RECT& r : frameDamage_) pixels += area(r);
    return pixels;
}

bool Device::FinishFrame()
{
    const RECT all = BackBufferRect();
    bool selfContained = false;
    if (frameOn_ && !frame_.empty() && frame_[0].clear && (frame_[0].clearFlags & D3DCLEAR_TARGET) && holds(frame_[0].box, all)) {
        const bool depthCleared = (frame_[0].clearFlags & D3DCLEAR_ZBUFFER) && frame_[0].depth;
        selfContained = std::none_of(frame_.begin(), frame_.end(), [&](const FrameCommand& c) {
            return !c.clear && c.usesDepth && !(depthCleared && c.depth == frame_[0].depth);
        });
    }
    const bool keyed = selfContained && frameKeyed_;
    bool unchanged = false, compared = false, copyWhole = false, showCopy = false;
    std::vector<RECT> damage, beforeCopy;
    if (keyed && lastFrameValid_) {
        if (copyAt_ == kNoCopy) {
            // A copy the last frame made and this one does not (a fade's
            // end) drew nothing itself; the draws after it that read it
            // have keys of its version, so they count as changed.
            const bool same = same_commands(lastFrame_.data(), lastFrame_.size(), frame_.data(), frame_.size(), false, damage);
            unchanged = !settle_boxes(damage, all) || same;
            compared = true;
            if (lastCopyAt_ != kNoCopy && !unchanged && most_of(damage, all)) {
                // The picture under the copy shown again is the copy's own;
                // else it is drawn whole, as a new picture (the CPU composer
                // would read every picture of the screen back for one
                // frame), unless one draw paints over nearly all of it.
                showCopy = LastCopyShowsFrame();
                compared = showCopy || CoveredWhole();
            }
        } else {
            compared = CopyFrameDamage(copyAt_, beforeCopy, damage, unchanged, copyWhole);
        }
    }
    beforeCopyPixels = unchanged ? 0 : -1;
    if (holding_) {
        holding_ = false;
        static const std::vector<RECT> kNothing;
        if (showCopy)
            RunHeldFrame(nullptr, nullptr, HeldCopy::kShowLast);
        else if (!unchanged || frameCheck_)
            RunHeldFrame(compared ? (unchanged ? &kNothing : &damage) : nullptr, compared ? &beforeCopy : nullptr,
                         copyWhole ? HeldCopy::kWhole : HeldCopy::kBoxes);
        frameVertices_.clear();
        frameAreas_.clear();
        heldPassCount_ = 0;
    }
    if (frameDebug_)
        std::fprintf(stderr, "d3d9 frame %llu: %zu commands (%zu painting over all their box), %s%s, %zu boxes; first %s (%ld, %ld, %ld, %ld)\n",
                     static_cast<unsigned long long>(frameSerial_), frame_.size(),
                     static_cast<size_t>(std::count_if(frame_.begin(), frame_.end(),
                                                       [](const FrameCommand& c) { return !empty(c.cover); })),
                     selfContained ? "whole" : "open",
                     frameKeyed_ ? "" : " unkeyed", damage.size(), frame_.empty() ? "-" : frame_[0].clear ? "clear" : "draw",
                     frame_.empty() ? 0L : long(frame_[0].box.left), frame_.empty() ? 0L : long(frame_[0].box.top),
                     frame_.empty() ? 0L : long(frame_[0].box.right), frame_.empty() ? 0L : long(frame_[0].box.bottom));
    if (frameDebug_ && (!damage.empty() || debugTargetDraws_)) {
        int64_t boxed = 0;
        for (const RECT& r : damage) boxed += area(r);
        std::fprintf(stderr, "d3d9 frame %llu: %lld pixels in boxes, %lld drawn in them; %lld draws into other targets, %lld pixels:",
                     static_cast<unsigned long long>(frameSerial_), static_cast<long long>(boxed),
                     static_cast<long long>(boxPixelsDrawn - debugBoxPixels_), static_cast<long long>(debugTargetDraws_),
                     static_cast<long long>(debugTargetPixels_));
        for (const RECT& r : damage) std::fprintf(stderr, " (%ld, %ld, %ld, %ld)", long(r.left), long(r.top), long(r.right), long(r.bottom));
        std::fprintf(stderr, "\n");
    }
    debugBoxPixels_ = boxPixelsDrawn;
    debugTargetPixels_ = debugTargetDraws_ = 0;
    frameDamageKnown_ = compared;
    frameDamage_.swap(damage);
    lastFrame_.clear();
    if (keyed)
        for (const FrameCommand& c : frame_) lastFrame_.push_back({c.key, c.box, c.stableKey});
    lastFrameValid_ = keyed;
    lastCopyAt_ = keyed ? copyAt_ : kNoCopy;
    if (lastCopyAt_ != kNoCopy) {
        const FrameCommand& copy = frame_[copyAt_];
        lastCopyDst_ = copy.copyDst;
        lastCopyFrom_ = copy.copyFrom;
        lastCopyTo_ = copy.copyTo;
        lastCopyLinear_ = copy.copyLinear;
        lastCopyLeft_ = copy.copyAfter;
    }
    if (unchanged) ++unchangedFrames;
    if (soft_) SoftFrameDone();
    StartFrame();
    return unchanged;
}

}  // namespace shim::d3d9
