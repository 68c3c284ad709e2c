#include "crashproperties.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "lumoutils.h"
#include "roomwebapp.h"

namespace {

using SetProperty = void (*)(const wchar_t*, const wchar_t*);
using SetText = void (*)(const wchar_t*);

// The reporter's library is loaded by CEF start-up; until it is there, a lookup finds
// nothing and is made again on the next call. A function once found is kept.
template <typename Fn>
Fn crashReportProc(const char* name) {
    HMODULE library = GetModuleHandleW(L"crashreport.dll");
    return library
               ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)))
               : nullptr;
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

QString cefProcessTypeSuffix() {
    const QString line = QString::fromWCharArray(GetCommandLineW());
    const QString key = QStringLiteral("--type=");
    const int at = line.indexOf(key);
    if (at < 0)
        return QString();
    const int start = at + key.size();
    int end = line.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = line.size();
    return QLatin1Char('_') + line.mid(start, end - start);
}

QString moduleFolderName() {
    const QString dir =
        QString::fromStdWString(lumoutils::GetModuleDir(RoomwebApp::moduleHandle()));
    const int cut = std::max(dir.lastIndexOf(QLatin1Char('\\')), dir.lastIndexOf(QLatin1Char('/')));
    return cut >= 0 ? dir.mid(cut + 1) : QStringLiteral("0");
}

QString componentVersionText() {
    const uint32_t n = moduleFolderName().toUInt();
    if (n >= 2100000000u)
        return QString::number(n);
    return QStringLiteral("%1.%2.%3.0").arg(n >> 16).arg((n >> 8) & 0xFF).arg(n & 0xFF);
}
