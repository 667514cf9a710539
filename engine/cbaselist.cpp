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
    if (object == head) {
        head = object->next;
        if (head) head->prev = nullptr;
    }
    if (object == tail) {
        tail = object->prev;
        if (tail) tail->next = nullptr;
    }
    if (object != head && object != tail && object->prev && object->next &&
        object->prev->next == object && object->next->prev == object) {
        object->prev->next = object->next;
        object->next->prev = object->prev;
    }
    if (count) --count;
}
