// D3DX meshes on the CPU: vertex format layouts, the mesh object (clone,
// locks, attribute table, adjacency, attribute sort), normals and bounds,
// and meshes loaded from X-file data objects with their materials and skin.
#include "d3dx/mesh_internal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace shim::mesh {

// Builds the byte offsets of an FVF vertex by walking its fields in memory order and growing
// stride as it goes. An unsupported position type or more than 8 texture sets returns early,
// before valid is set, so callers must test valid before they use the offsets.
Layout LayoutOf(DWORD fvf)
{
    Layout l;
    const DWORD pos = fvf & D3DFVF_POSITION_MASK;
    int betas = 0;
    if (pos == D3DFVF_XYZ)
        l.stride = 12;
    else if (pos == D3DFVF_XYZRHW || pos == D3DFVF_XYZW)
        l.stride = 16;
    else if (pos >= D3DFVF_XYZB1 && pos <= D3DFVF_XYZB5) {
        // The XYZB1 to XYZB5 codes follow XYZRHW in steps of two, so the difference halved is the
        // number of blend floats: XYZB3 is 0x00A, XYZRHW is 0x004, which gives 3 and a stride of
        // 24.
        betas = static_cast<int>((pos - D3DFVF_XYZRHW) / 2);
        l.stride = 12 + 4 * betas;
    } else
        return l;
    l.weights = betas;
    // With a LASTBETA flag the last blend slot holds four packed bone indices instead of a weight.
    // XYZB3 then has two weights at 12 and 16 and its indices at 20; the stride stays 24.
    if (betas > 0 && (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR))) {
        l.weights = betas - 1;
        l.indices = 12 + 4 * l.weights;
    }
    // Places a field at the current end of the vertex if its bit is set. The order of the calls
    // below is therefore the memory order Direct3D lays down and must not change: XYZ, NORMAL,
    // DIFFUSE and TEX1 give offsets 0, 12, 24 and 28, stride 36.
    auto field = [&](DWORD bit, int size, int& at) {
        if (fvf & bit) {
            at = l.stride;
            l.stride += size;
        }
    };
    field(D3DFVF_NORMAL, 12, l.normal);
    field(D3DFVF_PSIZE, 4, l.psize);
    field(D3DFVF_DIFFUSE, 4, l.diffuse);
    field(D3DFVF_SPECULAR, 4, l.specular);
    l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (l.texCount > 8)
        return l;
    if (l.texCount)
        l.tex = l.stride;
    for (int i = 0; i < l.texCount; ++i) {
        // Two bits per texture set, from bit 16 up, pick its size. The codes are not in numeric
        // order: 0 means two floats, 1 three, 2 four and 3 a single float, so a format without
        // size bits gets 8 bytes per set.
        static const int floats[4] = {2, 3, 4, 1};
        l.stride += 4 * floats[(fvf >> (16 + 2 * i)) & 3];
    }
    l.valid = true;
    return l;
}

// Rewrites one vertex from one layout to another: what both have is copied, what the source lacks
// stays zero, except a missing diffuse colour, which turns white. Both layouts must be valid,
// since the first 12 bytes are taken as the position without a check.
void ConvertVertex(const Layout& from, const uint8_t* src, const Layout& to, uint8_t* dst)
{
    std::memset(dst, 0, static_cast<size_t>(to.stride));
    std::memcpy(dst, src, 12);
    // Weights start at byte 12 in both layouts, so the shorter list decides how many are copied
    // and surplus target weights stay zero.
    std::memcpy(dst + 12, src + 12, static_cast<size_t>(4 * std::min(from.weights, to.weights)));
    auto copy = [&](int a, int b, size_t n) {
        if (a >= 0 && b >= 0)
            std::memcpy(dst + b, src + a, n);
    };
    copy(from.indices, to.indices, 4);
    copy(from.normal, to.normal, 12);
    copy(from.psize, to.psize, 4);
    if (to.diffuse >= 0 && from.diffuse < 0) {
        const uint32_t white = 0xFFFFFFFFu;
        std::memcpy(dst + to.diffuse, &white, 4);
    }
    copy(from.diffuse, to.diffuse, 4);
    copy(from.specular, to.specular, 4);
    // Texture sets come last in a vertex, so stride minus tex is the size of the whole block. It
    // is copied as raw bytes up to the shorter one: from one 2-float set to two, 8 bytes move and
    // the second set stays zero. Set sizes are not converted.
    if (from.tex >= 0 && to.tex >= 0)
        std::memcpy(dst + to.tex, src + from.tex,
                    static_cast<size_t>(std::min(from.stride - from.tex, to.stride - to.tex)));
}

// Sizes the storage once from the counts: stride bytes per vertex, 4 or 2 bytes per index
// depending on wide(), one attribute per face. It all starts at zero. The device may be null;
// otherwise the mesh holds a reference that the destructor gives back.
Mesh::Mesh(DWORD faces, DWORD vertices_, DWORD options_, DWORD fvf_, IDirect3DDevice9* device_)
    : device(device_), options(options_), fvf(fvf_), layout(LayoutOf(fvf_)), vertexCount(vertices_)
{
    if (device)
        device->AddRef();
    vertices.assign(static_cast<size_t>(vertices_) * static_cast<size_t>(layout.stride), 0);
    indices.assign(static_cast<size_t>(faces) * 3 * (wide() ? 4 : 2), 0);
    attributes.assign(faces, 0);
}

