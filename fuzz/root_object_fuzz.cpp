// The root object "Lumo" and its ticket and transport services over what pages and the
// client hand them: local resources mapped and unmapped, the feedback program's file
// names and content, page log lines, add-on data of ticket actions, the entertainment
// hall's address, Base64 sends, and the numbers of service-type subscriptions. The root
// is that of a channel entry whose app maps the page folders "alpha" and "beta.example".
// Input: lines (UTF-8). The first names the request ("map", "unmap", "feedback", "log",
// "ticket", "enthall", "send", "sub"; any other picks one by its first byte); the others
// are its arguments:
//   map/unmap: folder, address             feedback: content, then names split at \x1e
//   log: level, tag, then the text          ticket/enthall: the text (the rest)
//   send: Base64 text, option, sid, sub-sid sub: top 32 bits, low 64 bits, then types
// A folder or name that begins with a drive ("C:\", "D:/") lies below a folder of the
// target's own, where the cache ("C:\Users\u\AppData\lumo\cache"), the log folder
// ("...\log") and the web component ("D:\lumo\131330") are real folders, each with
// links that lead inside, outside and nowhere (tests/support/linkedfolder.h).
// Promises: a folder maps only when the wrapper, reading it as a wide C string with
// either separator, reads inside the JavaScript package, the web component's folder or
// the client's cache (every link followed, as the kernel walks the path), and only onto
// an http(s) address whose host is not one the app maps itself; pages never unmap the
// app's mappings; a mapped pair unmaps again; the feedback program starts only with log
// files (the log folder and what it holds, where its reads land, a plain name read in
// the log folder, after it splits its first argument at ","), its arguments read back as
// the names, the content's Base64 and the test flag, within 3047 characters; a page log
// line is one line with the page's tag and text; ticket actions emit exactly what their
// prefix says; the hall opens only http(s) addresses; Base64 sends send the decoded
// bytes; a subscription passes the low 64 bits read as a decimal number (else 0) and the
// types as an ordered set.
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QResource>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/testing.h"
#include "fuzz/support/fuzzing.h"
#include "fuzz/support/landing.h"
#include "fuzz/support/package.h"
#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "kzbase/testing.h"
#include "kzutility/testing.h"
#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/pages/lumoroot.h"
#include "roomweb/pages/lumoticket.h"
#include "roomweb/pages/lumotransservice.h"
#include "tests/support/linkedfolder.h"
#include "win32/testing.h"

namespace ct = client::testing;
namespace lt = lumocefcore::testing;

namespace {

const QStringList kOwnNames{QStringLiteral("alpha"), QStringLiteral("beta.example")};
constexpr int kLongestLine = 3047;

// ---- The world: a client, an app in a channel entry, its root ----

struct World {
    ct::Client client;
    ct::EntryServices entry;
    ct::PageServices services;
    comptr<ct::ConfigCenter> configCenter;
    std::unique_ptr<ct::EntrySharedMemories> memories;
    QTemporaryDir dir;
    std::unique_ptr<GexFrameWindow> frame;
    QByteArray package;
    LumoRoot* root = nullptr;
    LumoTicket* ticket = nullptr;
    QSharedPointer<LumoTransService> transport;
    QList<QPair<QString, QString>> ownMappings;
    QStringList allowedFolders;
    QString moduleFolder;
    // Paths that begin with a drive ("C:\", "D:/") name folders below this one, where
    // the cache, the log folder and the component are, each with links that lead inside,
    // outside and nowhere.
    QString drives = dir.path() + "/drives";
    QString cacheFolder = drives + "/C:/Users/u/AppData/lumo/cache";
    QString logFolder = drives + "/C:/Users/u/AppData/lumo/log";
    QString componentFolder = drives + "/D:/lumo/131330";
    LinkedFolder linkedFolders[3] = {{cacheFolder, drives + "/C:/Users/u/elsewhere"},
                                     {logFolder, drives + "/C:/Users/u/outside"},
                                     {componentFolder, drives + "/D:/elsewhere"}};

