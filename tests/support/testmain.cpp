// The main of every test program: a QApplication on the offscreen platform, so that
// tests may use widgets, pixmaps, fonts and the event loop; and every stand-in reset after
// every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/testing.h"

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

namespace {

// After each test the fixture is gone, so the app and whatever else held the stand-ins'
// objects have let go of them; a test never sees what another set or recorded. The first
// test starts from a reset too, after whatever the libraries did while loading.
class ResetStandIns final : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override { platform::testing::resetAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { platform::testing::resetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStandIns);
    return RUN_ALL_TESTS();
}