Mesh::~Mesh()
{
    if (device)
        device->Release();
}

// The caller gets its own reference and must release it. A mesh made without a device writes null
// and reports D3DERR_INVALIDCALL.
HRESULT Mesh::GetDevice(IDirect3DDevice9** out)
{
    if (!out)
        return E_POINTER;
    *out = device;
    if (device)
        device->AddRef();
    return device ? S_OK : D3DERR_INVALIDCALL;
}

// Makes a new mesh with another vertex format, other options or another device. The format and the
// vertex limit of the new options are checked before anything is allocated, and the clone pointer
// is null on those failures.
HRESULT Mesh::CloneMeshFVF(DWORD newOptions, DWORD newFvf, IDirect3DDevice9* newDevice, ID3DXMesh** clone)
{
    if (!clone)
        return E_POINTER;
    *clone = nullptr;
    const Layout to = LayoutOf(newFvf);
    if (!to.valid)
        return D3DERR_INVALIDCALL;
    if (vertexCount > MaxVertices(newOptions))
        return D3DERR_INVALIDCALL;
    auto* m = new Mesh(GetNumFaces(), vertexCount, newOptions, newFvf, newDevice);
    for (DWORD v = 0; v < vertexCount; ++v)
        ConvertVertex(layout, Vertex(v), to, m->Vertex(v));
    // Indices go through Index and SetIndex rather than a block copy because the two meshes may
    // store them in different widths.
    for (size_t i = 0; i < attributes.size() * 3; ++i)
        m->SetIndex(i, Index(i));
    m->attributes = attributes;
    // Faces and vertices keep their numbers in the clone, so the attribute ranges stay true
    // without being worked out again.
    m->table = table;
    *clone = m;
    return S_OK;
}

// Hands out the mesh's own storage, not a copy, so writes take effect at once. The flags are
// ignored.
HRESULT Mesh::LockVertexBuffer(DWORD, LPVOID* data)
{
    if (!data)
        return E_POINTER;
    *data = vertices.data();
    return S_OK;
}

// The pointer leads to 2-byte or 4-byte indices, depending on the mesh options. A sorting
// OptimizeInplace swaps in new storage, after which a pointer obtained earlier is stale; the same
// goes for LockAttributeBuffer.
HRESULT Mesh::LockIndexBuffer(DWORD, LPVOID* data)
{
    if (!data)
        return E_POINTER;
    *data = indices.data();
    return S_OK;
}

HRESULT Mesh::LockAttributeBuffer(DWORD, DWORD** data)
{
    if (!data)
        return E_POINTER;
    *data = attributes.data();
    return S_OK;
}

// count is the room in out on entry and the full table size on return, even if fewer ranges
// fitted. With a null out it just reports the size, and the entry value is not read.
HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* out, DWORD* count)
{
    if (!count)
        return E_POINTER;
    if (out)
        std::copy(table.begin(), table.begin() + std::min<size_t>(*count, table.size()), out);
    *count = static_cast<DWORD>(table.size());
    return S_OK;
}

HRESULT Mesh::SetAttributeTable(const D3DXATTRIBUTERANGE* in, DWORD count)
{
    if (!in && count)
        return E_POINTER;
    // The sums are taken in 64 bits because a 32-bit sum could wrap: start 0xFFFFFFFF plus count 2
    // would become 1 and pass. The whole input is checked before the table is replaced, so a bad
    // range leaves the old table in place.
    for (DWORD i = 0; i < count; ++i)
        if (static_cast<uint64_t>(in[i].FaceStart) + in[i].FaceCount > GetNumFaces() ||
            static_cast<uint64_t>(in[i].VertexStart) + in[i].VertexCount > vertexCount)
            return D3DERR_INVALIDCALL;
    table.assign(in, in + count);
    return S_OK;
}

