// CBaseObject: the named, reference-counted node every engine object is,
// linked into its manager's list (prev/next) and possibly into a parent's
// chain of children.
#pragma once

#include <windows.h>

#include <cstdint>

class CBaseObject {
public:
    CBaseObject();
    virtual ~CBaseObject();
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    virtual BOOL Reserved1(uint32_t, uint32_t, uint32_t) { return FALSE; }
    virtual BOOL Reserved2(uint32_t, uint32_t, uint32_t) { return FALSE; }

    void AddRef() { ++refCount; }
    // Gives one reference back; the object is destroyed at zero.
    void Release();
    // Appends a child (the caller's reference passes to this parent).
    void AddChild(CBaseObject* child);
    // Copies the text into `name`, cut to 259 bytes.
    void SetName(const char* text);

    CBaseObject* prev = nullptr;
    CBaseObject* next = nullptr;
    CBaseObject* parent = nullptr;
    CBaseObject* firstChild = nullptr;
    CBaseObject* nextSibling = nullptr;
    uint32_t refCount = 1;
    uint32_t childCount = 0;
    char name[260] = {};
};
