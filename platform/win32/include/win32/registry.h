// The registry: keys under the predefined roots, each holding typed values as bytes.
#pragma once

#include "win32/types.h"

// HKEY points to an incomplete struct, so keys are opaque handles that cannot be dereferenced.
struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef BYTE* LPBYTE;

// The roots are fixed numbers with the top 32-bit bit set, cast through uintptr_t to a pointer of
// any width.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))

// Value types keep their Windows numbers.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_BINARY 3u
#define REG_DWORD 4u

#define ERROR_MORE_DATA 234L

extern "C" {
LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
LONG RegCloseKey(HKEY key);
}