    // What the services said during one request.
    QStringList emitted;
    std::vector<QByteArray> received;

    World() {
        client = ct::ClientBuilder()
                     .channel(88001)
                     .subChannel(88002, 7)
                     .users({{50001, L"Morning Lark"}, {50002, L"Evening Owl"}})
                     .me(50001)
                     .component(componentFolder.toStdWString() + L"/")
                     .install();
        entry = ct::installEntryServices();
        services = ct::installPageServices();
        configCenter = ct::make<ct::ConfigCenter>();
        ct::setServiceInterface<ILumoConfigCenter>("com.lumo.commonservice", configCenter);
        memories = std::make_unique<ct::EntrySharedMemories>(GetCurrentProcessId());
        kzutility::testing::setCachePath(cacheFolder.toStdWString());
        kzutility::testing::setLogPath(logFolder.toStdWString());
        for (const LinkedFolder& folder : linkedFolders) {
            if (!folder.build())
                fuzz::fail("folders", __FILE__, __LINE__, "the folders with links cannot be made");
        }
        win32::testing::setFakeProcesses(true);

        // The library's file sits in a folder of its own, with the feedback program.
        static int anchor;
        const HMODULE module = win32::testing::moduleOf(&anchor);
        RoomwebApp::setModuleHandle(module);
        moduleFolder = dir.path() + "/component/131330";
        QDir().mkpath(moduleFolder);
        win32::testing::overrideModuleFileName(module,
                                               (moduleFolder + "/libroomweb.so").toStdString());
        QFile program(moduleFolder + "/feedback.exe");
        if (!program.open(QIODevice::WriteOnly))
            fuzz::fail("feedback.exe", __FILE__, __LINE__, "cannot be made");

        LumoCefBrowserCreator::setModuleHandle(nullptr);
        frame = std::make_unique<GexFrameWindow>();
        gexfw::testing::addChannelWidgets(frame.get());
        gexfw::testing::setFrameGeometry(frame.get(), QRect(QPoint(10, 20), QPoint(809, 619)));
        entry.channelWindow->frame = frame.get();
        package = fuzz::package(kOwnNames);
        QResource::registerResource(reinterpret_cast<const uchar*>(package.constData()));
        win32::testing::setCommandLine(L"lumo.exe -pdid 5001");

        RoomwebApp* app = RoomwebApp::instance();
        if (!app->init(false) || !app->root() || app->mappedResourceDirs().size() != 2)
            fuzz::fail("entry", __FILE__, __LINE__, "no entry with the two page folders");
        root = app->root();
        ticket = root->findChild<LumoTicket*>(QStringLiteral("Ticket"));
        if (!ticket)
            fuzz::fail("init", __FILE__, __LINE__, "the root has no ticket object");
        ownMappings = lt::mappedResources();
        allowedFolders = QStringList{QStringLiteral(":/web"), cacheFolder};
        for (const std::wstring& folder : {client.component->path, client.component->dir})
            allowedFolders << QString::fromStdWString(folder);
        allowedFolders << app->infoText();
        for (QString& folder : allowedFolders)
            folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
        allowedFolders.removeAll(QString());

        QObject::connect(ticket, &LumoTicket::ticketArrived_signal,
                         [this] { emitted << QStringLiteral("ticketArrived"); });
        QObject::connect(ticket, &LumoTicket::gamepkDataArrived_signal,
                         [this](const QString& d) { emitted << "gamepk:" + d; });
        QObject::connect(ticket, &LumoTicket::vipDataArrived_signal,
                         [this](const QString& d) { emitted << "vip:" + d; });
        QObject::connect(ticket, &LumoTicket::peiwanDataArrived_signal,
                         [this](const QString& d) { emitted << "peiwan:" + d; });
        QObject::connect(
            ticket, &LumoTicket::peiwanDataArrived_signal2,
            [this](const QString& k, const QString& d) { emitted << "peiwan2:" + k + "|" + d; });

        services.commonConnection->echo = true;
        transport = root->createTransService();
        if (!transport || transport->getConnection() == 0)
            fuzz::fail("transport", __FILE__, __LINE__, "no transport service");
        QObject::connect(transport.data(), &LumoTransService::dataArrived,
                         [this](quint32, const QByteArray& d) { received.push_back(d); });
    }

