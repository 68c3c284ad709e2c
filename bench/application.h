// A QCoreApplication for the life of the benchmark program, for paths that start timers.
#pragma once

#include <QCoreApplication>

namespace bench {

inline void ensureApplication() {
    static int argc = 1;
    static char name[] = "roomweb_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

}  // namespace bench
