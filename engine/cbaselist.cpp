// CBaseList: insertion at the tail and erasure of listed objects.
#include "engine/cbaselist.h"

void CBaseList::InsertTail(CBaseObject* object)
{
    object->next = nullptr;
    object->prev = tail;
    if (tail) tail->next = object;
    else head = object;
    tail = object;
    ++count;
}

void CBaseList::Erase(CBaseObject* object)
{
    // Only a listed object is unlinked and counted off: one that is neither
    // an end of this list nor joined to neighbours leaves the list as it is.
    bool listed = false;
    if (object == head) {
        head = object->next;
        if (head) head->prev = nullptr;
        listed = true;
    }
    if (object == tail) {
        tail = object->prev;
        if (tail) tail->next = nullptr;
        listed = true;
    }
    if (!listed && object->prev && object->next && object->prev->next == object && object->next->prev == object) {
        object->prev->next = object->next;
        object->next->prev = object->prev;
        listed = true;
    }
    if (listed && count) --count;
}
