// CBaseList: an intrusive list of engine objects through their prev/next.
#pragma once

#include "engine/cbaseobject.h"

class CBaseList : public CBaseObject {
public:
    void InsertTail(CBaseObject* object);
    // Unlinks an object of this list; its own prev/next stay as they were.
    void Erase(CBaseObject* object);

    CBaseObject* head = nullptr;
    CBaseObject* tail = nullptr;
    uint32_t count = 0;
};