// Fills three entries per face; entry f * 3 + e is the face across the edge from corner e to the
// next, or 0xFFFFFFFF for none. point maps a vertex to the representative of its position, so
// vertices split by normal or texture still join. It needs an entry for each vertex the indices
// name.
void AdjacencyFromPoints(const Mesh& mesh, const std::vector<DWORD>& point, DWORD* adjacency)
{
    const size_t faces = mesh.attributes.size();
    std::fill(adjacency, adjacency + faces * 3, 0xFFFFFFFFu);
    // Directed edge (a, b) of face f, edge e; its neighbour holds (b, a).
    std::map<std::pair<DWORD, DWORD>, DWORD> edges;
    for (size_t f = 0; f < faces; ++f)
        for (int e = 0; e < 3; ++e) {
            const DWORD a = point[mesh.Index(f * 3 + static_cast<size_t>(e))];
            const DWORD b = point[mesh.Index(f * 3 + static_cast<size_t>((e + 1) % 3))];
            // emplace keeps the first face that claims a directed edge; later faces with the same
            // edge in the same direction are not found by their neighbours.
            edges.emplace(std::make_pair(a, b), static_cast<DWORD>(f * 3 + static_cast<size_t>(e)));
        }
    for (size_t f = 0; f < faces; ++f)
        for (int e = 0; e < 3; ++e) {
            const DWORD a = point[mesh.Index(f * 3 + static_cast<size_t>(e))];
            const DWORD b = point[mesh.Index(f * 3 + static_cast<size_t>((e + 1) % 3))];
            // A collapsed edge (a, a) is its own reverse and would match itself or another
            // collapsed edge, so it gets no neighbour.
            if (a == b)
                continue;
            // Neighbours run along a shared edge in opposite directions. With faces (0, 1, 2) and
            // (2, 1, 3), edge (1, 2) of face 0 finds (2, 1) stored as 3, and 3 / 3 is face 1. The
            // test against f stops a face from becoming its own neighbour.
            auto it = edges.find({b, a});
            if (it != edges.end() && it->second / 3 != f)
                adjacency[f * 3 + static_cast<size_t>(e)] = it->second / 3;
        }
}

// Vertices at equal positions share one representative; epsilon is not
// used (the engine asks for 0).
HRESULT Mesh::GenerateAdjacency(FLOAT, DWORD* adjacency)
{
    if (!adjacency)
        return E_POINTER;
    std::map<std::tuple<float, float, float>, DWORD> first;
    std::vector<DWORD> point(vertexCount);
    for (DWORD v = 0; v < vertexCount; ++v) {
        float p[3];
        std::memcpy(p, Vertex(v), 12);
        // emplace returns the existing entry if the position is already known, so the lowest
        // vertex number at a position represents it: if vertices 0 and 5 coincide, point[5] is 0.
        // The comparison is exact.
        point[v] = first.emplace(std::make_tuple(p[0], p[1], p[2]), v).first->second;
    }
    AdjacencyFromPoints(*this, point, adjacency);
    return S_OK;
}

// Reorders faces by attribute and rebuilds the attribute table; vertices stay where they are.
// order maps new face numbers to old ones and drives the outputs. Without one of the three sorting
// flags, order stays the identity and the table is left alone.
HRESULT Mesh::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                              ID3DXBuffer** vertexRemap)
{
    const size_t faces = attributes.size();
    std::vector<DWORD> order(faces);
    for (size_t f = 0; f < faces; ++f)
        order[f] = static_cast<DWORD>(f);
    if (flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) {
        // The sort must be stable so that faces of one attribute keep their relative order.
        // Attributes 1, 1, 0 give the order 2, 0, 1.
        std::stable_sort(order.begin(), order.end(),
                         [&](DWORD a, DWORD b) { return attributes[a] < attributes[b]; });
        std::vector<uint8_t> newIndices(indices.size());
        std::vector<DWORD> newAttributes(faces);
        const size_t each = wide() ? 12 : 6;
        for (size_t f = 0; f < faces; ++f) {
            std::memcpy(newIndices.data() + f * each, indices.data() + order[f] * each, each);
            newAttributes[f] = attributes[order[f]];
        }
        indices.swap(newIndices);
        attributes.swap(newAttributes);
        // One range per attribute run, with the vertices its faces reach.
        table.clear();
        // After the sort an attribute forms a single run, so it gets one range. lo and hi span the
        // vertex numbers used: indices from 4 to 9 give start 4 and count 6, even if some in
        // between are unused.
        for (size_t f = 0; f < faces;) {
            size_t end = f;
            DWORD lo = 0xFFFFFFFFu, hi = 0;
            while (end < faces && attributes[end] == attributes[f]) {
                for (int c = 0; c < 3; ++c) {
                    lo = std::min(lo, Index(end * 3 + static_cast<size_t>(c)));
                    hi = std::max(hi, Index(end * 3 + static_cast<size_t>(c)));
                }
                ++end;
            }
            table.push_back({attributes[f], static_cast<DWORD>(f), static_cast<DWORD>(end - f), lo, hi - lo + 1});
            f = end;
        }
    }
    // The inverse of order, from old face number to new, is needed because adjacency entries hold
    // old face numbers. Order 2, 0, 1 gives newOf 1, 2, 0.
    std::vector<DWORD> newOf(faces);
    for (size_t f = 0; f < faces; ++f)
        newOf[order[f]] = static_cast<DWORD>(f);
    if (adjacencyOut) {
        // The result is built in a separate array because rows are read in the old order while
        // they are written in the new one; this lets a caller pass the same array as input and
        // output. Entries outside the mesh become 0xFFFFFFFF, as does the whole result without
        // input adjacency.
        std::vector<DWORD> adj(faces * 3, 0xFFFFFFFFu);
        if (adjacencyIn)
            for (size_t f = 0; f < faces; ++f)
                for (int e = 0; e < 3; ++e) {
                    const DWORD n = adjacencyIn[order[f] * 3 + static_cast<size_t>(e)];
                    adj[f * 3 + static_cast<size_t>(e)] = n < faces ? newOf[n] : 0xFFFFFFFFu;
                }
        std::copy(adj.begin(), adj.end(), adjacencyOut);
    }
    if (faceRemap)
        std::copy(order.begin(), order.end(), faceRemap);
    if (vertexRemap) {
        // Vertices are not moved, so the remap is the identity.
        auto* b = new Bytes(static_cast<size_t>(vertexCount) * 4);
        auto* ids = static_cast<DWORD*>(b->GetBufferPointer());
        for (DWORD v = 0; v < vertexCount; ++v)
            ids[v] = v;
        *vertexRemap = b;
    }
    return S_OK;
}

