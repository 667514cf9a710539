// CShader: the generated mesh effect compiled through D3DX, compile errors
// to the HTML log, and the effect operations forwarded.
#include "engine/cshader.h"

#include "engine/ctexture.h"
#include "platform/engine_lock.h"
#include "platform/file_layer.h"
#include "platform/game3d.h"
#include "platform/log.h"

#include <cstring>
#include <new>
#include <string>

// Wraps one D3DX effect, and each way of creating it ends in CreateFromMemory, which compiles the
// text and stores the result in the effect pointer. GenerateSource feeds it text written on the
// spot, CreateFromFile the bytes of a file. The other methods test that pointer and forward to it.
// Drawing follows the D3DX order: Begin, then BeginPass and EndPass for each pass, then End.
// Handles belong to the current effect, so creating again means they must be looked up again.
CShader::~CShader()
{
    ReleaseEffect();
}

void CShader::ReleaseEffect()
{
    if (effect) {
        effect->Release();
        effect = nullptr;
    }
}

// The effect object itself is kept over a reset and just told to give up its device resources, so
// parameter handles stay usable. OnResetDevice must follow before the effect is used again.
void CShader::OnLostDevice()
{
    if (effect) effect->OnLostDevice();
}

void CShader::OnResetDevice()
{
    if (effect) effect->OnResetDevice();
}

bool CShader::GenerateSource(uint32_t flags, uint32_t influences, uint32_t bones, uint32_t* mask)
{
    flags = NormaliseShaderFlags(flags, influences, bones);
    uint32_t written = 0;
    std::string text;
    {
        EngineLockGuard lock;
        text = WriteShaderSource(flags, influences, bones, written);
    }
    // Handed over before compiling, so the caller gets the mask even when compilation fails.
    if (mask) *mask = written;
    // The size includes the terminating zero, hence the + 1. The engine lock is not held during
    // the compile, only around the work on the string.
    const bool ok = CreateFromMemory(text.c_str(), static_cast<uint32_t>(text.size() + 1));
    {
        EngineLockGuard lock;
        // Swapping with an empty string frees the text's memory while the lock is held; the
        // destructor that runs later, outside the lock, has no large block left to free.
        std::string().swap(text);
    }
    return ok;
}

bool CShader::CreateFromFile(const char* file)
{
    void* data = nullptr;
    uint32_t size = 0;
    if (!file || !LoadFileData(file, &data, &size)) {
        HtmlLogRed("エフェクトファイルの読み込みに失敗しました [ %s ]", file ? file : "");
        HtmlLogBreak();
        return false;
    }
    // Compilation is finished when this returns and the source is not needed afterwards, so the
    // file data is freed whether or not it succeeded.
    const bool ok = CreateFromMemory(data, size);
    {
        EngineLockGuard lock;
        FreeAllocated(data);
    }
    return ok;
}

// The previous effect is released before compiling, so a failed call leaves the shader with no
// effect rather than with the old one.
bool CShader::CreateFromMemory(const void* data, uint32_t size)
{
    // A second creation replaces the effect instead of leaking it.
    ReleaseEffect();
    ID3DXBuffer* messages = nullptr;
    const HRESULT hr = D3DXCreateEffect(g_pDevice, data, size, nullptr, nullptr, 0, nullptr, &effect, &messages);
    if (FAILED(hr)) {
        effect = nullptr;
        HtmlLogRed("エフェクトの読み込みに失敗しました。");
        HtmlLogBreak();
        if (messages) {
            // The compiler's text need not end in a zero: copy it into a
            // block one byte longer.
            const DWORD length = messages->GetBufferSize();
            char* copy = nullptr;
            {
                // The block is zero-filled, so its extra last byte ends the string: a 200-byte
                // message gets 201 bytes. If the allocation fails, just the detailed message is
                // lost.
                EngineLockGuard lock;
                copy = new (std::nothrow) char[length + 1]();
            }
            if (copy) {
                if (length && messages->GetBufferPointer()) std::memcpy(copy, messages->GetBufferPointer(), length);
                HtmlLogRed("  -> Shader Compile Error [ %s ]", copy);
                HtmlLogBreak();
                EngineLockGuard lock;
                delete[] copy;
            }
        }
    }
    // D3DX can return messages, such as warnings, with a successful compile too, so the buffer is
    // released outside the failure branch.
    if (messages) messages->Release();
    return SUCCEEDED(hr);
}

