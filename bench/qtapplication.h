// A QCoreApplication for benchmarks whose code starts timers, made on first call and kept
// for the life of the program.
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
