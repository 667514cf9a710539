// D3DX effects on our effect files: D3DXCreateEffect reads the HLSL with its
// GLSL twins, the effect keeps its parameters by name, and a begun pass hands
// its GLSL stages and parameters to the device, which draws with them until
// the pass ends. The effect changes no render, stage or sampler state, so
// the engine's state caches stay true across a pass.
#include <d3dx9effect.h>

#include "d3dx/effect_pass.h"
#include "win32/ref_counted.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace shim::fx {

namespace {

// Turns effect text into an Effect object and keeps the table that tells a device which effect
// pass is begun. D3DXCreateEffect parses the text and gives the result to Effect, whose
// constructor builds one EffectPass for each pass of each technique. A caller then goes through
// Begin, BeginPass, EndPass and End; BeginPass enters the pass in the table through SetDevicePass
// and EndPass takes it out, while DevicePass looks it up. The table, its lock and its counter are
// shared by all effects; an effect's own parameters and state have no lock.
std::mutex g_pass_lock;
// The pointers are borrowed from the effects that own the passes, so an effect must take its entry
// out before it dies. No null is stored: a device without a pass has no entry.
std::map<IDirect3DDevice9*, const EffectPass*> g_device_passes;
// Shared by all effects and never counted back, so a program kept under an old id can't be
// mistaken for a new pass's. Starting at 1 keeps 0, the default id, out of use.
std::atomic<uint64_t> g_next_pass_id{1};
// Devices with a pass begun: every draw asks, and nearly always none has.
std::atomic<size_t> g_devices_in_pass{0};

}  // namespace

// A device has one entry, so a pass set while another is present replaces it, even one of a
// different effect.
void SetDevicePass(IDirect3DDevice9* device, const EffectPass* pass)
{
    std::lock_guard lock(g_pass_lock);
    if (pass)
        g_device_passes[device] = pass;
    else
        g_device_passes.erase(device);
    // Updated while the lock is held, so the count follows the map's changes in the same order.
    g_devices_in_pass = g_device_passes.size();
}

const EffectPass* DevicePass(IDirect3DDevice9* device)
{
    // Answers the common case without taking the lock.
    if (g_devices_in_pass == 0)
        return nullptr;
    std::lock_guard lock(g_pass_lock);
    auto it = g_device_passes.find(device);
    // The lock ends with this return, so the caller may use the pointer just as long as the owning
    // effect lives.
    return it == g_device_passes.end() ? nullptr : it->second;
}