    // Every request starts from the app's own mappings and nothing recorded.
    void restore() {
        lt::reset();
        for (const auto& [local, url] : ownMappings)
            LumoCefCoreApp::getInstance()->mapLocalResource(local, url);
        for (const auto& p : win32::testing::startedProcesses())
            win32::testing::endFakeProcess(p.processId, 0);
        win32::testing::clearStartedProcesses();
        services.simulator->calls.clear();
        services.dataProvider->calls.clear();
        services.commonConnection->calls.clear();
        kzbase::testing::clearLog();
        emitted.clear();
        received.clear();
    }
};

World& world() {
    fuzz::ensureWidgetsApplication();
    static World* w = new World;
    return *w;
}

std::string show(const QString& text) {
    return fuzz::printable(text.toStdString());
}

// ---- Paths and addresses as the wrapper and the feedback program read them ----

// The text up to its first zero: what a wide C string carries.
QString cString(const QString& text) {
    const int zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

// A path of Qt's resources (":/...", '/' between the parts) as Qt resolves it, "." and
// ".." taken away; empty when it climbs above its root.
QString resolvedResource(const QString& path) {
    const QString root = QStringLiteral(":");
    QStringList parts;
    for (const QString& part : path.mid(root.size()).split('/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (parts.isEmpty())
                return QString();
            parts.removeLast();
            continue;
        }
        parts << part;
    }
    return root + '/' + parts.join('/');
}

// Where the wrapper's and the feedback program's reads below a path land: a resource
// where Qt finds it, a file where the kernel's walk of the path (either separator) ends.
QString landing(const QString& path) {
    QString p = cString(path);
    p.replace('\\', '/');
    return p.startsWith(QLatin1String(":/")) ? resolvedResource(p) : fuzz::landing(p);
}

bool inside(const QString& path, const QString& folder) {
    return fuzz::isAtOrBelow(landing(path), landing(folder));
}

// A path that begins with a drive, as a folder below the world's drives.
QString onDrives(const World& w, const QString& path) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[/\\\\]"));
    return drive.match(path).hasMatch() ? w.drives + '/' + path : path;
}

// The host and port an address reaches, read as leniently as a browser would.
bool isOwnOrigin(const QString& address) {
    const QUrl url(cString(address), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const int port = url.port(scheme == QLatin1String("http") ? 80 : 443);
    return kOwnNames.contains(url.host().toLower()) &&
           port == (scheme == QLatin1String("http") ? 80 : 443);
}

// A folder of a plain form inside an allowed one, onto a plain address: always mapped,
// unless it passes one of the links.
bool isPlainMapping(const World& w, const QString& local, const QString& address) {
    static const QRegularExpression plainLocal(QStringLiteral("^(/[a-z0-9]+)*/?\\z"));
    static const QRegularExpression plainAddress(
        QStringLiteral("^https?://[a-z][a-z0-9]*\\.test(:[0-9]{1,4})?/[a-z0-9/]*\\z"));
    for (const QString& folder : w.allowedFolders) {
        const QString below = local.mid(folder.size());
        if (local.startsWith(folder) && plainLocal.match(below).hasMatch())
            return plainAddress.match(address).hasMatch() &&
                   !LinkedFolder::linkNames().contains(below.section('/', 1, 1));
    }
    return false;
}

void checkMapping(World& w, const QString& local, const QString& address) {
    const int calls = lt::coreCalls().size();
    w.root->mapLocalResource(local, address);
    QList<QPair<QString, QString>> now = lt::mappedResources();
    const bool mapped = now.size() > w.ownMappings.size();
    FUZZ_CHECK(now.size() <= w.ownMappings.size() + 1, "more than one mapping made");
    if (mapped) {
        FUZZ_CHECK(now.last() == qMakePair(local, address), "another mapping made");
        FUZZ_CHECK(
            std::any_of(w.allowedFolders.begin(), w.allowedFolders.end(),
                        [&local](const QString& f) { return inside(local, f); }),
            "mapped a folder the wrapper reads at " << show(landing(local)) << ": " << show(local));
        FUZZ_CHECK(!isOwnOrigin(address), "mapped onto the app's own origin: " << show(address));
    } else {
        FUZZ_CHECK(!isPlainMapping(w, local, address),
                   "a plain folder was not mapped: " << show(local) << " " << show(address));
        FUZZ_CHECK(lt::coreCalls().size() == calls, "a refused mapping reached the wrapper");
    }

    // The page takes back what it mapped; the app's own mappings stay.
    w.root->unmapLocalResource(local, address);
    now = lt::mappedResources();
    FUZZ_CHECK(now == w.ownMappings, (mapped ? "a mapping not taken back" : "a mapping lost"));
}

void checkUnmapping(World& w, const QString& local, const QString& address) {
    const int calls = lt::coreCalls().size();
    w.root->unmapLocalResource(local, address);
    FUZZ_CHECK(lt::mappedResources() == w.ownMappings, "the app's own mappings changed");
    if (lt::coreCalls().size() > calls)
        FUZZ_CHECK(!isOwnOrigin(address),
                   "unmapping of the own origin " << show(address) << " reached the wrapper");
}

// ---- The feedback program ----

// The program's arguments as the C runtime splits its line. The line begins with a blank,
// so its program name is empty; a name put in front stands for it here, since the
// stand-in's splitter skips leading blanks.
QStringList arguments(const QString& line) {
    QStringList args;
    for (const std::string& arg : win32::testing::splitCommandLine("program" + line.toStdString()))
        args << QString::fromStdString(arg);
    if (!args.isEmpty())
        args[0].clear();
    return args;
}

// A name alone, which the program reads in the log folder.
bool isPlainName(const QString& name) {
    static const QRegularExpression separators(QStringLiteral("[/\\\\:]"));
    return !name.contains(separators) && name != QLatin1String(".") && name != QLatin1String("..");
}

// What the program may be handed: the log folder and what is in it, where the program's
// reads land; a name alone is read in the log folder.
bool isLogFile(const World& w, const QString& name) {
    return inside(isPlainName(name) ? w.logFolder + '/' + name : name, w.logFolder);
}

void checkFeedback(World& w, const QStringList& names, const QString& content) {
    w.root->feedBack(names, content);
    const auto started = win32::testing::startedProcesses();
    FUZZ_CHECK(started.size() <= 1, started.size() << " programs started");
    const QString joined = names.join(',');
    if (started.empty()) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,40}\\z"));
        const bool plainNames =
            names.size() <= 8 && std::all_of(names.begin(), names.end(), [&w](const QString& n) {
                return plain.match(n).hasMatch() && isLogFile(w, n);
            });
        FUZZ_CHECK(!plainNames || content.size() > 100, "plain names refused: " << show(joined));
        return;
    }
    FUZZ_CHECK(QDir::fromNativeSeparators(QString::fromStdString(started[0].application)) ==
                   w.moduleFolder + "/feedback.exe",
               "started " << started[0].application);
    const QString line = QString::fromStdString(started[0].commandLine);
    FUZZ_CHECK(
        line.size() <= kLongestLine && line.startsWith(QLatin1String("  ")) && line.endsWith(' '),
        "a line of " << line.size() << " characters: " << show(line));
    const QStringList args = arguments(line);
    const std::string bytes = lumo::toClientText(content);
    const QString encoded =
        QString::fromStdString(lumoutils::base64Encode(bytes.data(), bytes.size()));
    FUZZ_CHECK(args.size() == 4 && args[0].isEmpty() && args[1] == joined && args[2] == encoded &&
                   args[3] == QLatin1String("TestHttps=0"),
               "the program reads other arguments: " << show(line));
    FUZZ_CHECK(!line.contains(QChar(0)), "a zero in the command line");
    for (const QString& file : args[1].split(','))
        FUZZ_CHECK(isLogFile(w, file), "the program is handed " << show(file));
}

