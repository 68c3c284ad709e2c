// Events: signalled by SetEvent, reset by a satisfied wait (auto-reset) or never
// (manual reset). Only unnamed events are made.
#pragma once

#include "win32/types.h"

struct SECURITY_ATTRIBUTES;

extern "C" {
// Partly emulated: a named event is refused (null, ERROR_INVALID_PARAMETER).
HANDLE CreateEventW(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState,
                    LPCWSTR name);
BOOL SetEvent(HANDLE event);
}
