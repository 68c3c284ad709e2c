/*
 * Builds the page object "CefConfig" and, only for plain-number component versions, copies every
 * key of every group of the h5.ini beside the loaded "lumoquarn2" library into dynamic properties
 * of a shared data object. The constructor makes that decision once, and getConfigData and
 * getVaule repeat the same version check, so a dotted or small version gives null and empty even
 * when the file exists. The two-argument constructor takes the version from the current
 * AppContext; with no app the version text is empty and reads as 0.
 */
#include "roomweb/host/lumocefconfig.h"

#include <windows.h>

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include "roomweb/core/logrecord.h"
#include "roomweb/host/appcontext.h"

static const char* const kTag = "CefConfig";

namespace {

// Versions from here up get configuration: 2100000000 passes and 2099999999 does not. The type is
// 64-bit so texts past 32 bits, like 4294967296, still compare.
constexpr quint64 kPlainVersions = 2100000000u;

QString currentRootVersion() {
    lumo::AppContext* app = lumo::AppContext::current();
    return app ? app->rootText() : QString();
}

// The folder of the client's web-component library; empty when it is not loaded.
QString componentLibraryFolder() {
    HMODULE library = GetModuleHandleW(L"lumoquarn2");
    if (!library)
        return QString();
    wchar_t path[1024] = {};
    const DWORD n = GetModuleFileNameW(library, path, 1024);
    // A count of 1024 means the path was cut to fit the buffer, so it is refused like a failure.
    if (n == 0 || n >= 1024)
        return QString();
    const QString file = QString::fromWCharArray(path, int(n));
    const int cut =
        std::max(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : file.left(cut);
}

}  // namespace

LumoCefConfig::LumoCefConfig(QObject* parent, IKZComRoot* root)
    : LumoCefConfig(parent, root, currentRootVersion()) {}

LumoCefConfig::LumoCefConfig(QObject* parent, IKZComRoot* root, const QString& componentVersion)
    : QObject(parent), m_root(root), m_data(new QObject) {
    setObjectName(QStringLiteral("CefConfig"));
    if (parent)
        parent->setProperty("CefConfig", QVariant::fromValue<QObject*>(this));
    // A dotted text fails to read and counts as 0.
    m_componentVersion = componentVersion.toULongLong();
    _loadConfig();
}

LumoCefConfig::~LumoCefConfig() = default;

QSharedPointer<QObject> LumoCefConfig::getConfigData() {
    return _hasConfig() ? m_data : QSharedPointer<QObject>();
}

QString LumoCefConfig::getVaule(QString strKey) {
    return _hasConfig() ? m_data->property(strKey.toUtf8().constData()).toString() : QString();
}

bool LumoCefConfig::_hasConfig() const {
    return m_componentVersion >= kPlainVersions;
}

// Keys lose their group: a key in two groups keeps the value of the group read last.
void LumoCefConfig::_loadConfig() {
    if (!_hasConfig())
        return;
    const QString folder = componentLibraryFolder();
    if (folder.isEmpty()) {
        LUMO_LOG(kTag, 1) << "no web component library, no h5.ini";
        return;
    }
    const QString file = QStringLiteral("%1/h5.ini").arg(folder);
    if (!QFileInfo::exists(file))
        return;
    QSettings settings(file, QSettings::IniFormat);
    // Only named groups are walked, so keys outside any group are never read.
    for (const QString& group : settings.childGroups()) {
        settings.beginGroup(group);
        for (const QString& key : settings.allKeys())
            m_data->setProperty(key.toUtf8().constData(), settings.value(key).toString());
        settings.endGroup();
    }
}
