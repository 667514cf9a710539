// Shim-internal: the reference count every object the shim hands out as an
// interface shares. An object starts with one reference and deletes itself
// when the last one is released.
#pragma once

#include <windows.h>

#include <atomic>

namespace shim {

template <typename Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace shim
