// The root object's requests that reach local files: folders mapped onto web origins
// and the client's feedback program. Both are open to every page, so each takes only
// what it is meant for: folders of the JavaScript package, the web component or the
// client's cache onto http(s) origins other than the app's own, and log files.
#include <windows.h>

#include <QDir>
#include <QUrl>

#include "client/commonservice.h"
#include "client/testconfig.h"
#include "kzutility/appdatapath.h"
#include "lumocefcore/coreapp.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/realpath.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/comroot.h"
#include "roomweb/host/comservice.h"
#include "roomweb/pages/lumoroot.h"

static const char* const kTag = "LumoRoot";

namespace {

// The longest command line the feedback program is started with, in UTF-16 units.
constexpr int kFeedbackLineMax = 3047;

// The registered JavaScript package's page folders.
const char kPackagePages[] = ":/web";

// `path` with '/' separators and without "." segments or a trailing separator; empty
// when it is relative or has a ".." segment, so that it cannot climb out of a folder, or
// a zero, which ends the path where the wrapper reads it (a C string) and could leave a
// ".." segment there.
QString cleanFolder(const QString& path) {
    const QString slashed = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (slashed.contains(QChar(0)) ||
        slashed.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QString();
    const bool absolute = slashed.startsWith(QLatin1Char('/')) ||
                          slashed.startsWith(QLatin1String(":/")) ||
                          (slashed.size() > 2 && slashed.at(1) == QLatin1Char(':') &&
                           slashed.at(2) == QLatin1Char('/'));
    if (!absolute)
        return QString();
    QString clean = QDir::cleanPath(slashed);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

bool isInside(const QString& path, const QStringList& folders) {
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/'))))
            return true;
    }
    return false;
}

// Qt's embedded resources are no files: they are compared as text. Folders on disk are
// compared where they really are, so that a link inside an allowed folder that leads
// out of it (or nowhere) counts as outside.
bool isResource(const QString& path) {
    return path.startsWith(QLatin1String(":/"));
}

bool isFolderIn(const QString& path, const QStringList& folders) {
    QStringList sameKind;
    for (const QString& folder : folders) {
        if (isResource(folder) == isResource(path))
            sameKind << folder;
    }
    return isResource(path) ? isInside(path, sameKind)
                            : !lumo::folderInFolders(path, sameKind).isEmpty();
}

// The origin of an http(s) address ("https://host:port"); empty for anything else.
QString webOrigin(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme();
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    return QStringLiteral("%1://%2:%3")
        .arg(scheme, u.host())
        .arg(u.port(scheme == QLatin1String("http") ? 80 : 443));
}

// A file name alone, without any folder.
bool isPlainFileName(const QString& name) {
    for (QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')}) {
        if (name.contains(c))
            return false;
    }
    return name != QLatin1String(".") && name != QLatin1String("..");
}

// The folder of the module holding this code, found from an address inside it.
QString thisModuleFolder() {
    static const char anchor = 0;
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&anchor), &module) ||
        !module)
        return QString();
    return QString::fromStdWString(lumoutils::GetModuleDir(module));
}

bool isTestHttps() {
    auto config = getServiceInterface<ILumoTestConfig>(com_service::getComRoot(),
                                                       lumo::service::kCommonService);
    return config && config->value("TestHttps") == QLatin1String("1");
}

}  // namespace

QStringList LumoRoot::_mappableFolders() const {
    QStringList folders{QString::fromLatin1(kPackagePages)};
    if (lumo::AppContext* app = lumo::AppContext::current())
        folders << cleanFolder(app->infoText());
    comptr<IKZComponentMiscInfo> info;
    if (queryInterface(com_service::getComRoot(), info)) {
        folders << cleanFolder(QString::fromStdWString(info->componentPath()))
                << cleanFolder(QString::fromStdWString(info->componentDir()));
    }
    folders << cleanFolder(QString::fromStdWString(AppDataPath::GetCachePath()));
    return folders;
}