namespace {

class Buffer final : public RefCounted<ID3DXBuffer> {
public:
    explicit Buffer(DWORD size) : bytes_(size, 0) {}
    // A buffer of size zero gives null, whatever the vector would return for empty storage.
    LPVOID GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    // Private, so a Buffer can't be put on the stack or deleted directly; its life ends through
    // the reference count.
    ~Buffer() override = default;
    std::vector<uint8_t> bytes_;
};

// An effect whose handles are pointers to the names stored in source_. The parameter and technique
// lists must therefore not grow, shrink or be renamed after construction, or handles held by
// callers would dangle. The built passes also point at source_.parameters, which ties them to this
// object's address.
class Effect final : public RefCounted<ID3DXEffect> {
public:
    Effect(IDirect3DDevice9* device, EffectSource source) : device_(device), source_(std::move(source))
    {
        // The matching Release is the last step of the destructor.
        device_->AddRef();
        const std::string uniforms = GlslUniforms(source_);
        const std::string common = source_.CommonCode();
        // Passes of all techniques go into one flat list in file order; FirstPassOf depends on
        // that order to find them again.
        for (const Technique& t : source_.techniques)
            for (const Pass& p : t.passes) {
                auto built = std::make_unique<EffectPass>();
                built->id = g_next_pass_id++;
                // An empty function name, from NULL or a missing state, leaves the code empty. For
                // a name that is given, the parser has already made sure that the block exists.
                if (const GlslBlock* b = source_.Stage(GlslBlock::Vertex, p.vertexFunction); b && !p.vertexFunction.empty())
                    built->vertexCode = b->code;
                if (const GlslBlock* b = source_.Stage(GlslBlock::Fragment, p.pixelFunction); b && !p.pixelFunction.empty()) {
                    built->fragmentCode = b->code;
                    built->cubicFilter = b->filter == "cubic";
                }
                // The uniforms come first because GLSL needs a name declared before the common
                // code can use it.
                built->declarations = uniforms + common;
                // A pointer to the live list, not a copy: values set later are seen through it
                // without rebuilding the pass.
                built->parameters = &source_.parameters;
                built->technique = t.name;
                built->pass = p.name;
                passes_.push_back(std::move(built));
            }
        // The first technique is current until another is chosen.
        technique_ = source_.techniques.empty() ? -1 : 0;
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        // The caller receives a reference of its own and has to release it.
        device_->AddRef();
        *device = device_;
        return D3D_OK;
    }

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override
    {
        if (parent || !name)
            return nullptr;  // parameters have no members here
        // The handle is the address of the stored name, not of the caller's string, so it stays
        // usable after the caller's string is gone.
        Parameter* p = Find(name);
        return p ? p->name.c_str() : nullptr;
    }
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) override
    {
        if (parent || !semantic)
            return nullptr;
        // The first match in file order wins, and case is ignored here, unlike in the lookup by
        // name.
        for (Parameter& p : source_.parameters)
            if (!p.semantic.empty() && strcasecmp(p.semantic.c_str(), semantic) == 0)
                return p.name.c_str();
        return nullptr;
    }
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override
    {
        int t = FindTechnique(name);
        return t < 0 ? nullptr : source_.techniques[static_cast<size_t>(t)].name.c_str();
    }
    D3DXHANDLE GetTechnique(UINT index) override
    {
        return index < source_.techniques.size() ? source_.techniques[index].name.c_str() : nullptr;
    }
    HRESULT SetTechnique(D3DXHANDLE technique) override
    {
        int t = FindTechnique(technique);
        // Refused between Begin and End: the caller already has the pass count of the current
        // technique, and BeginPass finds its pass through technique_.
        if (t < 0 || begun_)
            return D3DERR_INVALIDCALL;
        technique_ = t;
        return D3D_OK;
    }
    D3DXHANDLE GetCurrentTechnique() override
    {
        return technique_ < 0 ? nullptr : source_.techniques[static_cast<size_t>(technique_)].name.c_str();
    }