// ---- Log lines ----

void checkLog(World& w, int level, const QString& tag, const QString& text) {
    w.root->log(level, tag, text);
    const auto lines = kzbase::testing::logLines();
    FUZZ_CHECK(lines.size() == 1, lines.size() << " lines for one");
    const std::string expectedTag = lumo::toClientText(tag);
    FUZZ_CHECK(lines[0].logName.empty() && lines[0].level == uint16_t(level) &&
                   lines[0].tag == expectedTag.substr(0, expectedTag.find('\0')) &&
                   lines[0].function == "LumoRoot::log",
               "the line's tag, level or function: " << fuzz::printable(lines[0].tag));
    const QString shown = cString(text);
    FUZZ_CHECK(lines[0].text == std::u16string(reinterpret_cast<const char16_t*>(shown.utf16()),
                                               size_t(shown.size())),
               "the line's text differs");
}

// ---- Tickets ----

// The signal's text an action gives, by the first prefix it starts with; empty for none.
QString expectedAction(const QString& data) {
    const struct {
        const char* prefix;
        const char* kind;
    } single[] = {{"gamepk_quarn2", "gamepk"}, {"vip_quarn2", "vip"}, {"peiwan_quarn2", "peiwan"}};
    for (const auto& s : single) {
        const QString prefix = QLatin1String(s.prefix);
        if (data.startsWith(prefix))
            return QLatin1String(s.kind) + ':' + data.mid(prefix.size());
    }
    if (!data.startsWith(QLatin1String("2_peiwan_quarn2")))
        return QString();
    // The widget key lies between the first two bars, the payload behind the second.
    const QStringList parts = data.split('|');
    if (parts.size() < 3)
        return QString();
    return "peiwan2:" + parts[1] + '|' + parts.mid(2).join('|');
}

