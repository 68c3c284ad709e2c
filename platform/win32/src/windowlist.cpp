// The top-level windows of every emulated process.
#include <windows.h>

#include <mutex>
#include <vector>

#include "window_internal.h"

using namespace win32::detail;

extern "C" BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
    if (!callback)
        return FALSE;
    std::vector<HWND> windows;
    {
        WindowRegistry& r = windowRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const auto& entry : r.windows) {
            if (!entry.second->destroying && entry.second->parent == nullptr)
                windows.push_back(entry.second->handle);
        }
    }
    // The callback runs without the lock: it may ask about the windows it is given.
    for (HWND window : windows) {
        if (IsWindow(window) && !callback(window, param))
            break;
    }
    return TRUE;
}
