// CoreShaderFx: creation, reference release and the lost/reset walks of the
// generated effects. Owns g_ShaderList.
#include "platform/core_shader_fx.h"

#include "engine/cshader.h"
#include "platform/engine_lock.h"
#include "platform/log.h"

#include <cinttypes>
#include <new>

CBaseList g_ShaderList;

namespace {

// Addresses are written whole: a 64-bit address keeps its upper digits.
uintptr_t address_of(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Calls an operation of every listed shader, head to tail, under the list's lock.
void for_each_shader(void (CShader::*operation)())
{
    CriticalSectionGuard guard(g_ShaderListLock);
    for (CBaseObject* o = g_ShaderList.head; o; o = o->next) (static_cast<CShader*>(o)->*operation)();
}

}  // namespace

namespace CoreShaderFx {

CShader* Create(uint32_t flags, uint32_t influences, uint32_t bones, uint32_t* mask)
{
    HtmlLogBlue("CoreShaderFx::Create");
    CShader* shader = nullptr;
    {
        EngineLockGuard lock;
        shader = new (std::nothrow) CShader;
    }
    if (!shader) {
        HtmlLogPrint(" : ");
        HtmlLogRed("エフェクトの作成に失敗しました。");
        HtmlLogBreak();
        return nullptr;
    }
    if (!shader->GenerateSource(flags, influences, bones, mask)) {
        EngineLockGuard lock;
        shader->Release();
        return nullptr;
    }
    HtmlLogPrint(" : ");
    HtmlLogPrint("[ 0x%08" PRIXPTR " ] : ", address_of(shader));
    HtmlLogGreen("Complete");
    HtmlLogBreak();
    {
        // Only the main thread creates shaders; the lock keeps the list
        // whole should another thread ever walk it.
        CriticalSectionGuard guard(g_ShaderListLock);
        g_ShaderList.InsertTail(shader);
    }
    return shader;
}

void Release(CShader* shader)
{
    if (!shader) return;
    CriticalSectionGuard guard(g_ShaderListLock);
    if (shader->refCount == 1) {
        g_ShaderList.Erase(shader);
        HtmlLogRed("CoreShaderFx::Release");
        HtmlLogPrint(" : [ 0x%08" PRIXPTR " ] [Reference %u]", address_of(shader), 1u);
        HtmlLogBreak();
    }
    EngineLockGuard lock;
    shader->Release();
}

void OnLostDeviceAll() { for_each_shader(&CShader::OnLostDevice); }

void OnResetDeviceAll() { for_each_shader(&CShader::OnResetDevice); }

void DeleteAll()
{
    CriticalSectionGuard guard(g_ShaderListLock);
    while (CBaseObject* o = g_ShaderList.head) {
        g_ShaderList.Erase(o);
        EngineLockGuard lock;
        delete static_cast<CShader*>(o);
    }
}

}  // namespace CoreShaderFx
