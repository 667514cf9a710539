// CDeviceObjectMgr: the lost and reset walks over the listed objects.
#include "engine/cdeviceobjectmgr.h"

#include "engine/cdeviceobject.h"

void CDeviceObjectMgr::OnLostDevice()
{
    for (CBaseObject* o = head; o; o = o->next) static_cast<CDeviceObject*>(o)->OnLostDevice();
}

void CDeviceObjectMgr::OnResetDevice()
{
    for (CBaseObject* o = head; o; o = o->next) static_cast<CDeviceObject*>(o)->OnResetDevice();
}
