// Kernel handles of the shim: every HANDLE that CloseHandle accepts points
// at a record derived from shim_handle. Other parts of the shim (events,
// mutexes, threads) derive their own records and get CloseHandle for free.
#pragma once

#include <windows.h>

#include <cstdint>

struct shim_handle {
    static constexpr uint32_t kMagic = 0x484E444Cu;  // "LDNH"
    uint32_t magic = kMagic;
    virtual ~shim_handle() { magic = 0; }
    // Releases what the handle holds; false sets the last error.
    virtual bool close() { return true; }
};

// The record behind a handle, or null (with ERROR_INVALID_HANDLE) when the
// handle is null, INVALID_HANDLE_VALUE or not one of ours.
shim_handle* shim_handle_get(HANDLE handle);
// Registers a record and answers its handle (CloseHandle deletes it).
HANDLE shim_handle_add(shim_handle* record);
