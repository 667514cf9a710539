// Frame hierarchies from X files through an allocator, and their teardown.
#include "d3dx/mesh_internal.h"

namespace {

// Turns parsed X file objects into a D3DXFRAME tree whose nodes all come from the caller's
// allocator. Frame creates a node and hands it to Children, which sends each child object to
// Child; that either fills in the matrix, recurses into Frame or calls Mesh. New nodes are linked
// to their parent only once complete, so a failure at any depth is undone one level at a time as
// the HRESULT travels up. The list walks need CreateFrame and CreateMeshContainer to return nodes
// whose link pointers are null or valid.
class Builder {
public:
    Builder(ID3DXAllocateHierarchy* alloc, DWORD options, IDirect3DDevice9* device)
        : alloc_(alloc), options_(options), device_(device)
    {
    }

    // A frame and everything under it; null with `result` set on failure
    // (what was built of it is given back).
    HRESULT Frame(ID3DXFileData* data, D3DXFRAME** out)
    {
        *out = nullptr;
        char name[256];
        SIZE_T n = sizeof name;
        // The size counts the terminator, so an empty name gives 1 and is passed on as null. A
        // failed GetName also just makes the frame nameless and does not stop the load.
        const bool named = data->GetName(name, &n) == S_OK && n > 1;
        D3DXFRAME* frame = nullptr;
        HRESULT hr = alloc_->CreateFrame(named ? name : nullptr, &frame);
        if (FAILED(hr) || !frame)
            return FAILED(hr) ? hr : E_FAIL;
        hr = Children(data, frame);
        if (FAILED(hr)) {
            // This frame is not linked to a parent yet, so the call frees only it and the finished
            // nodes beneath it. A child that failed has already destroyed itself and was never
            // attached, so nothing is freed twice.
            D3DXFrameDestroy(frame, alloc_);
            return hr;
        }
        *out = frame;
        return S_OK;
    }

    // The transform, child frames and meshes of a frame's data object.
    HRESULT Children(ID3DXFileData* data, D3DXFRAME* frame)
    {
        SIZE_T count = 0;
        data->GetChildren(&count);
        for (SIZE_T i = 0; i < count; ++i) {
            ID3DXFileData* child = nullptr;
            if (data->GetChild(i, &child) != S_OK)
                continue;
            HRESULT hr = Child(child, frame);
            // Released before the result is checked, so the early return does not leak it.
            child->Release();
            if (FAILED(hr))
                return hr;
        }
        return S_OK;
    }

    HRESULT Child(ID3DXFileData* child, D3DXFRAME* frame)
    {
        GUID type{};
        // References are skipped as a success, so an object is built only where it is defined.
        if (child->IsReference() || child->GetType(&type) != S_OK)
            return S_OK;
        if (type == TID_D3DRMFrameTransformMatrix) {
            SIZE_T size = 0;
            LPCVOID bytes = nullptr;
            if (child->Lock(&size, &bytes) == S_OK) {
                // 64 bytes is a 4x4 matrix of 4-byte floats. With another size the frame keeps the
                // matrix the allocator gave it.
                if (size == 64)
                    std::memcpy(&frame->TransformationMatrix, bytes, 64);
                child->Unlock();
            }
            return S_OK;
        }
        if (type == TID_D3DRMFrame) {
            D3DXFRAME* sub = nullptr;
            HRESULT hr = Frame(child, &sub);
            if (FAILED(hr))
                return hr;
            // Appending at the end keeps file order: children A, B, C become A -> B -> C. Starting
            // from the address of the head pointer makes the empty list no special case.
            D3DXFRAME** tail = &frame->pFrameFirstChild;
            while (*tail)
                tail = &(*tail)->pFrameSibling;
            *tail = sub;
            return S_OK;
        }
        if (type == TID_D3DRMMesh)
            return Mesh(child, frame);
        return S_OK;
    }