void checkTicketAction(World& w, const QString& data) {
    w.services.ticket->fireAction(1, 2, data);
    const QString expected = expectedAction(data);
    FUZZ_CHECK(w.emitted == (expected.isNull() ? QStringList() : QStringList{expected}),
               "the action " << show(data) << " emitted " << show(w.emitted.join(" / ")));
}

void checkEnthall(World& w, const QString& address) {
    w.ticket->openEnthall(address);
    const QStringList calls = w.services.simulator->calls.calls();
    const QString route = QStringLiteral("lumo://[enthall]/entertainment/openenthallurl/");
    if (calls.isEmpty()) {
        static const QRegularExpression plain(
            QStringLiteral("^https?://[a-z]+\\.test/[a-z0-9/]*\\z"));
        FUZZ_CHECK(!plain.match(address).hasMatch(), "a plain address refused: " << show(address));
        return;
    }
    FUZZ_CHECK(
        calls == QStringList({"addRouted(enthall)", "handle(enthall," + route + address + ")"}),
        "the simulator was told " << show(calls.join(" / ")));
    const QUrl url(address, QUrl::StrictMode);
    FUZZ_CHECK(
        url.isValid() && !url.host().isEmpty() &&
            (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
            !address.contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f]"))),
        "opened " << show(address));
}

// ---- Transport ----

