// LumoHostService::registerJsResource over any folder text and any page-folder names.
// Input: lines (UTF-8): the first is a folder tried on a fresh service; each further line
// names a page folder, which goes into the asset package (or, behind a leading '+', the
// script package) of a folder made for the input.
// Promises: only an absolute folder holding both packages registers; a registered
// folder's page folders map exactly to "https://<name>/" and "https://gamemode.<name>/",
// and only names that stay the host of their origin do: never an IP address in any
// form inet_aton or Qt reads, never a name whose origin has another host; plain
// lower-case names always map; the same folder again maps nothing more, another fails.
#include <arpa/inet.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QResource>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/support/fuzzing.h"
#include "fuzz/support/package.h"
#include "kzbase/testing.h"
#include "lumocefcore/testing.h"
#include "roomweb/app/lumohostservice.h"

namespace lt = lumocefcore::testing;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
               "cannot write " << path.toStdString());
}

// Independent of the service's own check: what an origin built from the name names.
bool staysItsOwnHost(const QString& name) {
    const QByteArray latin = name.toLatin1();
    in_addr address;
    if (name.contains(QChar(0)) || inet_aton(latin.constData(), &address))
        return false;
    if (!QHostAddress(name).isNull())
        return false;
    const QUrl origin(QStringLiteral("https://%1/").arg(name));
    return origin.isValid() && origin.host() == name.toLower() &&
           origin.toString() == QStringLiteral("https://%1/").arg(name.toLower());
}

bool plainName(const QString& name) {
    return !name.isEmpty() && name.size() <= 63 &&
           std::all_of(name.begin(), name.end(), [](QChar c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const std::vector<std::string> lines = fuzz::lines(data, size);
    const QString tried = QString::fromUtf8(lines[0].data(), int(lines[0].size()));
    QStringList assets;
    QStringList scripts;
    for (size_t i = 1; i < lines.size() && i <= 64; ++i) {
        const QString name = QString::fromUtf8(lines[i].data(), int(lines[i].size()));
        if (name.startsWith('+'))
            scripts << name.mid(1);
        else
            assets << name;
    }

    // Any folder on a fresh service.
    {
        LumoHostService service;
        const QString folder = QDir::fromNativeSeparators(tried);
        const bool registered = service.registerJsResource(tried);
        FUZZ_CHECK(!registered ||
                       (QDir::isAbsolutePath(folder) && QFile::exists(folder + "/assetpkg.rcc") &&
                        QFile::exists(folder + "/jspkg.rcc")),
                   "registered " << fuzz::printable(lines[0]));
        FUZZ_CHECK(registered == !service.registeredDir().isEmpty(), "kept a failed folder");
        if (registered) {
            QResource::unregisterResource(QDir(folder).filePath("assetpkg.rcc"));
            QResource::unregisterResource(QDir(folder).filePath("jspkg.rcc"));
        }
        lt::reset();
    }

    static QTemporaryDir* root = new QTemporaryDir;
    static unsigned serial = 0;
    const QString folder = root->path() + QStringLiteral("/%1").arg(++serial);
    QDir().mkpath(folder);
    const QString assetFile = folder + "/assetpkg.rcc";
    const QString scriptFile = folder + "/jspkg.rcc";
    write(assetFile, fuzz::package(assets));
    write(scriptFile, fuzz::package(scripts));

    {
        LumoHostService service;
        FUZZ_CHECK(service.registerJsResource(folder), "a folder with both packages failed");
        const auto mapped = lt::mappedResources();
        const QSet<QString> names = QSet<QString>(assets.begin(), assets.end()) +
                                    QSet<QString>(scripts.begin(), scripts.end());
        QSet<QString> mappedNames;
        for (const auto& [local, url] : mapped) {
            const QString name = local.mid(6, local.size() - 7);
            FUZZ_CHECK(local == ":/web/" + name + "/" && names.contains(name),
                       "mapped a folder of no name: " << local.toStdString());
            FUZZ_CHECK(url == "https://" + name + "/" || url == "https://gamemode." + name + "/",
                       "mapped to " << url.toStdString());
            FUZZ_CHECK(staysItsOwnHost(name), "the origin of "
                                                  << fuzz::printable(name.toStdString())
                                                  << " names another host");
            mappedNames << name;
        }
        QString list;
        for (const auto& [local, url] : mapped)
            list += local + " -> " + url + "; ";
        FUZZ_CHECK(mapped.size() == 2 * mappedNames.size(),
                   "a folder mapped other than twice: " << fuzz::printable(list.toStdString()));
        for (const QString& name : names) {
            if (plainName(name))
                FUZZ_CHECK(mappedNames.contains(name),
                           "a plain name not mapped: " << name.toStdString());
        }

        FUZZ_CHECK(service.registerJsResource(folder), "the same folder again failed");
        FUZZ_CHECK(lt::mappedResources().size() == mapped.size(), "mapped again");
        FUZZ_CHECK(!service.registerJsResource(folder + "/other"), "another folder registered");
        FUZZ_CHECK(service.registeredDir() == folder, "the folder kept changed");
    }

    QResource::unregisterResource(assetFile);
    QResource::unregisterResource(scriptFile);
    QDir(folder).removeRecursively();
    lt::reset();
    kzbase::testing::clearLog();
    return 0;
}