    HRESULT Mesh(ID3DXFileData* data, D3DXFRAME* frame)
    {
        char name[256];
        SIZE_T n = sizeof name;
        const bool named = data->GetName(name, &n) == S_OK && n > 1;
        ID3DXBuffer *adjacency = nullptr, *materials = nullptr, *effects = nullptr;
        DWORD materialCount = 0;
        ID3DXSkinInfo* skin = nullptr;
        ID3DXMesh* mesh = nullptr;
        HRESULT hr = D3DXLoadSkinMeshFromXof(data, options_, device_, &adjacency, &materials, &effects,
                                             &materialCount, &skin, &mesh);
        if (FAILED(hr))
            return hr;
        D3DXMESHDATA meshData{D3DXMESHTYPE_MESH, mesh};
        D3DXMESHCONTAINER* container = nullptr;
        // With no materials the two buffers are not touched and null goes in for both arrays. The
        // references held here are dropped right after the call, so an allocator must copy the
        // arrays and AddRef the mesh and skin it wants to keep.
        hr = alloc_->CreateMeshContainer(
            named ? name : nullptr, &meshData,
            materialCount ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr,
            materialCount ? static_cast<const D3DXEFFECTINSTANCE*>(effects->GetBufferPointer()) : nullptr,
            materialCount, static_cast<const DWORD*>(adjacency->GetBufferPointer()), skin, &container);
        for (ID3DXBuffer* b : {adjacency, materials, effects})
            if (b)
                b->Release();
        if (skin)
            skin->Release();
        mesh->Release();
        if (FAILED(hr))
            return hr;
        // An allocator may succeed without giving a container; the mesh is then left out and
        // loading goes on.
        if (container) {
            D3DXMESHCONTAINER** tail = &frame->pMeshContainer;
            while (*tail)
                tail = &(*tail)->pNextMeshContainer;
            *tail = container;
        }
        return S_OK;
    }

private:
    ID3DXAllocateHierarchy* alloc_;
    DWORD options_;
    IDirect3DDevice9* device_;
};

}  // namespace

HRESULT D3DXLoadMeshHierarchyFromXInMemory(LPCVOID data, DWORD size, DWORD options, IDirect3DDevice9* device,
                                           ID3DXAllocateHierarchy* alloc, void*, D3DXFRAME** root,
                                           ID3DXAnimationController** controller)
{
    // No animation is read here, so the caller gets a null controller even on success.
    if (controller)
        *controller = nullptr;
    if (!root || !alloc || !data)
        return D3DERR_INVALIDCALL;
    *root = nullptr;
    ID3DXFile* file = nullptr;
    HRESULT hr = D3DXFileCreate(&file);
    if (FAILED(hr))
        return hr;
    // Templates have to be registered before the enum object is created, because parsing the data
    // depends on them.
    file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
    file->RegisterTemplates(XSKINEXP_TEMPLATES, XSKINEXP_TEMPLATE_BYTES);
    D3DXF_FILELOADMEMORY mem{data, size};
    ID3DXFileEnumObject* e = nullptr;
    hr = file->CreateEnumObject(&mem, D3DXF_FILELOAD_FROMMEMORY, &e);
    file->Release();
    if (FAILED(hr))
        return hr;
    // One top-level frame is the root; otherwise a nameless root holds the
    // top-level frames and meshes.
    SIZE_T count = 0;
    e->GetChildren(&count);
    std::vector<ID3DXFileData*> top;
    size_t frames = 0, meshes = 0;
    for (SIZE_T i = 0; i < count; ++i) {
        ID3DXFileData* d = nullptr;
        GUID type{};
        if (e->GetChild(i, &d) != S_OK)
            continue;
        // Kept objects hold their reference in `top` until the tree is built; others are released
        // at once.
        if (d->GetType(&type) == S_OK && (type == TID_D3DRMFrame || type == TID_D3DRMMesh)) {
            (type == TID_D3DRMFrame ? frames : meshes) += 1;
            top.push_back(d);
        } else
            d->Release();
    }
    Builder builder(alloc, options, device);
    D3DXFRAME* made = nullptr;
    // These counts mean `top` has exactly one entry. One frame beside one mesh fails the test, and
    // both go under the nameless root.
    if (frames == 1 && meshes == 0) {
        hr = builder.Frame(top[0], &made);
    } else if (!top.empty()) {
        hr = alloc->CreateFrame(nullptr, &made);
        if (SUCCEEDED(hr) && !made)
            hr = E_FAIL;
        for (size_t i = 0; SUCCEEDED(hr) && i < top.size(); ++i)
            hr = builder.Child(top[i], made);
        if (FAILED(hr) && made) {
            D3DXFrameDestroy(made, alloc);
            made = nullptr;
        }
    } else
        hr = D3DXFERR_NOTFOUND;
    // Reached on success and failure alike, so every kept reference is dropped before the result
    // is checked.
    for (ID3DXFileData* d : top)
        d->Release();
    e->Release();
    if (FAILED(hr))
        return hr;
    *root = made;
    return S_OK;
}

// Destroys `root`, its later siblings and everything below them; a null root is a successful
// no-op.
HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* alloc)
{
    if (!alloc)
        return D3DERR_INVALIDCALL;
    // Siblings in a loop, children by recursion (as deep as the file nests).
    while (root) {
        // The sibling link is read first because DestroyFrame may free the memory that holds it.
        D3DXFRAME* next = root->pFrameSibling;
        if (root->pFrameFirstChild)
            D3DXFrameDestroy(root->pFrameFirstChild, alloc);
        for (D3DXMESHCONTAINER* c = root->pMeshContainer; c;) {
            D3DXMESHCONTAINER* after = c->pNextMeshContainer;
            alloc->DestroyMeshContainer(c);
            c = after;
        }
        alloc->DestroyFrame(root);
        root = next;
    }
    return S_OK;
}
