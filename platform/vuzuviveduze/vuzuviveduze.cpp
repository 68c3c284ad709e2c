// The OSR host process. Loads the library named after "-extl" by its full path, enters
// it through "InitVuzuViveduzeOsr", and runs until its standard input says "quit" or
// ends; then stops CEF through "uninitCef".
//
// What the library publishes is printed as it happens ("create lumocefosr",
// "register lumocefosr LumoHostService", ...), followed by "ready" once it is set up.
// CEF announces the browsers made here, as it does, so that each gets its window object;
// the pages of those windows are played by this program: what reaches their inter-window
// message object is printed ("window 1073742825 hears from 1003: hello"), and two
// commands on standard input make the newest window speak: "send <window id> <text>" and
// "broadcast <text>".
#include <windows.h>

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "farobject/testing.h"
#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"

namespace {

// The library's entries that the host resolves by name.
using InitOsrFn = void (*)();
using UninitCefFn = void (*)();

template <typename Fn>
Fn resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The path after "-extl"; only a full path is taken, never a name to search for.
QString extlPath(const QStringList& args) {
    const int at = args.indexOf(QStringLiteral("-extl"));
    if (at < 0 || at + 1 >= args.size())
        return QString();
    const QString path = args.at(at + 1);
    return path.startsWith(QLatin1Char('/')) ? path : QString();
}

// The helper-module role: the command line shown, then a wait for the end or the parent's.
int waitAsHelper(QCoreApplication& app) {
    print(QStringLiteral("vuzuviveduze: ") + app.arguments().mid(1).join(QLatin1Char(' ')));
    const pid_t parent = getppid();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        if (getppid() != parent)
            app.quit();
    });
    watch.start(200);
    return QCoreApplication::exec();
}

}  // namespace

// The page of one window of this host: it prints what its window's "IPC" object hears.
class Page : public QObject {
    Q_OBJECT
public:
    Page(QObject* ipc, int windowId) : m_ipc(ipc), m_windowId(windowId) {
        connect(ipc, SIGNAL(ipcMessageArrived(int, QString)), this, SLOT(heard(int, QString)));
        connect(ipc, SIGNAL(ipcBroadcastMessageArrived(int, QString)), this,
                SLOT(heardBroadcast(int, QString)));
    }
    QObject* ipc() const { return m_ipc; }
    int windowId() const { return m_windowId; }

private slots:
    void heard(int fromId, const QString& message) {
        print(
            QStringLiteral("window %1 hears from %2: %3").arg(m_windowId).arg(fromId).arg(message));
    }
    void heardBroadcast(int fromId, const QString& message) {
        print(QStringLiteral("window %1 hears a broadcast from %2: %3")
                  .arg(m_windowId)
                  .arg(fromId)
                  .arg(message));
    }

private:
    QPointer<QObject> m_ipc;
    int m_windowId;
};

namespace {

QList<Page*> g_pages;

// A window object registered on the host's node: its page starts listening.
void watchNewWindow(const QString& event) {
    if (!event.startsWith(QStringLiteral("register lumocefosr CefWindow")))
        return;
    farobject::testing::NodeInfo node;
    if (!farobject::testing::findNode("lumocefosr", &node) || node.objects.isEmpty())
        return;
    QObject* ipc = node.objects.last()->property("IPC").value<QObject*>();
    LumoCefBrowser* browser =
        ipc ? LumoCefCoreApp::getInstance()->getBrowserByCefId(ipc->property("cefid").toInt())
            : nullptr;
    if (!browser)
        return;
    g_pages.append(new Page(ipc, browser->windowId()));
    print(QStringLiteral("window %1 opens").arg(browser->windowId()));
}

// "send <window id> <text>" or "broadcast <text>": the newest window's page speaks.
void speak(const QString& line) {
    Page* page = g_pages.isEmpty() ? nullptr : g_pages.last();
    if (!page || !page->ipc())
        return;
    const QStringList words = line.split(QLatin1Char(' '));
    if (words.value(0) == QLatin1String("send") && words.size() >= 3) {
        QMetaObject::invokeMethod(page->ipc(), "sendMessageToWindow", Q_ARG(int, words[1].toInt()),
                                  Q_ARG(QString, words.mid(2).join(QLatin1Char(' '))));
    } else if (words.value(0) == QLatin1String("broadcast") && words.size() >= 2) {
        QMetaObject::invokeMethod(page->ipc(), "broadcastMessageToWindows",
                                  Q_ARG(QString, words.mid(1).join(QLatin1Char(' '))));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString path = extlPath(app.arguments());
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: vuzuviveduze -extl <full path of the library>\n");
        return 2;
    }
    farobject::testing::setEventSink([](const QString& event) {
        print(event);
        watchNewWindow(event);
    });
    lumocefcore::testing::setAnnounceBrowsers(true);
    HMODULE library = LoadLibraryW(path.toStdWString().c_str());
    auto initOsr = library ? resolve<InitOsrFn>(library, "InitVuzuViveduzeOsr") : nullptr;
    auto uninitCef = library ? resolve<UninitCefFn>(library, "uninitCef") : nullptr;
    if (!initOsr || !uninitCef) {
        farobject::testing::setEventSink(nullptr);
        return waitAsHelper(app);
    }
    initOsr();
    print(QStringLiteral("ready"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const QString line = QString::fromStdString(pending.substr(0, end)).trimmed();
            pending.erase(0, end + 1);
            if (line == QLatin1String("quit"))
                app.quit();
            else
                speak(line);
        }
    });
    const int rc = QCoreApplication::exec();
    input.setEnabled(false);
    farobject::testing::setEventSink(nullptr);
    qDeleteAll(g_pages);
    uninitCef();
    print(QStringLiteral("stopped"));
    // The library stays loaded to the end of the process, as the host's objects do.
    return rc;
}

#include "vuzuviveduze.moc"
