// The in-memory device of the engine's unit tests: a w x h back buffer made
// as the game makes its device, released with the back-end choice at the
// end. A test's engine derives from it and adds its managers.
#pragma once

#include "d3d9_shim.h"

#include <gtest/gtest.h>

struct NullDevice {
    enum : unsigned {
        LOCKABLE = 1,   // the back buffer can be locked (read back)
        RECORDING = 2,  // the device keeps a record of its draws
    };
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* dev = nullptr;
    D3DPRESENT_PARAMETERS pp{};

    NullDevice(UINT w, UINT h, unsigned with = 0)
    {
        shim::d3d9::SetBackend(shim::d3d9::Backend::Null);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        if (with & LOCKABLE)
            pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &dev), D3D_OK);
        if (with & RECORDING)
            shim::d3d9::SetRecording(dev, true);
    }
    NullDevice(const NullDevice&) = delete;
    NullDevice& operator=(const NullDevice&) = delete;
    ~NullDevice()
    {
        if (dev)
            dev->Release();
        if (d3d)
            d3d->Release();
        shim::d3d9::ClearBackendChoice();
    }
};