    HRESULT SetBool(D3DXHANDLE h, BOOL v) override { return SetInts(h, &v, 1, ParamType::Bool, true); }
    HRESULT SetBoolArray(D3DXHANDLE h, const BOOL* v, UINT n) override { return SetInts(h, v, n, ParamType::Bool, true); }
    HRESULT SetInt(D3DXHANDLE h, INT v) override { return SetInts(h, &v, 1, ParamType::Int, false); }
    HRESULT SetIntArray(D3DXHANDLE h, const INT* v, UINT n) override { return SetInts(h, v, n, ParamType::Int, false); }
    HRESULT SetFloat(D3DXHANDLE h, FLOAT v) override { return SetFloats(h, &v, 1); }
    HRESULT SetFloatArray(D3DXHANDLE h, const FLOAT* v, UINT n) override { return SetFloats(h, v, n); }
    HRESULT SetVector(D3DXHANDLE h, const D3DXVECTOR4* v) override { return SetVectorArray(h, v, 1); }
    HRESULT SetVectorArray(D3DXHANDLE h, const D3DXVECTOR4* v, UINT n) override
    {
        Parameter* p = Find(h);
        // Matrix parameters are refused here, as SetMatrices refuses those with a single row.
        if (!p || !v || p->type != ParamType::Float || p->rows != 1)
            return D3DERR_INVALIDCALL;
        // Each vector fills one element; a narrower parameter takes its first
        // components.
        const UINT elements = std::min<UINT>(n, static_cast<UINT>(p->Count()));
        for (UINT e = 0; e < elements; ++e) {
            const float c[4] = {v[e].x, v[e].y, v[e].z, v[e].w};
            for (int k = 0; k < p->columns; ++k)
                p->floats[static_cast<size_t>(e * p->columns + k)] = c[k];
        }
        return D3D_OK;
    }
    HRESULT SetMatrix(D3DXHANDLE h, const D3DXMATRIX* m) override { return SetMatrices(h, m, 1, false); }
    HRESULT SetMatrixArray(D3DXHANDLE h, const D3DXMATRIX* m, UINT n) override { return SetMatrices(h, m, n, false); }
    HRESULT SetMatrixTranspose(D3DXHANDLE h, const D3DXMATRIX* m) override { return SetMatrices(h, m, 1, true); }
    HRESULT SetMatrixTransposeArray(D3DXHANDLE h, const D3DXMATRIX* m, UINT n) override
    {
        return SetMatrices(h, m, n, true);
    }
    HRESULT SetString(D3DXHANDLE h, LPCSTR text) override
    {
        Parameter* p = Find(h);
        if (!p || !text || p->type != ParamType::String)
            return D3DERR_INVALIDCALL;
        p->text = text;
        return D3D_OK;
    }
    HRESULT SetTexture(D3DXHANDLE h, IDirect3DBaseTexture9* texture) override
    {
        Parameter* p = Find(h);
        if (!p || (p->type != ParamType::Texture && p->type != ParamType::Sampler))
            return D3DERR_INVALIDCALL;
        // The effect holds a reference to the texture, as a device stage does.
        if (texture)
            texture->AddRef();
        // The new texture has its reference by now. Releasing the old one first could destroy the
        // texture when the same one is set again and the effect held its last reference.
        if (p->texture)
            static_cast<IDirect3DBaseTexture9*>(p->texture)->Release();
        p->texture = texture;
        return D3D_OK;
    }
    HRESULT GetFloatArray(D3DXHANDLE h, FLOAT* values, UINT count) override
    {
        Parameter* p = Find(h);
        if (!p || !values || p->type != ParamType::Float)
            return D3DERR_INVALIDCALL;
        // Copies the smaller of the two lengths; the rest of the caller's array is left as it was,
        // and the call still succeeds.
        for (UINT k = 0; k < count && k < p->floats.size(); ++k)
            values[k] = p->floats[k];
        return D3D_OK;
    }
    HRESULT GetVector(D3DXHANDLE h, D3DXVECTOR4* v) override
    {
        Parameter* p = Find(h);
        if (!p || !v || p->type != ParamType::Float)
            return D3DERR_INVALIDCALL;
        // Starts as zeros, so a float3 holding 1, 2, 3 is returned as 1, 2, 3, 0. A larger
        // parameter gives its first four numbers.
        float c[4] = {};
        for (size_t k = 0; k < 4 && k < p->floats.size(); ++k)
            c[k] = p->floats[k];
        *v = D3DXVECTOR4(c[0], c[1], c[2], c[3]);
        return D3D_OK;
    }

