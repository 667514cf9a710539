// CDeviceObjectMgr: a manager whose objects follow a lost device: it passes
// OnLostDevice and OnResetDevice to every listed object, oldest first.
#pragma once

#include "engine/cbasemgr.h"

class CDeviceObjectMgr : public CBaseMgr {
public:
    using CBaseMgr::CBaseMgr;
    void OnLostDevice() override;
    void OnResetDevice() override;
};
