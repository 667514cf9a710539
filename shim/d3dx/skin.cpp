// D3DX skins on the CPU: bones with their names, offset matrices and
// weighted vertices, and the conversion of a mesh to indexed blending with
// bone combinations of a bounded palette.
#include "d3dx/mesh_internal.h"

#include <algorithm>
#include <map>
#include <set>

namespace shim::mesh {

namespace {

// Wraps a list of bones as a D3DX skin object and rebuilds a mesh so that it can be drawn with
// indexed matrix blending. MakeSkin is the way in; the getters read the stored bones directly,
// while the conversion first turns the per-bone lists round into per-vertex lists. It then groups
// faces into parts by attribute and bone set, copies the vertices part by part, and writes faces,
// weights and a combination table from those parts. The grouping comes before the vertices are
// written, since a vertex stores places in its part's palette and not bone numbers.
struct Influence {
    DWORD bone;
    float weight;
};

class SkinInfo final : public RefCounted<ID3DXSkinInfo> {
public:
    SkinInfo(std::vector<BoneData> bones, DWORD vertexCount, DWORD fvf)
        : bones_(std::move(bones)), vertexCount_(vertexCount), fvf_(fvf)
    {
    }
    DWORD GetNumBones() override { return static_cast<DWORD>(bones_.size()); }
    LPCSTR GetBoneName(DWORD bone) override { return bone < bones_.size() ? bones_[bone].name.c_str() : nullptr; }
    // Gives the stored matrix itself, so a caller that writes through the pointer changes the
    // skin.
    D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) override
    {
        return bone < bones_.size() ? &bones_[bone].offset : nullptr;
    }
    DWORD GetNumBoneInfluences(DWORD bone) override
    {
        return bone < bones_.size() ? static_cast<DWORD>(bones_[bone].vertices.size()) : 0;
    }
    // No lengths are passed, so the caller sizes both arrays from GetNumBoneInfluences first.
    // Influences of zero weight are copied too.
    HRESULT GetBoneInfluence(DWORD bone, DWORD* vertices, FLOAT* weights) override
    {
        if (bone >= bones_.size() || !vertices || !weights)
            return D3DERR_INVALIDCALL;
        std::copy(bones_[bone].vertices.begin(), bones_[bone].vertices.end(), vertices);
        std::copy(bones_[bone].weights.begin(), bones_[bone].weights.end(), weights);
        return S_OK;
    }
    HRESULT GetMaxVertexInfluences(DWORD* most) override
    {
        if (!most)
            return E_POINTER;
        // Counts positive weights per vertex with no cut to four: a vertex tied to six bones gives
        // 6 here, while the conversion goes on with its four largest.
        std::vector<DWORD> n(vertexCount_, 0);
        for (const BoneData& b : bones_)
            for (size_t k = 0; k < b.vertices.size(); ++k)
                if (b.weights[k] > 0.0f)
                    ++n[b.vertices[k]];
        *most = n.empty() ? 0 : *std::max_element(n.begin(), n.end());
        return S_OK;
    }
    HRESULT GetMaxFaceInfluences(IDirect3DIndexBuffer9*, DWORD, DWORD*) override { return E_NOTIMPL; }
    DWORD GetFVF() override { return fvf_; }
    HRESULT ConvertToIndexedBlendedMesh(ID3DXMesh* mesh, DWORD options, DWORD paletteSize, const DWORD* adjacencyIn,
                                        DWORD* adjacencyOut, DWORD* faceRemap, ID3DXBuffer** vertexRemap,
                                        DWORD* maxFaceInfluences, DWORD* combinationCount,
                                        ID3DXBuffer** combinations, ID3DXMesh** blended) override;

private:
    ~SkinInfo() override = default;
    // Each vertex's four largest weights, largest first, summing to 1.
    std::vector<std::vector<Influence>> Influences() const;