    HRESULT Begin(UINT* passes, DWORD flags) override
    {
        // Begin doesn't nest: a second call fails until End.
        if (technique_ < 0 || begun_)
            return D3DERR_INVALIDCALL;
        begun_ = true;
        if (passes)
            *passes = static_cast<UINT>(source_.techniques[static_cast<size_t>(technique_)].passes.size());
        return D3D_OK;
    }
    HRESULT BeginPass(UINT pass) override
    {
        // A pass can start just between Begin and End, and not while another pass of this effect
        // is open.
        if (!begun_ || pass_ >= 0)
            return D3DERR_INVALIDCALL;
        const size_t first = FirstPassOf(technique_);
        // Checked before pass_ and the table change, so a bad index leaves the effect ready for
        // another BeginPass.
        if (pass >= source_.techniques[static_cast<size_t>(technique_)].passes.size())
            return D3DERR_INVALIDCALL;
        pass_ = static_cast<int>(pass);
        // With techniques of 2 and 3 passes, pass 1 of the second technique is passes_[2 + 1].
        SetDevicePass(device_, passes_[first + pass].get());
        return D3D_OK;
    }
    HRESULT CommitChanges() override
    {
        // Draws read the parameters when they run, so there is nothing to send.
        return pass_ >= 0 ? D3D_OK : D3DERR_INVALIDCALL;
    }
    HRESULT EndPass() override
    {
        if (pass_ < 0)
            return D3DERR_INVALIDCALL;
        pass_ = -1;
        SetDevicePass(device_, nullptr);
        return D3D_OK;
    }
    HRESULT End() override
    {
        if (!begun_)
            return D3DERR_INVALIDCALL;
        // Closes a pass the caller left open; otherwise the device would keep drawing with it
        // after End.
        if (pass_ >= 0)
            EndPass();
        begun_ = false;
        return D3D_OK;
    }
    HRESULT OnLostDevice() override
    {
        lost_ = true;
        return D3D_OK;
    }
    HRESULT OnResetDevice() override
    {
        lost_ = false;
        return D3D_OK;
    }

private:
    ~Effect()
    {
        // Must happen before passes_ is destroyed, since the table holds a bare pointer into it.
        if (pass_ >= 0)
            SetDevicePass(device_, nullptr);
        // Needs the device, so the effect's reference to it is given up after this loop and not
        // before.
        for (const auto& p : passes_)
            ForgetPass(device_, p->id);
        for (Parameter& p : source_.parameters)
            if (p.texture)
                static_cast<IDirect3DBaseTexture9*>(p.texture)->Release();
        device_->Release();
    }

