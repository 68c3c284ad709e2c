/*
 * Serves the host's page-facing calls. The version is read from the folder of the already loaded
 * roomweb.dll, and the feature level is a fixed 1. Registration loads the two Qt resource packages
 * of one folder, then maps every valid page folder under ":/web/" to two https origins in the CEF
 * core. After a success the folder stays registered for the service's lifetime.
 */
#include "roomweb/app/lumohostservice.h"

#include <windows.h>

#include <QDir>
#include <QResource>

#include "lumocefcore/coreapp.h"
#include "roomweb/core/componentversion.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"

static const char* const kTag = "cefosrapp";

namespace {

constexpr int kHostFeatureLevel = 1;

}  // namespace

LumoHostService::LumoHostService(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("LumoHostService"));
}

QString LumoHostService::getQuarnVersion() {
    // GetModuleHandleA never loads the library: it is null when roomweb.dll is not already in the
    // process, and the version is then empty.
    HMODULE roomweb = GetModuleHandleA("roomweb.dll");
    if (!roomweb) {
        LUMO_LOG(kTag, 1) << "not load roomweb.dll";
        return QString();
    }
    return quarnVersionText(moduleFolderNumber(roomweb));
}

bool LumoHostService::isFeatureSupport(int featureLevel) {
    // Example: levels 0 and 1 are supported, level 2 is not.
    return featureLevel <= kHostFeatureLevel;
}

bool LumoHostService::registerJsResource(QString jsResourceDir) {
    // The comparison uses the text exactly as passed, so "C:/x" and "C:\x" count as two different
    // folders and the second call fails.
    if (!m_jsResourceDir.isEmpty()) {
        if (m_jsResourceDir == jsResourceDir) {
            LUMO_LOG(kTag, 1) << "already register: " << jsResourceDir;
            return true;
        }
        LUMO_LOG(kTag, 1) << "already register, but not euqal, old=" << m_jsResourceDir
                          << ", new=" << jsResourceDir;
        return false;
    }
    // A relative folder would be taken from wherever the host happens to run.
    const QString folder = QDir::fromNativeSeparators(jsResourceDir);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        LUMO_LOG(kTag, 1) << "register failed, not a full path: " << jsResourceDir;
        return false;
    }
    const QString assets = QDir(folder).filePath(QStringLiteral("assetpkg.rcc"));
    const QString scripts = QDir(folder).filePath(QStringLiteral("jspkg.rcc"));
    if (!QResource::registerResource(assets, QString())) {
        LUMO_LOG(kTag, 1) << "register failed: " << assets;
        return false;
    }
    if (!QResource::registerResource(scripts, QString())) {
        LUMO_LOG(kTag, 1) << "register failed: " << scripts;
        // The asset package is taken back so that a failed call leaves neither package registered.
        QResource::unregisterResource(assets, QString());
        return false;
    }
    m_jsResourceDir = jsResourceDir;

    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    const QDir web(QStringLiteral(":/web/"));
    // A package can list one folder twice (as "b" and "./b"): each is mapped once.
    QStringList names = web.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.removeDuplicates();
    for (const QString& name : names) {
        if (!lumo::isHostName(name)) {
            LUMO_LOG(kTag, 1) << "skip, not a host name: " << name;
            continue;
        }
        const QString local = QStringLiteral(":/web/%1/").arg(name);
        for (const QString& url : {QStringLiteral("https://gamemode.%1/").arg(name),
                                   QStringLiteral("https://%1/").arg(name)}) {
            core->mapLocalResource(local, url);
            LUMO_LOG(kTag, 1) << "map, local=" << local << ", url=" << url;
        }
    }
    LUMO_LOG(kTag, 1) << "register success, jsResourceDir=" << jsResourceDir;
    return true;
}
