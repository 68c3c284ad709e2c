// The main of every test program: a QApplication on the offscreen platform, so that
// tests may use widgets, pixmaps, fonts and the event loop.
#include <gtest/gtest.h>

#include <QApplication>

// The leaks that LeakSanitizer passes over (Qt's offscreen platform keeps some memory until
// the process ends) are listed in tests/lsan.supp, shared with the other programs that the
// test run starts; a test program run by hand reads it too.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" ROOMWEB_LSAN_SUPPRESSIONS;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