    std::vector<BoneData> bones_;
    DWORD vertexCount_;
    DWORD fvf_;
};

std::vector<std::vector<Influence>> SkinInfo::Influences() const
{
    std::vector<std::vector<Influence>> per(vertexCount_);
    // Going through the bones in order leaves each vertex's list in bone order. Zero weights are
    // passed over, as they would take up one of the four places, and so are vertex numbers that
    // lie outside the lists.
    for (DWORD b = 0; b < bones_.size(); ++b)
        for (size_t k = 0; k < bones_[b].vertices.size(); ++k)
            if (bones_[b].weights[k] > 0.0f && bones_[b].vertices[k] < vertexCount_)
                per[bones_[b].vertices[k]].push_back({b, bones_[b].weights[k]});
    for (auto& list : per) {
        // Stable, so equal weights stay in bone order and the cut below picks the lower bone
        // numbers.
        std::stable_sort(list.begin(), list.end(),
                         [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
        if (list.size() > 4)
            list.resize(4);
        // Dividing by the sum of what is left makes up for the cut: 0.4, 0.3, 0.2 and 0.05 sum to
        // 0.95, so 0.4 becomes about 0.421. An empty list does no division.
        float sum = 0;
        for (const Influence& i : list)
            sum += i.weight;
        for (Influence& i : list)
            i.weight /= sum;
    }
    return per;
}

// The error returns all come before the new mesh is allocated, so they have nothing to free. The
// incoming adjacency is not used; the outgoing one is worked out from the new mesh.
HRESULT SkinInfo::ConvertToIndexedBlendedMesh(ID3DXMesh* base, DWORD options, DWORD paletteSize, const DWORD*,
                                              DWORD* adjacencyOut, DWORD* faceRemap, ID3DXBuffer** vertexRemap,
                                              DWORD* maxFaceInfluences, DWORD* combinationCount,
                                              ID3DXBuffer** combinations, ID3DXMesh** blended)
{
    // The cast needs a mesh of this library's own Mesh class. The vertex counts must agree because
    // influences are looked up by source vertex number.
    auto* src = static_cast<Mesh*>(base);
    if (!src || !blended || paletteSize == 0 || src->vertexCount != vertexCount_)
        return D3DERR_INVALIDCALL;
    *blended = nullptr;
    const auto influences = Influences();
    DWORD most = 0;
    for (const auto& list : influences)
        most = std::max(most, static_cast<DWORD>(list.size()));

    // Faces in attribute order, parted greedily: a face joins the current
    // combination while the union of bones fits the palette.
    const size_t faces = src->attributes.size();
    std::vector<DWORD> order(faces);
    for (size_t f = 0; f < faces; ++f)
        order[f] = static_cast<DWORD>(f);
    std::stable_sort(order.begin(), order.end(),
                     [&](DWORD a, DWORD b) { return src->attributes[a] < src->attributes[b]; });
    struct Part {
        DWORD attribute;
        std::vector<DWORD> faces;
        std::vector<DWORD> bones;  // palette order
    };
    std::vector<Part> parts;
    for (DWORD f : order) {
        // The distinct bones of the three corners, in ascending order. With at most four per
        // corner a face needs at most 12, so a palette of 12 or more cannot fail the size test
        // below.
        std::set<DWORD> need;
        for (int c = 0; c < 3; ++c) {
            const DWORD v = src->Index(f * 3 + static_cast<size_t>(c));
            if (v >= vertexCount_)
                return D3DXERR_INVALIDDATA;
            for (const Influence& i : influences[v])
                need.insert(i.bone);
        }
        if (need.size() > paletteSize)
            return D3DXERR_TOOMANYINFLUENCES;
        // Trying the last part alone is enough to keep each part one run of faces with one
        // attribute, as the faces come sorted. With a palette of 4 and bones {0,1,2} in the part,
        // a face needing {2,3} adds one bone and fits; one needing {4,5} instead would make 5 and
        // opens a new part.
        bool fits = !parts.empty() && parts.back().attribute == src->attributes[f];
        if (fits) {
            size_t extra = 0;
            for (DWORD b : need)
                extra += std::find(parts.back().bones.begin(), parts.back().bones.end(), b) ==
                         parts.back().bones.end();
            fits = parts.back().bones.size() + extra <= paletteSize;
        }
        if (!fits)
            parts.push_back({src->attributes[f], {}, {}});
        Part& p = parts.back();
        p.faces.push_back(f);
        for (DWORD b : need)
            if (std::find(p.bones.begin(), p.bones.end(), b) == p.bones.end())
                p.bones.push_back(b);
    }

    // Each combination gets its own copies of the vertices its faces use.
    const DWORD keep = src->fvf & (D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                                   D3DFVF_TEXCOUNT_MASK | 0xFFFF0000u);
    // Position and blend bits are set anew: three float weights, then four byte indices in place
    // of the fourth. The high 16 bits kept above hold the texture coordinate sizes, without which
    // the vertex size would change.
    const DWORD fvf = D3DFVF_XYZB4 | D3DFVF_LASTBETA_D3DCOLOR | keep;
    std::vector<DWORD> origin;
    std::vector<std::vector<DWORD>> local(parts.size());
    std::vector<DWORD> vertexStart(parts.size());
    std::vector<std::vector<DWORD>> corner(parts.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        vertexStart[p] = static_cast<DWORD>(origin.size());
        // Made anew for each part, so a vertex used by two parts is copied into both. Each part
        // thus has one unbroken vertex range, and the copies can hold different slots for the same
        // bone.
        std::map<DWORD, DWORD> mapped;
        for (DWORD f : parts[p].faces)
            for (int c = 0; c < 3; ++c) {
                const DWORD v = src->Index(f * 3 + static_cast<size_t>(c));
                // The size is read before the push, so a new vertex gets the number it is about to
                // have in origin; one already met gives back its earlier number.
                auto [it, made] = mapped.emplace(v, static_cast<DWORD>(origin.size()));
                if (made)
                    origin.push_back(v);
                corner[p].push_back(it->second);
            }
    }
    // Copies can raise the vertex count above the source's, so the limit is tested on the new
    // total.
    if (origin.size() > MaxVertices(options))
        return D3DXERR_INVALIDDATA;
    auto* out = new Mesh(static_cast<DWORD>(faces), static_cast<DWORD>(origin.size()), options, fvf, src->device);
    std::vector<DWORD> remap;
    size_t at = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        const DWORD first = vertexStart[p];
        const DWORD end = p + 1 < parts.size() ? vertexStart[p + 1] : static_cast<DWORD>(origin.size());
        for (DWORD v = first; v < end; ++v) {
            uint8_t* dst = out->Vertex(v);
            ConvertVertex(src->layout, src->Vertex(origin[v]), out->layout, dst);
            float weights[3] = {0, 0, 0};
            uint8_t slots[4] = {0, 0, 0, 0};
            const auto& list = influences[origin[v]];
            for (size_t k = 0; k < list.size(); ++k) {
                // The fourth weight is not stored: blending takes it as 1 minus the other three,
                // which is why the weights had to be brought to a sum of 1.
                if (k < 3)
                    weights[k] = list[k].weight;
                slots[k] = static_cast<uint8_t>(
                    std::find(parts[p].bones.begin(), parts[p].bones.end(), list[k].bone) - parts[p].bones.begin());
            }
            std::memcpy(dst + 12, weights, 12);
            std::memcpy(dst + out->layout.indices, slots, 4);
        }
        for (size_t k = 0; k < parts[p].faces.size(); ++k, ++at) {
            for (int c = 0; c < 3; ++c)
                out->SetIndex(at * 3 + static_cast<size_t>(c), corner[p][k * 3 + static_cast<size_t>(c)]);
            out->attributes[at] = parts[p].attribute;
            remap.push_back(parts[p].faces[k]);
        }
    }
    // The combination table: records, then each one's palette.
    auto* table = new Bytes(parts.size() * (sizeof(D3DXBONECOMBINATION) + paletteSize * sizeof(DWORD)));
    auto* records = static_cast<D3DXBONECOMBINATION*>(table->GetBufferPointer());
    // Records and palettes share one buffer, and BoneId points into it, so those pointers end with
    // the buffer. Two parts and a palette of 3 give two records and then 6 DWORDs, the second
    // palette starting at the fourth.
    auto* palettes = reinterpret_cast<DWORD*>(records + parts.size());
    DWORD faceStart = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        D3DXBONECOMBINATION& r = records[p];
        r.AttribId = parts[p].attribute;
        r.FaceStart = faceStart;
        r.FaceCount = static_cast<DWORD>(parts[p].faces.size());
        r.VertexStart = vertexStart[p];
        r.VertexCount = (p + 1 < parts.size() ? vertexStart[p + 1] : static_cast<DWORD>(origin.size())) -
                        vertexStart[p];
        r.BoneId = palettes + p * paletteSize;
        // Places past the part's own bones get 0xFFFFFFFF, so a reader can tell them from bone
        // numbers.
        for (DWORD s = 0; s < paletteSize; ++s)
            r.BoneId[s] = s < parts[p].bones.size() ? parts[p].bones[s] : 0xFFFFFFFFu;
        out->table.push_back({r.AttribId, r.FaceStart, r.FaceCount, r.VertexStart, r.VertexCount});
        faceStart += r.FaceCount;
    }
    if (adjacencyOut)
        AdjacencyFromPoints(*out, origin, adjacencyOut);
    if (faceRemap)
        std::copy(remap.begin(), remap.end(), faceRemap);
    // Holds, for each new vertex, the source vertex it copies; faceRemap does the same for faces.
    if (vertexRemap) {
        auto* b = new Bytes(origin.size() * 4);
        if (!origin.empty())
            std::memcpy(b->GetBufferPointer(), origin.data(), origin.size() * 4);
        *vertexRemap = b;
    }
    if (maxFaceInfluences)
        *maxFaceInfluences = most;
    if (combinationCount)
        *combinationCount = static_cast<DWORD>(parts.size());
    if (combinations)
        *combinations = table;
    else
        table->Release();
    *blended = out;
    return S_OK;
}

}  // namespace

ID3DXSkinInfo* MakeSkin(std::vector<BoneData> bones, DWORD vertexCount, DWORD fvf)
{
    return new SkinInfo(std::move(bones), vertexCount, fvf);
}

}  // namespace shim::mesh