namespace {

// ------------------------------------------------------- X-file meshes

// A reader over locked bytes that refuses to run past them.
struct Cursor {
    const uint8_t* p;
    size_t size;
    size_t at = 0;
    // Goes false at the first read that does not fit and stays false, so a caller can make a run
    // of reads and test once at the end.
    bool ok = true;
    DWORD u32()
    {
        // size - at is unsigned and would wrap to a huge number if at were past the end; the
        // second test covers that case. A failed read returns 0 and does not advance.
        if (size - at < 4 || at > size) {
            ok = false;
            return 0;
        }
        DWORD v;
        std::memcpy(&v, p + at, 4);
        at += 4;
        return v;
    }
    float f32()
    {
        const DWORD v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // The data holds a pointer to the string, not its characters, so the step is the pointer size
    // of the process. Callers copy the string while the data is still locked.
    const char* text()
    {
        if (size - at < sizeof(const char*) || at > size) {
            ok = false;
            return nullptr;
        }
        const char* s;
        std::memcpy(&s, p + at, sizeof s);
        at += sizeof s;
        return s;
    }
    // A count of records of at least `each` bytes that must fit what is left.
    bool fits(DWORD count, size_t each) const { return at <= size && count <= (size - at) / each; }
};

// Keeps a data object locked for the life of the scope and gives a cursor over its bytes. A failed
// lock leaves the cursor not ok, so the error shows at the first check. It takes no reference, so
// it must go out of scope before the object is released.
struct Locked {
    ID3DXFileData* d;
    Cursor c{nullptr, 0};
    explicit Locked(ID3DXFileData* data) : d(data)
    {
        SIZE_T size = 0;
        LPCVOID bytes = nullptr;
        if (d->Lock(&size, &bytes) == S_OK) {
            c.p = static_cast<const uint8_t*>(bytes);
            c.size = size;
        } else
            c.ok = false;
    }
    ~Locked()
    {
        if (c.p)
            d->Unlock();
    }
};

// A polygon with its indices, which may have more than three corners; load_mesh cuts it into
// triangles later.
struct Face {
    std::vector<DWORD> corners;
};

// Reads a face count, then for each face a corner count and that many indices, which must be below
// limit. On failure faces may be partly filled.
bool read_faces(Cursor& c, DWORD limit, std::vector<Face>& faces)
{
    const DWORD n = c.u32();
    // A face takes at least the 4 bytes of its corner count, so a count that cannot fit is refused
    // before resize can ask for a huge amount of memory.
    if (!c.ok || !c.fits(n, 4))
        return false;
    faces.resize(n);
    for (Face& f : faces) {
        const DWORD k = c.u32();
        if (!c.ok || !c.fits(k, 4))
            return false;
        f.corners.resize(k);
        for (DWORD& i : f.corners) {
            i = c.u32();
            if (i >= limit)
                return false;
        }
    }
    // A truncated index reads as 0 and can pass the limit test, so the cursor state still has to
    // be checked here.
    return c.ok;
}

struct MaterialData {
    D3DMATERIAL9 mat{};
    std::string texture;
    bool hasTexture = false;
};

// Reads 11 floats in stored order: diffuse with alpha, power, then specular and emissive without
// alpha. Members not read, such as ambient, keep the zeros of MaterialData. The first readable
// texture name among the children is taken, and an unreadable one does not fail the material.
bool read_material(ID3DXFileData* d, MaterialData& out)
{
    Locked l(d);
    Cursor& c = l.c;
    D3DCOLORVALUE& diffuse = out.mat.Diffuse;
    diffuse.r = c.f32(), diffuse.g = c.f32(), diffuse.b = c.f32(), diffuse.a = c.f32();
    out.mat.Power = c.f32();
    out.mat.Specular.r = c.f32(), out.mat.Specular.g = c.f32(), out.mat.Specular.b = c.f32();
    out.mat.Emissive.r = c.f32(), out.mat.Emissive.g = c.f32(), out.mat.Emissive.b = c.f32();
    if (!c.ok)
        return false;
    SIZE_T n = 0;
    d->GetChildren(&n);
    for (SIZE_T i = 0; i < n; ++i) {
        ID3DXFileData* child = nullptr;
        if (d->GetChild(i, &child) != S_OK)
            continue;
        GUID type{};
        if (child->GetType(&type) == S_OK && type == TID_D3DRMTextureFilename && !out.hasTexture) {
            Locked t(child);
            const char* name = t.c.text();
            if (t.c.ok && name) {
                out.texture = name;
                out.hasTexture = true;
            }
        }
        child->Release();
    }
    return true;
}

HRESULT make_buffer(size_t size, ID3DXBuffer** out)
{
    if (!out)
        return S_OK;
    *out = new Bytes(size);
    return S_OK;
}

// Reads positions and faces, gathers the optional parts from the children, splits vertices that
// need several normals, then builds the mesh and the requested outputs. The data checks come
// before the first output is allocated, so a failure return leaves nothing to free.
HRESULT load_mesh(ID3DXFileData* data, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacencyOut,
                  ID3DXBuffer** materialsOut, ID3DXBuffer** effectsOut, DWORD* materialCount, ID3DXSkinInfo** skinOut,
                  ID3DXMesh** meshOut)
{
    if (!data || !meshOut)
        return D3DERR_INVALIDCALL;
    GUID type{};
    if (data->GetType(&type) != S_OK || !(type == TID_D3DRMMesh))
        return D3DXERR_INVALIDDATA;
    std::vector<float> positions;
    std::vector<Face> faces;
    {
        Locked l(data);
        Cursor& c = l.c;
        const DWORD nv = c.u32();
        if (!c.ok || !c.fits(nv, 12))
            return D3DXERR_INVALIDDATA;
        positions.resize(static_cast<size_t>(nv) * 3);
        for (float& f : positions)
            f = c.f32();
        if (!c.ok || !read_faces(c, nv, faces))
            return D3DXERR_INVALIDDATA;
    }
    const DWORD nv = static_cast<DWORD>(positions.size() / 3);

    // The parts in the mesh's children.
    std::vector<float> normals;
    std::vector<Face> normalFaces;
    std::vector<float> uvs;
    // The colour list may name just some of the vertices; the rest keep opaque white.
    std::vector<DWORD> colours(nv, 0xFFFFFFFFu);
    bool hasNormals = false, hasUvs = false, hasColours = false;
    std::vector<DWORD> faceMaterial;
    std::vector<MaterialData> materials;
    std::vector<BoneData> bones;
    bool skinned = false;
    SIZE_T childCount = 0;
    data->GetChildren(&childCount);
    // Children may come in any order, and unknown types are skipped. A known part that is
    // malformed fails the whole load instead of being dropped.
    for (SIZE_T i = 0; i < childCount; ++i) {
        ID3DXFileData* child = nullptr;
        if (data->GetChild(i, &child) != S_OK)
            continue;
        GUID t{};
        bool good = true;
        if (child->GetType(&t) != S_OK) {
            child->Release();
            continue;
        }
        {
            Locked l(child);
            Cursor& c = l.c;
            if (t == TID_D3DRMMeshNormals) {
                const DWORD n = c.u32();
                good = c.ok && c.fits(n, 12);
                if (good) {
                    normals.resize(static_cast<size_t>(n) * 3);
                    for (float& f : normals)
                        f = c.f32();
                    // Normals have a face list of their own. It must match the position faces in
                    // face count and corner counts, because corner k of face f is later looked up
                    // in both lists by the same numbers.
                    good = c.ok && read_faces(c, n, normalFaces) && normalFaces.size() == faces.size();
                    for (size_t f = 0; good && f < faces.size(); ++f)
                        good = normalFaces[f].corners.size() == faces[f].corners.size();
                    hasNormals = good;
                }
            } else if (t == TID_D3DRMMeshTextureCoords) {
                const DWORD n = c.u32();
                good = c.ok && n == nv && c.fits(n, 8);
                if (good) {
                    uvs.resize(static_cast<size_t>(n) * 2);
                    for (float& f : uvs)
                        f = c.f32();
                    hasUvs = good = c.ok;
                }
            } else if (t == TID_D3DRMMeshVertexColors) {
                const DWORD n = c.u32();
                // A record is 20 bytes: a vertex number and four floats in r, g, b, a order.
                good = c.ok && c.fits(n, 20);
                for (DWORD k = 0; good && k < n; ++k) {
                    const DWORD at = c.u32();
                    float rgba[4];
                    for (float& f : rgba)
                        f = std::clamp(c.f32(), 0.0f, 1.0f);
                    good = c.ok && at < nv;
                    // Packs into D3DCOLOR order, alpha on top. (1, 0.5, 0, 1) becomes 0xFFFF8000,
                    // as 127.5 rounds to 128. The clamp above keeps a channel from spilling into
                    // its neighbour.
                    if (good)
                        colours[at] = static_cast<DWORD>(std::lround(rgba[3] * 255)) << 24 |
                                      static_cast<DWORD>(std::lround(rgba[0] * 255)) << 16 |
                                      static_cast<DWORD>(std::lround(rgba[1] * 255)) << 8 |
                                      static_cast<DWORD>(std::lround(rgba[2] * 255));
                }
                hasColours = good;
            } else if (t == TID_D3DRMMeshMaterialList) {
                const DWORD nm = c.u32();
                const DWORD nf = c.u32();
                good = c.ok && c.fits(nf, 4);
                for (DWORD k = 0; good && k < nf; ++k) {
                    faceMaterial.push_back(c.u32());
                    good = c.ok && faceMaterial.back() < nm;
                }
                SIZE_T mats = 0;
                child->GetChildren(&mats);
                for (SIZE_T m = 0; good && m < mats; ++m) {
                    ID3DXFileData* md = nullptr;
                    if (child->GetChild(m, &md) != S_OK)
                        continue;
                    GUID mt{};
                    if (md->GetType(&mt) == S_OK && mt == TID_D3DRMMaterial) {
                        MaterialData one;
                        good = read_material(md, one);
                        materials.push_back(one);
                    }
                    md->Release();
                }
                // The number of materials read must equal the declared one, because the face
                // entries were checked against that number and not against the list.
                good = good && materials.size() == nm;
            } else if (t == DXFILEOBJ_XSkinMeshHeader) {
                skinned = true;
            } else if (t == DXFILEOBJ_SkinWeights) {
                skinned = true;
                BoneData b;
                const char* name = c.text();
                const DWORD n = c.u32();
                // Needs 8 bytes per influence, an index and a weight. The indices come first as
                // one block, then the weights, then the 16 matrix floats row by row, so the loops
                // below must keep that order.
                good = c.ok && name && c.fits(n, 8);
                if (good) {
                    b.name = name;
                    b.vertices.resize(n);
                    b.weights.resize(n);
                    for (DWORD& v : b.vertices) {
                        v = c.u32();
                        good = good && v < nv;
                    }
                    for (float& w : b.weights)
                        w = c.f32();
                    for (int k = 0; k < 16; ++k)
                        b.offset.m[k / 4][k % 4] = c.f32();
                    good = good && c.ok;
                    bones.push_back(std::move(b));
                }
            }
        }  // unlocked before the child goes
        // Released before good is tested, so the error return does not leak the child.
        child->Release();
        if (!good)
            return D3DXERR_INVALIDDATA;
    }

    // Output vertices: vertex v keeps its index with the normal of its first
    // corner; a corner with another normal gets a copy of its own.
    const bool hasList = !materials.empty();
    DWORD fvf = D3DFVF_XYZ | (hasNormals ? D3DFVF_NORMAL : 0) | (hasColours ? D3DFVF_DIFFUSE : 0) |
                (hasUvs ? D3DFVF_TEX1 : 0);
    std::vector<DWORD> origin(nv);  // the file vertex of each output vertex
    // The normal number an output vertex carries; 0xFFFFFFFF means no corner has claimed it yet.
    // It must grow together with origin.
    std::vector<DWORD> normalOf(nv, 0xFFFFFFFFu);
    for (DWORD v = 0; v < nv; ++v)
        origin[v] = v;
    std::vector<std::vector<DWORD>> cornerVertex(faces.size());
    std::map<std::pair<DWORD, DWORD>, DWORD> copies;
    for (size_t f = 0; f < faces.size(); ++f) {
        for (size_t k = 0; k < faces[f].corners.size(); ++k) {
            DWORD v = faces[f].corners[k];
            if (hasNormals) {
                const DWORD n = normalFaces[f].corners[k];
                if (normalOf[v] == 0xFFFFFFFFu)
                    normalOf[v] = n;
                else if (normalOf[v] != n) {
                    // With 8 file vertices, if vertex 5 is first met with normal 2 and then with
                    // normal 7, the second corner gets new vertex 8, with origin 5 and normal 7.
                    // Later corners with that pair reuse 8. Normals are compared by number, not by
                    // value.
                    auto [it, made] = copies.emplace(std::make_pair(v, n), static_cast<DWORD>(origin.size()));
                    if (made) {
                        origin.push_back(v);
                        normalOf.push_back(n);
                    }
                    v = it->second;
                }
            }
            cornerVertex[f].push_back(v);
        }
    }
    size_t triangles = 0;
    // A polygon of n corners gives n - 2 triangles; one with fewer than three gives none. The fan
    // loop below must produce exactly this many, since the mesh is sized from it.
    for (const Face& f : faces)
        triangles += f.corners.size() >= 3 ? f.corners.size() - 2 : 0;
    if (origin.size() > MaxVertices(options) || triangles > 0xFFFFFFFFu / 3)
        return D3DXERR_INVALIDDATA;
    auto* mesh = new Mesh(static_cast<DWORD>(triangles), static_cast<DWORD>(origin.size()), options, fvf, device);
    for (size_t v = 0; v < origin.size(); ++v) {
        uint8_t* out = mesh->Vertex(v);
        std::memcpy(out, &positions[origin[v] * 3], 12);
        // A vertex that no face uses has no normal and keeps the zeros from the Mesh constructor.
        if (hasNormals && normalOf[v] != 0xFFFFFFFFu)
            std::memcpy(out + mesh->layout.normal, &normals[normalOf[v] * 3], 12);
        if (hasColours)
            std::memcpy(out + mesh->layout.diffuse, &colours[origin[v]], 4);
        if (hasUvs)
            std::memcpy(out + mesh->layout.tex, &uvs[origin[v] * 2], 8);
    }
    size_t t = 0;
    for (size_t f = 0; f < faces.size(); ++f) {
        // Faces past the material list take its last entry.
        const DWORD material =
            faceMaterial.empty() ? 0 : faceMaterial[std::min(f, faceMaterial.size() - 1)];
        // Fans the polygon out from corner 0: five corners give (0, 1, 2), (0, 2, 3) and (0, 3,
        // 4). Writing k + 1 < size avoids subtracting from an unsigned size of zero. t runs on
        // across faces.
        for (size_t k = 1; k + 1 < cornerVertex[f].size(); ++k, ++t) {
            mesh->SetIndex(t * 3, cornerVertex[f][0]);
            mesh->SetIndex(t * 3 + 1, cornerVertex[f][k]);
            mesh->SetIndex(t * 3 + 2, cornerVertex[f][k + 1]);
            mesh->attributes[t] = material;
        }
    }

    if (adjacencyOut) {
        auto* adj = new Bytes(triangles * 12);
        // Corners meet where their positions are equal.
        std::map<std::tuple<float, float, float>, DWORD> first;
        std::vector<DWORD> point(origin.size());
        for (size_t v = 0; v < origin.size(); ++v) {
            // Positions are looked up through origin, so a vertex copied for its normal still
            // meets its original and the surface stays connected.
            const float* p = &positions[origin[v] * 3];
            point[v] = first.emplace(std::make_tuple(p[0], p[1], p[2]), static_cast<DWORD>(v)).first->second;
        }
        AdjacencyFromPoints(*mesh, point, static_cast<DWORD*>(adj->GetBufferPointer()));
        *adjacencyOut = adj;
    }
    // Materials: the records, then their texture names.
    const size_t count = hasList ? materials.size() : 0;
    if (materialCount)
        *materialCount = static_cast<DWORD>(count);
    if (materialsOut) {
        size_t names = 0;
        for (const MaterialData& m : materials)
            names += m.hasTexture ? m.texture.size() + 1 : 0;
        // One buffer holds the records and, behind them, the names with their terminators. The
        // record pointers lead into this same buffer, so the names last as long as it does and the
        // bytes cannot be moved elsewhere without fixing them.
        auto* buf = new Bytes(count * sizeof(D3DXMATERIAL) + names);
        auto* base = static_cast<uint8_t*>(buf->GetBufferPointer());
        char* text = reinterpret_cast<char*>(base + count * sizeof(D3DXMATERIAL));
        for (size_t m = 0; m < count; ++m) {
            D3DXMATERIAL rec{};
            rec.MatD3D = materials[m].mat;
            if (materials[m].hasTexture) {
                std::memcpy(text, materials[m].texture.c_str(), materials[m].texture.size() + 1);
                rec.pTextureFilename = text;
                text += materials[m].texture.size() + 1;
            }
            std::memcpy(base + m * sizeof(D3DXMATERIAL), &rec, sizeof rec);
        }
        *materialsOut = buf;
    }
    make_buffer(count * sizeof(D3DXEFFECTINSTANCE), effectsOut);
    if (skinOut) {
        *skinOut = nullptr;
        if (skinned) {
            // Weights of a file vertex go to every output vertex made from it.
            std::vector<std::vector<DWORD>> madeFrom(nv);
            for (size_t v = 0; v < origin.size(); ++v)
                madeFrom[origin[v]].push_back(static_cast<DWORD>(v));
            for (BoneData& b : bones) {
                BoneData spread;
                for (size_t k = 0; k < b.vertices.size(); ++k)
                    for (DWORD v : madeFrom[b.vertices[k]]) {
                        spread.vertices.push_back(v);
                        spread.weights.push_back(b.weights[k]);
                    }
                b.vertices = std::move(spread.vertices);
                b.weights = std::move(spread.weights);
            }
            *skinOut = MakeSkin(std::move(bones), static_cast<DWORD>(origin.size()), fvf);
        }
    }
    *meshOut = mesh;
    return S_OK;
}

}  // namespace

}  // namespace shim::mesh

