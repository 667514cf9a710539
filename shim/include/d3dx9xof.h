// d3dx9xof.h: X files read on the CPU. A file object knows the registered
// templates; an enumeration object reads one X file (text or binary, 32- or
// 64-bit floats) and hands out its top-level data objects; each data object
// has a name, a template type, children in file order (a reference `{ Name }`
// is a child standing for the named object) and its data packed by its
// template: little-endian integers and floats back to back, no padding, a
// STRING member as a pointer to its text. Compressed files are refused.
// The reading checks nesting and every count against the bytes left, so a
// damaged or hostile file fails when the enumeration object is made.
// Nothing here needs a device.
#pragma once

#include <windows.h>

#include <cstddef>

using D3DXF_FILEFORMAT = DWORD;
#define D3DXF_FILEFORMAT_BINARY 0
#define D3DXF_FILEFORMAT_TEXT 1
#define D3DXF_FILEFORMAT_COMPRESSED 2

using D3DXF_FILELOADOPTIONS = DWORD;
#define D3DXF_FILELOAD_FROMFILE 0x00
#define D3DXF_FILELOAD_FROMRESOURCE 0x01
#define D3DXF_FILELOAD_FROMMEMORY 0x02

struct D3DXF_FILELOADMEMORY {
    LPCVOID lpMemory;
    SIZE_T dSize;
};

#define D3DXFERR_HRESULT(code) (static_cast<HRESULT>(0x88760000u | (code)))
#define D3DXFERR_BADOBJECT D3DXFERR_HRESULT(900)
#define D3DXFERR_BADVALUE D3DXFERR_HRESULT(901)
#define D3DXFERR_BADTYPE D3DXFERR_HRESULT(902)
#define D3DXFERR_NOTFOUND D3DXFERR_HRESULT(903)
#define D3DXFERR_NOTDONEYET D3DXFERR_HRESULT(904)
#define D3DXFERR_FILENOTFOUND D3DXFERR_HRESULT(905)
#define D3DXFERR_RESOURCENOTFOUND D3DXFERR_HRESULT(906)
#define D3DXFERR_BADRESOURCE D3DXFERR_HRESULT(907)
#define D3DXFERR_BADFILETYPE D3DXFERR_HRESULT(908)
#define D3DXFERR_BADFILEVERSION D3DXFERR_HRESULT(909)
#define D3DXFERR_BADFILEFLOATSIZE D3DXFERR_HRESULT(910)
#define D3DXFERR_BADFILE D3DXFERR_HRESULT(911)
#define D3DXFERR_PARSEERROR D3DXFERR_HRESULT(912)
#define D3DXFERR_BADARRAYSIZE D3DXFERR_HRESULT(913)
#define D3DXFERR_BADDATAREFERENCE D3DXFERR_HRESULT(914)
#define D3DXFERR_NOMOREOBJECTS D3DXFERR_HRESULT(915)
#define D3DXFERR_NOMOREDATA D3DXFERR_HRESULT(916)
#define D3DXFERR_BADCACHEFILE D3DXFERR_HRESULT(917)

struct ID3DXFile;
struct ID3DXFileEnumObject;
struct ID3DXFileData;

struct ID3DXFile {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Memory: `source` is a D3DXF_FILELOADMEMORY; file: a file name.
    virtual HRESULT CreateEnumObject(LPCVOID source, D3DXF_FILELOADOPTIONS options, ID3DXFileEnumObject** out) = 0;
    // An X file (text or binary) holding template declarations. A template
    // whose name is known already keeps its first declaration.
    virtual HRESULT RegisterTemplates(LPCVOID data, SIZE_T size) = 0;

protected:
    ~ID3DXFile() = default;
};

