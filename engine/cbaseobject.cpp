// CBaseObject: reference counting, names and the parent/child chain.
#include "engine/cbaseobject.h"

#include <cstring>

CBaseObject::CBaseObject() = default;

CBaseObject::~CBaseObject()
{
    if (parent) {
        --parent->childCount;
        if (parent->firstChild == this) {
            parent->firstChild = nextSibling;
        } else {
            // The chain has no back links, so the node before this one is found by walking from
            // the first child.
            for (CBaseObject* c = parent->firstChild; c; c = c->nextSibling) {
                if (c->nextSibling == this) {
                    c->nextSibling = nextSibling;
                    break;
                }
            }
        }
        parent = nullptr;
    }
    CBaseObject* child = firstChild;
    firstChild = nullptr;
    while (child) {
        CBaseObject* following = child->nextSibling;
        // Cut off before the release, so a child that dies now does not search this parent, and
        // one held elsewhere keeps no pointer to it.
        child->parent = nullptr;
        child->nextSibling = nullptr;
        --childCount;
        child->Release();
        child = following;
    }
}

void CBaseObject::Release()
{
    // Guards against a second delete when the object is released again during its own destruction.
    if (refCount == 0) return;
    if (--refCount == 0) delete this;
}

void CBaseObject::AddChild(CBaseObject* child)
{
    if (!child) return;
    if (!firstChild) {
        firstChild = child;
    } else {
        // Appending keeps insertion order, which BuildMaterialTable turns into indices.
        CBaseObject* last = firstChild;
        while (last->nextSibling) last = last->nextSibling;
        last->nextSibling = child;
    }
    child->parent = this;
    ++childCount;
}

void CBaseObject::SetName(const char* text)
{
    if (!text) text = "";
    std::strncpy(name, text, sizeof name - 1);
    // strncpy writes no terminator when the text fills the limit.
    name[sizeof name - 1] = 0;
}