using shim::mesh::Layout;
using shim::mesh::LayoutOf;
using shim::mesh::Mesh;

// Returns 0 for a format LayoutOf does not support. XYZ, NORMAL and TEX1 give 12 + 12 + 8 = 32.
UINT D3DXGetFVFVertexSize(DWORD fvf)
{
    const Layout l = LayoutOf(fvf);
    return l.valid ? static_cast<UINT>(l.stride) : 0;
}

HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh)
{
    if (!mesh)
        return E_POINTER;
    *mesh = nullptr;
    // The face limit keeps three times the face count within 32 bits, as index numbers are handled
    // as DWORDs.
    if (!LayoutOf(fvf).valid || vertices > shim::mesh::MaxVertices(options) || faces > 0x3FFFFFFFu)
        return D3DERR_INVALIDCALL;
    *mesh = new Mesh(faces, vertices, options, fvf, device);
    return S_OK;
}

HRESULT D3DXLoadSkinMeshFromXof(ID3DXFileData* meshData, DWORD options, IDirect3DDevice9* device,
                                ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                                DWORD* materialCount, ID3DXSkinInfo** skin, ID3DXMesh** mesh)
{
    // The pointer outputs are cleared before loading, so they are null after a failure.
    // materialCount is written only once the data has passed its checks.
    if (mesh)
        *mesh = nullptr;
    for (ID3DXBuffer** b : {adjacency, materials, effectInstances})
        if (b)
            *b = nullptr;
    if (skin)
        *skin = nullptr;
    return shim::mesh::load_mesh(meshData, options, device, adjacency, materials, effectInstances, materialCount,
                                 skin, mesh);
}

