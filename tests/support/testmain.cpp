// The main of every test program: a QApplication on the offscreen platform, so that
// tests may use widgets, pixmaps, fonts and the event loop; and every stand-in reset after
// every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/testing.h"

// The leaks that LeakSanitizer passes over (Qt's offscreen platform keeps some memory until
// the process ends) are listed in tests/lsan.supp, shared with the other programs that the
// test run starts; a test program run by hand reads it too.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" ROOMWEB_LSAN_SUPPRESSIONS;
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
