// A CEF sub-process (renderer, GPU, utility: its "--type=" tells). Loads the library
// named after "-extl" by its full path and returns what its "Run" answers; "Run" of a
// process without "--type" runs the browser process's message loop instead.
#include <windows.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

// The library's entry for CEF sub-processes, as this process resolves it by name.
using RunFn = int (*)();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("-extl"));
    const QString path = at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    if (!path.startsWith(QLatin1Char('/'))) {
        std::fprintf(stderr, "usage: lumowebrenderer --type=<type> -extl <full path>\n");
        return 2;
    }
    HMODULE library = LoadLibraryW(path.toStdWString().c_str());
    auto run =
        library
            ? reinterpret_cast<RunFn>(reinterpret_cast<void (*)()>(GetProcAddress(library, "Run")))
            : nullptr;
    if (!run) {
        std::fprintf(stderr, "cannot enter %s\n", path.toUtf8().constData());
        return 3;
    }
    const int rc = run();
    std::printf("Run=%d\n", rc);
    std::fflush(stdout);
    return rc;
}