bool LumoRoot::_isPageUrl(const char* what, const QString& url) const {
    const QString origin = webOrigin(url);
    if (origin.isEmpty()) {
        LUMO_LOG(kTag, 1) << what << " refused, not an http(s) address: " << url;
        return false;
    }
    lumo::AppContext* app = lumo::AppContext::current();
    for (const QString& folder : app ? app->mappedResourceDirs() : QStringList()) {
        for (const char* scheme : {"https", "http"}) {
            if (origin ==
                webOrigin(QStringLiteral("%1://%2/").arg(QLatin1String(scheme), folder))) {
                LUMO_LOG(kTag, 1) << what << " refused, the app's own origin: " << url;
                return false;
            }
        }
    }
    return true;
}

void LumoRoot::mapOwnResource(const QString& local, const QString& url) {
    LumoCefCoreApp::getInstance()->mapLocalResource(local, url);
}

// The wrapper takes the URL first here, the reverse of the map call.
void LumoRoot::unmapOwnResource(const QString& local, const QString& url) {
    LumoCefCoreApp::getInstance()->unmapLocalResource(url, local);
}

void LumoRoot::mapLocalResource(QString localResource, QString urlResource) {
    const QString folder = cleanFolder(localResource);
    if (folder.isEmpty() || !isFolderIn(folder, _mappableFolders())) {
        LUMO_LOG(kTag, 1) << "mapLocalResource refused, not a folder that pages may map: "
                          << localResource;
        return;
    }
    if (_isPageUrl("mapLocalResource", urlResource))
        mapOwnResource(localResource, urlResource);
}

void LumoRoot::unmapLocalResource(QString localResource, QString urlResource) {
    if (_isPageUrl("unmapLocalResource", urlResource))
        unmapOwnResource(localResource, urlResource);
}

// The names go into a quoted argument of a command line: a quote or a line break would
// end it early, a zero would end the whole line there, and a long line would lose its
// end. The program splits the argument at ",", so every part of a name is a file it
// takes: a page may send only log files.
void LumoRoot::feedBack(QStringList fileNames, QString content) {
    const QString logFolder = cleanFolder(QString::fromStdWString(AppDataPath::GetLogPath()));
    for (const QString& name : fileNames) {
        if (name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('\n')) ||
            name.contains(QLatin1Char('\r'))) {
            LUMO_LOG(kTag, 1) << "feedBack refused, a quote or line break in: " << name;
            return;
        }
        if (name.contains(QChar(0))) {
            LUMO_LOG(kTag, 1) << "feedBack refused, a zero in: " << name;
            return;
        }
        // The program takes a plain name as a file of the log folder: it must really lie
        // there as well, for the name may be a link that leads anywhere.
        for (const QString& file : name.split(QLatin1Char(','))) {
            const QString path =
                cleanFolder(isPlainFileName(file) ? logFolder + QLatin1Char('/') + file : file);
            if (path.isEmpty() || !isFolderIn(path, {logFolder})) {
                LUMO_LOG(kTag, 1) << "feedBack refused, not a log file: " << name;
                return;
            }
        }
    }

    const int testHttps = isTestHttps() ? 1 : 0;
    const QString folder = thisModuleFolder();
    if (folder.isEmpty())
        return;
    const std::wstring program =
        lumo::joinPath({folder, QStringLiteral("feedback.exe")}).toStdWString();
    if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() == ERROR_FILE_NOT_FOUND)
        return;

    // Backslashes before the closing quote are doubled, as Windows quoting asks: else they
    // would escape it and run the names into the arguments after them.
    QString names = fileNames.join(QLatin1Char(','));
    int backslashes = 0;
    while (backslashes < names.size() &&
           names.at(names.size() - 1 - backslashes) == QLatin1Char('\\'))
        ++backslashes;
    names += QString(backslashes, QLatin1Char('\\'));

    const std::string bytes = lumo::toClientText(content);
    // Joined, not filled in with arg(): a "%1" in a page's name would take a later value.
    const QString line =
        QLatin1String("  \"") + names + QLatin1String("\" \"") +
        QString::fromStdString(lumoutils::base64Encode(bytes.data(), bytes.size())) +
        QLatin1String("\" \"TestHttps=") + QString::number(testHttps) + QLatin1String("\" ");
    if (line.size() > kFeedbackLineMax) {
        LUMO_LOG(kTag, 1) << "feedBack refused, the command line has " << line.size()
                          << " characters";
        return;
    }

    std::wstring commandLine = line.toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &process)) {
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
}
