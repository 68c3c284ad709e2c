// The OSR host process. Loads the library named after "-extl" by its full path, enters
// it through "InitVuzuViveduzeOsr", and runs until its standard input says "quit" or
// ends; then stops CEF through "uninitCef".
//
// What the library publishes is printed as it happens ("create lumocefosr",
// "register lumocefosr LumoHostService", ...), followed by "ready" once it is set up.
#include <windows.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "farobject/testing.h"
#include "roomweb/exports.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString path = extlPath(app.arguments());
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: vuzuviveduze -extl <full path of the library>\n");
        return 2;
    }
    farobject::testing::setEventSink(print);
    HMODULE library = LoadLibraryW(path.toStdWString().c_str());
    if (!library) {
        std::fprintf(stderr, "cannot load %s\n", path.toUtf8().constData());
        return 3;
    }
    auto initOsr = resolve<decltype(&::InitVuzuViveduzeOsr)>(library, "InitVuzuViveduzeOsr");
    auto uninitCef = resolve<decltype(&::uninitCef)>(library, "uninitCef");
    if (!initOsr || !uninitCef) {
        std::fprintf(stderr, "not a host library: %s\n", path.toUtf8().constData());
        return 4;
    }
    initOsr();
    print(QStringLiteral("ready"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0 || std::string(buffer, size_t(n)).find("quit") != std::string::npos)
            app.quit();
    });
    const int rc = QCoreApplication::exec();
    input.setEnabled(false);
    farobject::testing::setEventSink(nullptr);
    uninitCef();
    print(QStringLiteral("stopped"));
    // The library stays loaded to the end of the process, as the host's objects do.
    return rc;
}
