// The one Qt application of the benchmark program, for benchmarks whose code needs one
// (timers, objects of the client's stand-ins); made on the first call, kept to the end.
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
