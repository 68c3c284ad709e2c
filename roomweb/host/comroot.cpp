#include "roomweb/host/comroot.h"

#include <windows.h>

#include <string>

#include "roomweb/core/logrecord.h"
#include "roomweb/host/comservice.h"

namespace {

IKZComRoot* g_root = nullptr;

const wchar_t kClientLibrary[] = L"lumoquarn2.dll";

// The web-component library is normally loaded by the client already. When it is not,
// it is loaded only from the client program's own folder: a bare name would let the
// library search path pick up a planted file.
HMODULE clientLibrary() {
    if (HMODULE loaded = GetModuleHandleW(kClientLibrary))
        return loaded;
    wchar_t program[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return nullptr;
    std::wstring path(program, n);
    size_t cut = path.find_last_of(L"/\\");
    if (cut == std::wstring::npos)
        return nullptr;
    path.resize(cut + 1);
    return LoadLibraryW((path + kClientLibrary).c_str());
}

}  // namespace

comptr<IKZComRoot> ComRootHolder::get() {
    if (g_root)
        return comptr<IKZComRoot>(g_root);
    HMODULE module = clientLibrary();
    if (!module)
        return {};
    using GetComRootFn = IKZComRoot* (*)();
    auto getComRoot = reinterpret_cast<GetComRootFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "getComRoot")));
    if (!getComRoot)
        return {};
    IKZComRoot* root = getComRoot();
    if (!root)
        return {};
    root->AddRef();
    g_root = root;
    return comptr<IKZComRoot>(g_root);
}

void ComRootHolder::release() {
    if (IKZComRoot* root = std::exchange(g_root, nullptr))
        root->Release();
}

bool ComRootHolder::isHeld() {
    return g_root != nullptr;
}

namespace com_service {

void throw_helper<1>::nullInterface() {
    static const char kText[] = "Invalid service or interface!";
    LUMO_LOG("MakeFriendError", 1) << kText;
    throw std::runtime_error(kText);
}

// The app's root is the holder's root. Until RoomwebApp exists the holder is asked
// directly; the app takes this over (handing out its own reference, null without an app).
comptr<IKZComRoot> getComRoot() {
    return ComRootHolder::get();
}

}  // namespace com_service