// Shares the skin loader with a null skin output. Skin children are still read and checked, so
// malformed skin data fails this call too.
HRESULT D3DXLoadMeshFromXof(ID3DXFileData* meshData, DWORD options, IDirect3DDevice9* device,
                            ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effectInstances,
                            DWORD* materialCount, ID3DXMesh** mesh)
{
    return D3DXLoadSkinMeshFromXof(meshData, options, device, adjacency, materials, effectInstances, materialCount,
                                   nullptr, mesh);
}

// Averages the unit normals of the faces around a vertex, so a small face counts as much as a
// large one. Vertices are joined by index, not position, and the adjacency argument is ignored.
// base must be a mesh of this implementation, because it is cast to Mesh.
HRESULT D3DXComputeNormals(ID3DXMesh* base, const DWORD*)
{
    auto* mesh = static_cast<Mesh*>(base);
    if (!mesh || mesh->layout.normal < 0)
        return D3DERR_INVALIDCALL;
    std::vector<float> sum(static_cast<size_t>(mesh->vertexCount) * 3, 0.0f);
    for (size_t f = 0; f < mesh->attributes.size(); ++f) {
        DWORD v[3];
        float p[3][3];
        for (int c = 0; c < 3; ++c) {
            v[c] = mesh->Index(f * 3 + static_cast<size_t>(c));
            // Sums are kept apart from the mesh, so this return leaves its normals untouched.
            if (v[c] >= mesh->vertexCount)
                return D3DXERR_INVALIDDATA;
            std::memcpy(p[c], mesh->Vertex(v[c]), 12);
        }
        const float a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        // Cross product of the edges from corner 0. Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give
        // (0, 0, 1), so the corner order decides which side the normal points to.
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 0.0f))
            continue;  // a degenerate face adds nothing
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                sum[v[c] * 3 + static_cast<size_t>(k)] += n[k] / len;
    }
    for (DWORD v = 0; v < mesh->vertexCount; ++v) {
        float* n = &sum[v * 3];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A vertex without usable faces, or whose face normals cancel out, is written as a zero
        // vector instead of being divided by zero.
        if (len > 0.0f)
            for (int k = 0; k < 3; ++k)
                n[k] /= len;
        std::memcpy(mesh->Vertex(v) + mesh->layout.normal, n, 12);
    }
    return S_OK;
}