struct ID3DXFileEnumObject {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetFile(ID3DXFile** file) = 0;
    virtual HRESULT GetChildren(SIZE_T* count) = 0;
    virtual HRESULT GetChild(SIZE_T index, ID3DXFileData** child) = 0;
    // Searches the whole tree, depth first; names compare exactly.
    virtual HRESULT GetDataObjectByName(LPCSTR name, ID3DXFileData** object) = 0;

protected:
    ~ID3DXFileEnumObject() = default;
};

struct ID3DXFileData {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetEnum(ID3DXFileEnumObject** owner) = 0;
    // With a null buffer *size becomes the name's length with its
    // terminator (1 for an unnamed object); a buffer too small for it
    // answers D3DXFERR_BADVALUE.
    virtual HRESULT GetName(LPSTR name, SIZE_T* size) = 0;
    virtual HRESULT GetId(GUID* id) = 0;
    virtual HRESULT Lock(SIZE_T* size, LPCVOID* data) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetType(GUID* type) = 0;
    virtual BOOL IsReference() = 0;
    virtual HRESULT GetChildren(SIZE_T* count) = 0;
    virtual HRESULT GetChild(SIZE_T index, ID3DXFileData** child) = 0;

protected:
    ~ID3DXFileData() = default;
};

HRESULT D3DXFileCreate(ID3DXFile** file);

// The retained-mode templates (Header, Vector, Matrix4x4, Material, Mesh and
// its parts, Frame, FrameTransformMatrix, the Animation family) with their
// published GUIDs, as an X text file of our own.
extern const char D3DRM_XTEMPLATES[];
extern const DWORD D3DRM_XTEMPLATE_BYTES;
// The skinning templates XSkinMeshHeader, VertexDuplicationIndices and
// SkinWeights, as X text.
extern const char XSKINEXP_TEMPLATES[];
extern const DWORD XSKINEXP_TEMPLATE_BYTES;

// Template GUIDs the readers of this shim and the engine ask for by value.
// clang-format off
inline constexpr GUID TID_D3DRMHeader              = {0x3D82AB43, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMMesh                = {0x3D82AB44, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMFrame               = {0x3D82AB46, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMMaterial            = {0x3D82AB4D, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMAnimation           = {0x3D82AB4F, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMAnimationSet        = {0x3D82AB50, 0x62DA, 0x11CF, {0xAB, 0x39, 0x00, 0x20, 0xAF, 0x71, 0xE4, 0x33}};
inline constexpr GUID TID_D3DRMFrameTransformMatrix = {0xF6F23F41, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMeshMaterialList    = {0xF6F23F42, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMeshNormals         = {0xF6F23F43, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMeshTextureCoords   = {0xF6F23F40, 0x7686, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMMeshVertexColors    = {0x1630B821, 0x7842, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMTextureFilename     = {0xA42790E1, 0x7810, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMAnimationKey        = {0x10DD46A8, 0x775B, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID TID_D3DRMAnimationOptions    = {0xE2BF56C0, 0x840F, 0x11CF, {0x8F, 0x52, 0x00, 0x40, 0x33, 0x35, 0x94, 0xA3}};
inline constexpr GUID DXFILEOBJ_XSkinMeshHeader    = {0x3CF169CE, 0xFF7C, 0x44AB, {0x93, 0xC0, 0xF7, 0x8F, 0x62, 0xD1, 0x72, 0xE2}};
inline constexpr GUID DXFILEOBJ_VertexDuplicationIndices = {0xB8D65549, 0xD7C9, 0x4995, {0x89, 0xCF, 0x53, 0xA9, 0xA8, 0xB0, 0x31, 0xE3}};
inline constexpr GUID DXFILEOBJ_SkinWeights        = {0x6F0D123B, 0xBAD2, 0x4167, {0xA0, 0xD0, 0x80, 0x22, 0x4F, 0x25, 0xFA, 0xBB}};
// clang-format on

namespace shim::xfile {
// What the last failed template registration or enumeration on this thread
// found wrong, with the byte offset ("offset 812: array size 4000000 is more
// than the 96 bytes left"); empty after a success.
const char* LastError();
}  // namespace shim::xfile
