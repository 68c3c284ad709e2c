// The application for benchmarks whose code starts timers or makes widgets: a QApplication
// on the offscreen platform, made on first call and kept for the life of the program. Every
// benchmark that needs one asks here, whichever runs first.
#pragma once

#include <QApplication>

namespace bench {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "roomweb_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (QCoreApplication::instance())
            return static_cast<QApplication*>(nullptr);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
}

}  // namespace bench