// stride is the distance between vertices in bytes, so positions can be read straight from a
// vertex buffer; it must cover at least the 12 bytes of a position. The box starts from the first
// point, which is why count may not be 0.
HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* first, DWORD count, DWORD stride, D3DXVECTOR3* min,
                               D3DXVECTOR3* max)
{
    if (!first || !min || !max || stride < 12 || count == 0)
        return D3DERR_INVALIDCALL;
    const auto* p = reinterpret_cast<const uint8_t*>(first);
    float lo[3], hi[3];
    std::memcpy(lo, p, 12);
    std::memcpy(hi, p, 12);
    for (DWORD i = 1; i < count; ++i) {
        float v[3];
        std::memcpy(v, p + static_cast<size_t>(i) * stride, 12);
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    *min = D3DXVECTOR3(lo[0], lo[1], lo[2]);
    *max = D3DXVECTOR3(hi[0], hi[1], hi[2]);
    return S_OK;
}

// Takes the mean of the points as centre and the greatest distance from it as radius. The sphere
// holds the points, apart from rounding, but need not be the smallest: x values 0, 0 and 3 give
// centre 1 and radius 2, where 1.5 would do.
HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* first, DWORD count, DWORD stride, D3DXVECTOR3* centre,
                                  FLOAT* radius)
{
    if (!first || !centre || !radius || stride < 12 || count == 0)
        return D3DERR_INVALIDCALL;
    const auto* p = reinterpret_cast<const uint8_t*>(first);
    double c[3] = {0, 0, 0};
    for (DWORD i = 0; i < count; ++i) {
        float v[3];
        std::memcpy(v, p + static_cast<size_t>(i) * stride, 12);
        for (int k = 0; k < 3; ++k)
            c[k] += v[k];
    }
    for (double& k : c)
        k /= count;
    double r2 = 0;
    for (DWORD i = 0; i < count; ++i) {
        float v[3];
        std::memcpy(v, p + static_cast<size_t>(i) * stride, 12);
        const double d[3] = {v[0] - c[0], v[1] - c[1], v[2] - c[2]};
        // Squared distances are compared, so a single square root at the end is enough.
        r2 = std::max(r2, d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    *centre = D3DXVECTOR3(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
    *radius = static_cast<float>(std::sqrt(r2));
    return S_OK;
}