// Standard Base64 up to the first character outside the alphabet ("=" included); a last
// group of two or three characters gives one or two bytes.
QByteArray base64Decoded(const QString& text) {
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QByteArray out;
    QVector<int> group;
    for (QChar c : text) {
        const int v = alphabet.indexOf(c);
        if (v < 0)
            break;
        group << v;
        if (group.size() == 4) {
            out += char(group[0] << 2 | group[1] >> 4);
            out += char((group[1] & 15) << 4 | group[2] >> 2);
            out += char((group[2] & 3) << 6 | group[3]);
            group.clear();
        }
    }
    if (group.size() >= 2)
        out += char(group[0] << 2 | group[1] >> 4);
    if (group.size() == 3)
        out += char((group[1] & 15) << 4 | group[2] >> 2);
    return out;
}

void checkSends(World& w, const QString& text, quint32 option, uint sid, uint subSid) {
    const QByteArray expected = base64Decoded(text);
    LumoTransService* t = w.transport.data();
    t->sendConnectionDataBase64(text);
    t->sendConnectionDataWithOptionBase64(text, option);
    t->sendWithTraceIdBase64(text, option, QStringLiteral("1_2_3_4"));
    FUZZ_CHECK(w.received.size() == 3, w.received.size() << " sends echoed");
    for (const QByteArray& got : w.received)
        FUZZ_CHECK(got == expected, "sent " << got.size() << " bytes, not " << expected.size());

    t->send2Base64(sid, subSid, text);
    t->send2WithTraceIdBase64(sid, subSid, text, QString());
    const QString send2 = QStringLiteral("send2(%1,%2,%3)")
                              .arg(sid)
                              .arg(subSid)
                              .arg(QString::fromUtf8(expected.constData(), expected.size()));
    const QStringList calls = w.services.commonConnection->calls.calls();
    FUZZ_CHECK(calls.size() == 5 && calls[3] == send2 && calls[4] == send2,
               "the channel sends: " << show(calls.mid(3).join(" / ")));

    // What a page encodes arrives as it was.
    const QByteArray raw = text.toUtf8();
    w.received.clear();
    t->sendConnectionDataBase64(
        QString::fromStdString(lumoutils::base64Encode(raw.data(), size_t(raw.size()))));
    FUZZ_CHECK(w.received.size() == 1 && w.received[0] == raw, "encoded bytes came back otherwise");
}

// The decimal number a text holds, blanks and a plus sign around it allowed; -1 when the
// text holds something else for sure, -2 when it may be read either way.
qint64 expectedLow(const QString& text, quint64* value) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,19}\\z"));
    static const QRegularExpression other(QStringLiteral("[^0-9+ \\t\\n\\r\\v\\f]"));
    if (digits.match(text).hasMatch()) {
        *value = text.toULongLong();
        return 0;
    }
    return text.contains(other) || text.isEmpty() ? -1 : -2;
}

