#include "crashproperties.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "crashreportbinding.h"

namespace {

using SetProperty = void (*)(const wchar_t*, const wchar_t*);
using SetText = void (*)(const wchar_t*);

// The reporter's library is bound by CEF start-up; until it is there, a lookup finds
// nothing and is made again on the next call. A function once found is kept.
template <typename Fn>
Fn crashReportProc(const char* name) {
    return reinterpret_cast<Fn>(
        reinterpret_cast<void (*)()>(crashreport::getCrashReportProc(name)));
}

template <typename Fn>
class CrashFunction {
public:
    explicit CrashFunction(const char* name) : m_name(name) {}
    Fn get() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_fn)
            m_fn = crashReportProc<Fn>(m_name);
        return m_fn;
    }

private:
    const char* m_name;
    std::mutex m_mutex;
    Fn m_fn = nullptr;
};

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

}  // namespace

void setCrashCustomProperty(const QString& key, const QString& value) {
    static CrashFunction<SetProperty> fn("SetCustomProperty");
    if (SetProperty f = fn.get())
        f(wide(key).c_str(), wide(value).c_str());
}

void setCrashProductNameAndId(const QString& name, const QString& id) {
    static CrashFunction<SetProperty> fn("SetProductNameAndId");
    if (SetProperty f = fn.get())
        f(wide(name).c_str(), wide(id).c_str());
}

void setCrashProductVer(const QString& version) {
    static CrashFunction<SetText> fn("SetProductVer");
    if (SetText f = fn.get())
        f(wide(version).c_str());
}