// Without an effect, passes is left unwritten, so callers must check the result before looping
// over it.
bool CShader::Begin(UINT* passes, DWORD flags)
{
    return effect && SUCCEEDED(effect->Begin(passes, flags));
}

void CShader::End()
{
    if (effect) effect->End();
}

void CShader::BeginPass(UINT pass)
{
    if (effect) effect->BeginPass(pass);
}

void CShader::EndPass()
{
    if (effect) effect->EndPass();
}

// Needed when parameters change between BeginPass and EndPass: D3DX does not pass such changes to
// the device until this call, so a draw before it would use the old values.
void CShader::CommitChanges()
{
    if (effect) effect->CommitChanges();
}

D3DXHANDLE CShader::GetParameterByName(const char* name)
{
    return effect ? effect->GetParameterByName(nullptr, name) : nullptr;
}

D3DXHANDLE CShader::GetParameterBySemantic(const char* semantic)
{
    return effect ? effect->GetParameterBySemantic(nullptr, semantic) : nullptr;
}

void CShader::SetBool(D3DXHANDLE parameter, BOOL value)
{
    if (effect) effect->SetBool(parameter, value);
}

void CShader::SetBoolArray(D3DXHANDLE parameter, const BOOL* values, UINT count)
{
    if (effect) effect->SetBoolArray(parameter, values, count);
}

void CShader::SetFloat(D3DXHANDLE parameter, float value)
{
    if (effect) effect->SetFloat(parameter, value);
}

// The count is in single floats, so an array of four float4 values needs 16; SetVectorArray would
// take 4 for the same data.
void CShader::SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count)
{
    if (effect) effect->SetFloatArray(parameter, values, count);
}

void CShader::SetInt(D3DXHANDLE parameter, INT value)
{
    if (effect) effect->SetInt(parameter, value);
}

void CShader::SetIntArray(D3DXHANDLE parameter, const INT* values, UINT count)
{
    if (effect) effect->SetIntArray(parameter, values, count);
}

void CShader::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix)
{
    if (effect) effect->SetMatrix(parameter, matrix);
}

void CShader::SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count)
{
    if (effect) effect->SetMatrixArray(parameter, matrices, count);
}

void CShader::SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix)
{
    if (effect) effect->SetMatrixTranspose(parameter, matrix);
}

void CShader::SetMatrixTransposeArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count)
{
    if (effect) effect->SetMatrixTransposeArray(parameter, matrices, count);
}

void CShader::SetString(D3DXHANDLE parameter, const char* text)
{
    if (effect) effect->SetString(parameter, text);
}

void CShader::SetTexture(D3DXHANDLE parameter, CTexture* texture)
{
    if (!effect) return;
    if (!texture) {
        effect->SetTexture(parameter, nullptr);
        return;
    }
    // GetTexture gives a counted pointer, so the local reference is released once the effect has
    // been given the texture. If it stays null, the parameter is cleared, as for a null texture.
    IDirect3DTexture9* d3dTexture = nullptr;
    texture->GetTexture(&d3dTexture);
    effect->SetTexture(parameter, d3dTexture);
    if (d3dTexture) d3dTexture->Release();
}

void CShader::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector)
{
    if (effect) effect->SetVector(parameter, vector);
}

void CShader::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count)
{
    if (effect) effect->SetVectorArray(parameter, vectors, count);
}