void checkSubscription(World& w, uint top, const QString& low, const QVariantList& types) {
    w.transport->subServiceType(top, low, types);
    w.transport->unsubServiceType(top, low, types);
    const QStringList calls = w.services.commonConnection->calls.calls();
    FUZZ_CHECK(calls.size() == 2, calls.size() << " calls");
    static const QRegularExpression form(
        QStringLiteral("^subscribe\\(([0-9]+),([0-9]+),\\{([0-9,]*)\\}\\)\\z"));
    const QRegularExpressionMatch m = form.match(calls[0]);
    FUZZ_CHECK(m.hasMatch() && calls[1] == "un" + calls[0], "calls " << show(calls.join(" / ")));
    FUZZ_CHECK(m.captured(1).toUInt() == top, "the top bits changed");
    quint64 value = 0;
    const qint64 kind = expectedLow(low, &value);
    const quint64 passed = m.captured(2).toULongLong();
    if (kind == 0)
        FUZZ_CHECK(passed == value, "low " << show(low) << " passed as " << passed);
    else if (kind == -1)
        FUZZ_CHECK(passed == 0, "low " << show(low) << " passed as " << passed);

    std::set<quint32> set;
    const QStringList items = m.captured(3).split(',', Qt::SkipEmptyParts);
    quint64 previous = 0;
    for (int i = 0; i < items.size(); ++i) {
        const quint64 v = items[i].toULongLong();
        FUZZ_CHECK(v <= 0xFFFFFFFFu && (i == 0 || v > previous), "not an ordered set");
        previous = v;
        set.insert(quint32(v));
    }
    FUZZ_CHECK(int(set.size()) <= types.size(), "more types than given");
    for (const QVariant& type : types) {
        // Whole numbers of 32 bits and texts of such numbers pass as they are.
        quint64 n = 0;
        bool plain = false;
        if (type.userType() == QMetaType::Double) {
            const double d = type.toDouble();
            plain = d >= 0 && d <= 4294967295.0 && d == double(quint64(d));
            n = plain ? quint64(d) : 0;
        } else if (type.userType() == QMetaType::QString) {
            static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}\\z"));
            plain = digits.match(type.toString()).hasMatch();
            n = plain ? type.toString().toULongLong() : 0;
        }
        if (plain)
            FUZZ_CHECK(set.count(quint32(n)), "the type " << n << " was not passed");
    }
}

// ---- Input ----

QString textOf(const std::vector<std::string>& lines, size_t i) {
    return i < lines.size() ? QString::fromUtf8(lines[i].data(), int(lines[i].size())) : QString();
}

QString restOf(const std::vector<std::string>& lines, size_t i) {
    std::string rest;
    for (size_t k = i; k < lines.size(); ++k)
        rest += (k > i ? "\n" : "") + lines[k];
    return QString::fromUtf8(rest.data(), int(rest.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    World& w = world();
    w.restore();
    const std::vector<std::string> lines = fuzz::lines(data, size);
    static const char* const kRequests[] = {"map",    "unmap",   "feedback", "log",
                                            "ticket", "enthall", "send",     "sub"};
    std::string request = lines[0];
    if (std::find(std::begin(kRequests), std::end(kRequests), request) == std::end(kRequests))
        request = kRequests[data[0] % 8];

    if (request == "map") {
        checkMapping(w, onDrives(w, textOf(lines, 1)), textOf(lines, 2));
    } else if (request == "unmap") {
        checkUnmapping(w, onDrives(w, textOf(lines, 1)), textOf(lines, 2));
    } else if (request == "feedback") {
        const QStringList names = restOf(lines, 2).split(QChar(0x1e), Qt::SkipEmptyParts);
        QStringList named;
        for (const QString& name : names.mid(0, 64))
            named << onDrives(w, name);
        checkFeedback(w, named, textOf(lines, 1));
    } else if (request == "log") {
        checkLog(w, textOf(lines, 1).toInt(), textOf(lines, 2), restOf(lines, 3));
    } else if (request == "ticket") {
        checkTicketAction(w, restOf(lines, 1));
    } else if (request == "enthall") {
        checkEnthall(w, restOf(lines, 1));
    } else if (request == "send") {
        checkSends(w, textOf(lines, 1), textOf(lines, 2).toUInt(), textOf(lines, 3).toUInt(),
                   textOf(lines, 4).toUInt());
    } else {
        QVariantList types;
        for (size_t i = 3; i < lines.size() && i < 64; ++i) {
            const QString t = textOf(lines, i);
            bool isNumber = false;
            const double d = t.toDouble(&isNumber);
            if (isNumber)
                types << d;
            else if (t == QLatin1String("true") || t == QLatin1String("false"))
                types << (t == QLatin1String("true"));
            else if (t == QLatin1String("null"))
                types << QVariant();
            else
                types << t;
        }
        checkSubscription(w, textOf(lines, 1).toUInt(), textOf(lines, 2), types);
    }
    return 0;
}