    Parameter* Find(D3DXHANDLE h)
    {
        if (!h)
            return nullptr;
        // Handles given out by this effect match by address, which spares the string comparisons.
        // The second loop then lets callers pass a plain name instead of a handle.
        for (Parameter& p : source_.parameters)
            if (p.name.c_str() == h)
                return &p;
        for (Parameter& p : source_.parameters)
            if (p.name == h)
                return &p;
        return nullptr;
    }
    int FindTechnique(D3DXHANDLE h) const
    {
        // Null and an unknown name both give -1, which the callers turn into a null handle or
        // D3DERR_INVALIDCALL.
        if (!h)
            return -1;
        for (size_t t = 0; t < source_.techniques.size(); ++t)
            if (source_.techniques[t].name.c_str() == h || source_.techniques[t].name == h)
                return static_cast<int>(t);
        return -1;
    }
    size_t FirstPassOf(int technique) const
    {
        // Adds up the passes of the techniques before this one, so the first technique starts at
        // 0.
        size_t first = 0;
        for (int t = 0; t < technique; ++t)
            first += source_.techniques[static_cast<size_t>(t)].passes.size();
        return first;
    }
    HRESULT SetFloats(D3DXHANDLE h, const FLOAT* v, UINT n)
    {
        Parameter* p = Find(h);
        if (!p || !v)
            return D3DERR_INVALIDCALL;
        if (p->type == ParamType::Float) {
            // Numbers are copied in storage order. Fewer than the parameter holds leave the rest
            // unchanged, and surplus ones are ignored.
            for (UINT k = 0; k < n && k < p->floats.size(); ++k)
                p->floats[k] = v[k];
            return D3D_OK;
        }
        if (p->type == ParamType::Int || p->type == ParamType::Bool) {
            // Conversion to int cuts off the fraction, so 2.7 becomes 2, while a bool takes 0.5 as
            // true.
            for (UINT k = 0; k < n && k < p->ints.size(); ++k)
                p->ints[k] = p->type == ParamType::Bool ? (v[k] != 0.0f) : static_cast<int32_t>(v[k]);
            return D3D_OK;
        }
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetInts(D3DXHANDLE h, const INT* v, UINT n, ParamType as, bool truth)
    {
        Parameter* p = Find(h);
        if (!p || !v)
            return D3DERR_INVALIDCALL;
        if (p->type == ParamType::Int || p->type == ParamType::Bool) {
            for (UINT k = 0; k < n && k < p->ints.size(); ++k)
                p->ints[k] = p->type == ParamType::Bool ? (v[k] != 0) : v[k];
            return D3D_OK;
        }
        if (p->type == ParamType::Float) {
            // truth marks a caller that passes BOOLs: a 5 is then stored as 1.0, whereas SetInt
            // stores it as 5.0.
            for (UINT k = 0; k < n && k < p->floats.size(); ++k)
                p->floats[k] = truth ? (v[k] != 0 ? 1.0f : 0.0f) : static_cast<float>(v[k]);
            return D3D_OK;
        }
        return D3DERR_INVALIDCALL;
    }
    HRESULT SetMatrices(D3DXHANDLE h, const D3DXMATRIX* m, UINT n, bool transpose)
    {
        Parameter* p = Find(h);
        if (!p || !m || p->type != ParamType::Float || p->rows == 1)
            return D3DERR_INVALIDCALL;
        // Matrices are stored by rows, using just the parameter's rows and columns from the upper
        // left of each one. For a float4x3 array, matrix 1 starts at (1 * 4 + 0) * 3 + 0 = 12.
        // Transposing swaps the indices on the source side, so the stored layout is the same
        // either way.
        const UINT elements = std::min<UINT>(n, static_cast<UINT>(p->Count()));
        for (UINT e = 0; e < elements; ++e)
            for (int r = 0; r < p->rows; ++r)
                for (int c = 0; c < p->columns; ++c)
                    p->floats[static_cast<size_t>((e * p->rows + r) * p->columns + c)] =
                        transpose ? m[e].m[c][r] : m[e].m[r][c];
        return D3D_OK;
    }

    // Counted: taken in the constructor, given back in the destructor.
    IDirect3DDevice9* device_;
    EffectSource source_;
    // Held by pointer so that a pass keeps its address while the list grows; the device table
    // refers to these addresses.
    std::vector<std::unique_ptr<EffectPass>> passes_;
    // Index into source_.techniques, or -1 when the effect has none.
    int technique_ = -1;
    bool begun_ = false;
    // Index within the current technique, -1 between passes. It is zero or more just while begun_
    // is true, because End closes an open pass.
    int pass_ = -1;
    bool lost_ = false;
};

}  // namespace

}  // namespace shim::fx

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = new shim::fx::Buffer(size);
    return D3D_OK;
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID data, UINT length, const D3DXMACRO*, ID3DXInclude*,
                         DWORD, ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    if (errors)
        *errors = nullptr;
    // Null data is accepted with a length of zero, and is then reported below as an empty effect.
    if (!device || !effect || (!data && length > 0))
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    // The text may end with its terminating zero, as a loaded file image does not.
    const char* text = static_cast<const char*>(data);
    size_t size = length;
    // Removes several zeros as well as one; data made of nothing but zeros shrinks to size 0 and
    // counts as empty.
    while (size > 0 && text[size - 1] == '\0')
        --size;
    shim::fx::EffectSource source;
    std::string messages;
    if (size == 0)
        messages = "(1): error: the effect is empty\n";
    else if (std::memchr(text, '\0', size))
        messages = "(1): error: compiled effect images are not read; give the effect's text\n";
    else if (shim::fx::ParseEffect(std::string_view(text, size), source, messages) && source.techniques.empty())
        messages = "(1): error: the effect has no technique\n";
    // The text decides, not ParseEffect's result: when the parse fails the condition above is
    // false, but the reader has already put its error into messages.
    if (!messages.empty()) {
        // The extra byte holds the terminating zero, so the caller can read the buffer as a C
        // string.
        if (errors && D3DXCreateBuffer(static_cast<DWORD>(messages.size() + 1), errors) == D3D_OK)
            std::memcpy((*errors)->GetBufferPointer(), messages.c_str(), messages.size() + 1);
        return D3DXERR_INVALIDDATA;
    }
    *effect = new shim::fx::Effect(device, std::move(source));
    return D3D_OK;
}
