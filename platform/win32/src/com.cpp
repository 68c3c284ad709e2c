// The COM library's own calls: initialisation per thread, process security, GUIDs, and
// automation strings and values.
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <random>

#include "apicalls.h"
#include "com.h"
#include "resets.h"
#include "win32/testing.h"

namespace {

// Counts CoInitialize calls on this thread that CoUninitialize has not balanced. g_initializations
// holds the same count summed over all threads, for comInitializations.
thread_local int t_initialized = 0;
std::atomic<int> g_initializations{0};
// Set by the first CoInitializeSecurity in the process; only resetCom clears it.
std::atomic<bool> g_securitySet{false};

// A BSTR's length in bytes sits before its first character.
struct BstrHeader {
    // Counts the characters' bytes without the terminator.
    uint32_t bytes;
};

}  // namespace

extern "C" {

HRESULT CoInitialize(LPVOID) {
    HRESULT hr;
    if (win32::detail::wmiStepFails(win32::testing::WmiStep::Initialize)) {
        // A failing Initialize step changes neither count.
        hr = RPC_E_CHANGED_MODE;
    } else {
        // The first call on a thread answers S_OK and later ones S_FALSE, yet each one counts. Two
        // calls give S_OK and then S_FALSE and leave t_initialized at 2.
        hr = t_initialized == 0 ? S_OK : S_FALSE;
        ++t_initialized;
        ++g_initializations;
    }
    win32::detail::recordApiCall("CoInitialize " + win32::detail::resultText(hr));
    return hr;
}

void CoUninitialize() {
    win32::detail::recordApiCall("CoUninitialize");
    // Extra calls are recorded but ignored, so neither count goes below zero.
    if (t_initialized > 0) {
        --t_initialized;
        --g_initializations;
    }
}

HRESULT CoInitializeSecurity(void*, LONG, SOLE_AUTHENTICATION_SERVICE*, void*, DWORD, DWORD, void*,
                             DWORD, void*) {
    HRESULT hr = E_ACCESSDENIED;
    if (!win32::detail::wmiStepFails(win32::testing::WmiStep::Security))
        hr = g_securitySet.exchange(true) ? RPC_E_TOO_LATE : S_OK;
    win32::detail::recordApiCall("CoInitializeSecurity " + win32::detail::resultText(hr));
    return hr;
}

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD, DWORD, OLECHAR*, DWORD, DWORD, void*, DWORD) {
    win32::detail::recordApiCall("CoSetProxyBlanket");
    if (!proxy)
        return E_INVALIDARG;
    // A null proxy is rejected before the failing step is looked at.
    return win32::detail::wmiStepFails(win32::testing::WmiStep::ProxyBlanket) ? E_FAIL : S_OK;
}

HRESULT CoCreateGuid(GUID* guid) {
    win32::detail::recordApiCall("CoCreateGuid");
    if (!guid)
        return E_INVALIDARG;
    static std::mutex mutex;
    static std::mt19937_64 random{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    // Two 64-bit draws fill all 16 bytes of the GUID in memory order.
    const uint64_t a = random();
    const uint64_t b = random();
    std::memcpy(guid, &a, 8);
    std::memcpy(reinterpret_cast<BYTE*>(guid) + 8, &b, 8);
    // Version 4, variant 1, as generated GUIDs are.
    guid->Data3 = static_cast<WORD>((guid->Data3 & 0x0FFF) | 0x4000);
    guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR text, int size) {
    win32::detail::recordApiCall("StringFromGUID2");
    // 38 characters for the braced form ({8-4-4-4-12}) plus the terminator.
    constexpr int kLength = 39;
    // A buffer that is too small gets nothing written to it and answers 0.
    if (!text || size < kLength)
        return 0;
    std::swprintf(text, kLength, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return kLength;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    const size_t length = std::wcslen(text);
    // One block holds the header and then the characters. The pointer handed out is past the
    // header, which SysFreeString and SysStringLen step back over.
    auto* raw =
        static_cast<BYTE*>(::operator new(sizeof(BstrHeader) + (length + 1) * sizeof(OLECHAR)));
    // For "abc" this stores 3 * sizeof(OLECHAR); the terminator is copied but not counted.
    reinterpret_cast<BstrHeader*>(raw)->bytes = static_cast<uint32_t>(length * sizeof(OLECHAR));
    auto* chars = reinterpret_cast<OLECHAR*>(raw + sizeof(BstrHeader));
    std::wmemcpy(chars, text, length + 1);
    return chars;
}

void SysFreeString(BSTR text) {
    // Only pointers from SysAllocString can be given here; null is ignored.
    if (text)
        ::operator delete(reinterpret_cast<BYTE*>(text) - sizeof(BstrHeader));
}

UINT SysStringLen(BSTR text) {
    if (!text)
        return 0;
    const auto* header = reinterpret_cast<const BstrHeader*>(reinterpret_cast<const BYTE*>(text) -
                                                             sizeof(BstrHeader));
    // Turns the byte count back into characters; for "abc" this is 3.
    return header->bytes / sizeof(OLECHAR);
}

void VariantInit(VARIANT* value) {
    if (value)
        std::memset(value, 0, sizeof *value);
}

HRESULT VariantClear(VARIANT* value) {
    if (!value)
        return E_INVALIDARG;
    // Only a BSTR owns storage here; for any other type nothing is freed, and vt goes back to
    // zero.
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    VariantInit(value);
    return S_OK;
}

}  // extern "C"

namespace win32::detail {

void resetCom() {
    g_securitySet = false;
}

}  // namespace win32::detail

namespace win32::testing {

int comInitializations() {
    return g_initializations;
}

}  // namespace win32::testing
