// The main of every test program: a QApplication on the offscreen platform, so that
// tests may use widgets, pixmaps, fonts and the event loop.
#include <gtest/gtest.h>

#include <QApplication>

// Allocations that Qt's offscreen platform and the font libraries keep until the process
// ends. Only these are passed over; every other leak fails the test program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n"
           "leak:QObject::QObject\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
