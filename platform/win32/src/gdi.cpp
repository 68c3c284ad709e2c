// The screen as a picture that tests set, device contexts and DIB sections kept in a table
// of their own, and the one block transfer a screen grab makes.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "resets.h"
#include "win32/testing.h"

namespace {

struct Bitmap {
    LONG width = 0;
    LONG height = 0;
    bool topDown = false;
    std::vector<uint32_t> pixels;  // as the rows lie in memory
};

struct DeviceContext {
    bool screen = false;
    HBITMAP selected = nullptr;
};

struct GdiState {
    std::mutex mutex;
    std::map<uintptr_t, DeviceContext> contexts;
    std::map<uintptr_t, std::unique_ptr<Bitmap>> bitmaps;
    uintptr_t next = 0x4000;
    bool hasDesktop = false;
    RECT desktop{};
    std::vector<uint32_t> desktopPixels;
};

GdiState& gdi() {
    static auto* s = new GdiState;
    return *s;
}

uintptr_t key(const void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

template <typename Handle>
Handle newHandle(GdiState& s) {
    const uintptr_t value = s.next;
    s.next += 4;
    return reinterpret_cast<Handle>(value);
}

// The desktop's pixel at a screen point; black outside the desktop.
uint32_t desktopPixel(const GdiState& s, LONG x, LONG y) {
    if (x < s.desktop.left || x >= s.desktop.right || y < s.desktop.top || y >= s.desktop.bottom)
        return 0;
    const size_t width = size_t(s.desktop.right - s.desktop.left);
    return s.desktopPixels[size_t(y - s.desktop.top) * width + size_t(x - s.desktop.left)];
}

}  // namespace

extern "C" {

// Partly emulated: only the screen's context (a null window).
HDC GetDC(HWND window) {
    if (window)
        return nullptr;
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    HDC dc = newHandle<HDC>(s);
    s.contexts[key(dc)].screen = true;
    return dc;
}

int ReleaseDC(HWND, HDC dc) {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.contexts.find(key(dc));
    if (it == s.contexts.end() || !it->second.screen)
        return 0;
    s.contexts.erase(it);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    HDC dc = newHandle<HDC>(s);
    s.contexts[key(dc)];
    return dc;
}

BOOL DeleteDC(HDC dc) {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.contexts.find(key(dc));
    if (it == s.contexts.end() || it->second.screen)
        return FALSE;
    s.contexts.erase(it);
    return TRUE;
}

// Partly emulated: 32-bit BI_RGB sections in process memory only; no file mapping.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section || info->bmiHeader.biBitCount != 32 ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = info->bmiHeader.biWidth;
    bitmap->topDown = info->bmiHeader.biHeight < 0;
    bitmap->height = bitmap->topDown ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    bitmap->pixels.assign(size_t(bitmap->width) * size_t(bitmap->height), 0);
    if (bits)
        *bits = bitmap->pixels.data();
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    HBITMAP handle = newHandle<HBITMAP>(s);
    s.bitmaps[key(handle)] = std::move(bitmap);
    return handle;
}

// Partly emulated: only bitmaps, into memory contexts.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto context = s.contexts.find(key(dc));
    if (context == s.contexts.end() || context->second.screen ||
        (object && !s.bitmaps.count(key(object))))
        return nullptr;
    HGDIOBJ before = context->second.selected;
    context->second.selected = static_cast<HBITMAP>(object);
    return before;
}

// A bitmap still selected into a context is not deleted, as on Windows.
BOOL DeleteObject(HGDIOBJ object) {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.bitmaps.find(key(object));
    if (it == s.bitmaps.end())
        return FALSE;
    for (const auto& context : s.contexts) {
        if (context.second.selected == object)
            return FALSE;
    }
    s.bitmaps.erase(it);
    return TRUE;
}

// Fails while no desktop is set; parts of the source outside the desktop come out black,
// parts outside the bitmap are left out.
// Partly emulated: only SRCCOPY (CAPTUREBLT allowed) from the screen into a memory context.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop) {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto to = s.contexts.find(key(destination));
    auto from = s.contexts.find(key(source));
    if (to == s.contexts.end() || from == s.contexts.end() || !from->second.screen ||
        !to->second.selected || (rop & ~CAPTUREBLT) != SRCCOPY || !s.hasDesktop) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Bitmap& bitmap = *s.bitmaps.at(key(to->second.selected));
    for (int row = 0; row < height; ++row) {
        const LONG ty = LONG(y) + row;
        if (ty < 0 || ty >= bitmap.height)
            continue;
        const LONG memoryRow = bitmap.topDown ? ty : bitmap.height - 1 - ty;
        for (int column = 0; column < width; ++column) {
            const LONG tx = LONG(x) + column;
            if (tx < 0 || tx >= bitmap.width)
                continue;
            bitmap.pixels[size_t(memoryRow) * size_t(bitmap.width) + size_t(tx)] =
                desktopPixel(s, LONG(sourceX) + column, LONG(sourceY) + row);
        }
    }
    return TRUE;
}

}  // extern "C"

namespace win32::testing {

void setDesktop(const RECT& area, std::vector<uint32_t> pixels) {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    const LONG width = area.right - area.left;
    const LONG height = area.bottom - area.top;
    s.hasDesktop = true;
    s.desktop = area;
    if (width <= 0 || height <= 0) {
        s.desktop = RECT{};
        pixels.clear();
    }
    pixels.resize(size_t(std::max<LONG>(width, 0)) * size_t(std::max<LONG>(height, 0)), 0);
    s.desktopPixels = std::move(pixels);
}

int liveGdiObjects() {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    return int(s.contexts.size() + s.bitmaps.size());
}

}  // namespace win32::testing

namespace win32::detail {

// Contexts and bitmaps stay with whoever holds them.
void resetDesktop() {
    GdiState& s = gdi();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hasDesktop = false;
    s.desktop = RECT{};
    s.desktopPixels.clear();
}

}  // namespace win32::detail
