// The C runtime's threads.
#pragma once

#include <windows.h>

extern "C" {
// Starts `start(argument)` on a new thread; the handle (a waitable kernel object,
// signalled when `start` returns) is closed with CloseHandle. 0 on failure. Partly
// emulated: the security, stack size and flags are not looked at.
uintptr_t _beginthreadex(void* security, unsigned stackSize, unsigned (*start)(void*),
                         void* argument, unsigned flags, unsigned* threadId);
}
