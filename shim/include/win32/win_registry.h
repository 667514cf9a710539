// The registry, kept as a per-user settings file: one file under the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config) holds every key and
// value the program stores. Only string values are kept.
#pragma once

#include "win32/win_file.h"
#include "win32/win_types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
// Only the first processor's description key exists under it, read-only,
// answered from the kernel's processor report.
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define KEY_ALL_ACCESS 0x000F003Fu
#define KEY_READ 0x00020019u
#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u
#define REG_NONE 0
#define REG_SZ 1
#define REG_DWORD 4

#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR cls, DWORD options,
                        REGSAM sam, const void* security, PHKEY result, DWORD* disposition);
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM sam, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
// Value i of the key: its name (size in characters, without the terminator
// on return), type and data (size in bytes).
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* name_size, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* data_size);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* data_size);
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
