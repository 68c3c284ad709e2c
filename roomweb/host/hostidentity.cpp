#include "roomweb/host/hostidentity.h"

#include <windows.h>

#include <cwchar>
#include <limits>
#include <string>

#include "client/commonservice.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"

namespace {
const char kTag[] = "RazaRuzizid";

uint64_t g_myUid = 0;
uint32_t g_versionNumber = 0;
uint32_t g_cachedSid = 0;

// The leading decimal number of a folder name; 0 when there is none or it is too large.
uint32_t folderNumber(const std::wstring& folder) {
    if (folder.empty() || folder[0] < L'0' || folder[0] > L'9')
        return 0;
    unsigned long long value = std::wcstoull(folder.c_str(), nullptr, 10);
    return value > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(value);
}
}  // namespace

namespace lumo {

uint64_t myUid() {
    if (g_myUid == 0) {
        comptr<ILumoAuthentication> auth = com_service::getService<ILumoAuthentication>(
            com_service::kServiceNames[com_service::CommonService]);
        g_myUid = auth->myUid();
        LUMO_LOG(kTag, 1) << "uid=" << static_cast<unsigned long long>(g_myUid);
    }
    return g_myUid;
}

uint32_t versionNumberOf(const QString& componentPath) {
    std::wstring path = componentPath.toStdWString();
    // Either separator: the client may hand out the path in its Windows form.
    size_t cut = path.find_last_of(L"/\\");
    if (cut == std::wstring::npos)
        return 0;
    path.resize(cut);
    cut = path.find_last_of(L"/\\");
    if (cut == std::wstring::npos)
        return 0;
    return folderNumber(path.substr(cut + 1));
}

uint32_t versionNumber() {
    if (g_versionNumber != 0)
        return g_versionNumber;
    const QString path = com_service::componentPath();
    LUMO_LOG(kTag, 1) << "path=" << path;
    g_versionNumber = versionNumberOf(path);
    return g_versionNumber;
}

QString versionString() {
    static QString cached;
    if (!cached.isEmpty())
        return cached;
    uint32_t number = 0;
    try {
        number = versionNumber();
    } catch (const std::exception&) {
        // Already logged; callers of the text do not expect an exception.
    }
    QString text = QStringLiteral("%1.%2.%3")
                       .arg((number >> 16) & 0xFF)
                       .arg((number >> 8) & 0xFF)
                       .arg(number & 0xFF);
    // Kept only once a number was read, so an early call does not fix "0.0.0".
    if (number != 0)
        cached = text;
    return text;
}

}  // namespace lumo

namespace com_service {

QString componentPath() {
    return QString::fromStdWString(getService<IKZComponentMiscInfo>()->componentPath());
}

QString friendTemplateDir() {
    return QString::fromStdWString(getService<IKZComponentMiscInfo>()->componentDir()) +
           QStringLiteral("../../com.lumo.template.razaruzizid/");
}

uint32_t cachedSid() {
    if (g_cachedSid == 0)
        g_cachedSid = currentSid();
    return g_cachedSid;
}

uint32_t currentSubSid() {
    return ::currentSubSid();
}

}  // namespace com_service

namespace lumoutils {

QString productVersionForStat() {
    comptr<ILumoConfig> config = getComService<ILumoConfig>(lumo::service::kCommonService);
    if (!config)
        return QString();
    return QString::fromStdWString(config->getText(L"ProductVersionForStat"));
}

}  // namespace lumoutils

bool isInsideClientProcess() {
    return GetModuleHandleA("lumo.exe") || GetModuleHandleA("lumo4.exe") ||
           GetModuleHandleA("lumomainframe.dll");
}
