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
#include "kzbase/testing.h"
#include "lumocefcore/testing.h"
#include "roomweb/lumohostservice.h"

namespace lt = lumocefcore::testing;

namespace {

// A binary resource package (the format of Qt's rcc, version 1): ":/web/<name>/index.html"
// for each name.
class Package {
public:
    explicit Package(const QStringList& names) {
        const quint32 n = quint32(names.size());
        // Nodes: the root, "web", the page folders (ordered by name hash, which lookups
        // need), then one file in each.
        QStringList pages = names;
        std::stable_sort(pages.begin(), pages.end(), [](const QString& a, const QString& b) {
            return qt_hash(a) < qt_hash(b);
        });
        addDirectory(QString(), 1, 1);
        addDirectory(QStringLiteral("web"), n, 2);
        for (quint32 i = 0; i < n; ++i)
            addDirectory(pages[int(i)], 1, 2 + n + i);
        for (quint32 i = 0; i < n; ++i)
            addFile(QStringLiteral("index.html"), QByteArrayLiteral("<html></html>"));
    }

    QByteArray bytes() const {
        QByteArray out("qres");
        const quint32 header = 20;
        const quint32 tree = header;
        const quint32 data = tree + quint32(m_tree.size());
        const quint32 names = data + quint32(m_data.size());
        for (quint32 v : {1u, tree, data, names})
            put32(out, v);
        return out + m_tree + m_data + m_names;
    }

private:
    static void put16(QByteArray& out, quint16 v) {
        out.append(char(v >> 8)).append(char(v & 0xFF));
    }
    static void put32(QByteArray& out, quint32 v) {
        put16(out, quint16(v >> 16));
        put16(out, quint16(v & 0xFFFF));
    }
    quint32 addName(const QString& name) {
        const quint32 at = quint32(m_names.size());
        put16(m_names, quint16(name.size()));
        put32(m_names, qt_hash(name));
        for (QChar c : name)
            put16(m_names, c.unicode());
        return at;
    }
    void addDirectory(const QString& name, quint32 children, quint32 firstChild) {
        put32(m_tree, addName(name));
        put16(m_tree, 0x02);
        put32(m_tree, children);
        put32(m_tree, firstChild);
    }
    void addFile(const QString& name, const QByteArray& content) {
        put32(m_tree, addName(name));
        put16(m_tree, 0);
        put16(m_tree, 0);  // any country
        put16(m_tree, 1);  // C language
        put32(m_tree, quint32(m_data.size()));
        put32(m_data, quint32(content.size()));
        m_data += content;
    }

    QByteArray m_tree;
    QByteArray m_data;
    QByteArray m_names;
};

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
    write(assetFile, Package(assets).bytes());
    write(scriptFile, Package(scripts).bytes());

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
