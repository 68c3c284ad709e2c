/*
 * Makes a QCoreApplication once per program unless one already exists, and never deletes it.
 */
#include "bench/application.h"

#include <QCoreApplication>

namespace bench {

void ensureApplication() {
    // Static, because QCoreApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "roomweb_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

}  // namespace bench
