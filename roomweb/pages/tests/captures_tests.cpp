// The Utility's screen captures: silent ones of the screen under the pointer or of an
// area, written where pages may have files, and interactive ones through the client's
// capture tool.
#include <gtest/gtest.h>

#include <windows.h>

#include <QImage>
#include <QImageReader>

#include "roomweb/core/pagefolders.h"
#include "roomweb/pages/tests/transfersfixture.h"

namespace wt = win32::testing;

namespace {

// Colours of the left and right monitor, laid out as 0x00RRGGBB: near() takes red from bits 16 to
// 23, green from bits 8 to 15 and blue from the lowest byte.
constexpr uint32_t kLeftColour = 0x00102030;
constexpr uint32_t kRightColour = 0x00c0a080;

// Every capture test starts from the same two monitors, desktop pixels, pointer position and local
// clock, so file names and pixel colours can be known in advance.
class CaptureTest : public TransfersTest {
protected:
    // Two monitors side by side, 800 x 600 each, the left one in one colour, the right
    // one in another; the pointer on the right one.
    CaptureTest() {
        // Each entry pairs a monitor's rectangle with its work area. Only the left monitor's work
        // area is shorter than the monitor itself.
        wt::setMonitors({{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 560}},
                         {RECT{800, 0, 1600, 600}, RECT{800, 0, 1600, 600}}});
        // One row-major buffer for the whole 1600 x 600 desktop. Index i lies in column i % 1600,
        // so columns 0 to 799 get the left colour and 800 to 1599 the right one, which matches the
        // monitor border at x = 800.
        std::vector<uint32_t> pixels(1600 * 600);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = i % 1600 < 800 ? kLeftColour : kRightColour;
        wt::setDesktop(RECT{0, 0, 1600, 600}, std::move(pixels));
        // x = 1000 lies on the right monitor (800 to 1600), so a capture "under the pointer"
        // expects the right colour.
        wt::setCursorPos(1000, 300);
        // A fixed local time, so the capture file name built from it to the second is known in
        // advance.
        wt::setLocalTime(SYSTEMTIME{2026, 12, 1, 14, 10, 3, 5, 0});
    }
};

// JPEG is lossy, so exact equality would fail. Each channel may be off by at most 7: a red of 0x10
// (16) accepts 9 to 23, and 24 already fails.
bool near(QRgb pixel, uint32_t colour) {
    return qAbs(qRed(pixel) - int((colour >> 16) & 0xff)) < 8 &&
           qAbs(qGreen(pixel) - int((colour >> 8) & 0xff)) < 8 &&
           qAbs(qBlue(pixel) - int(colour & 0xff)) < 8;
}

TEST_F(CaptureTest, TheScreenUnderThePointerGoesToTheDefaultCaptureFile) {
    LumoUtilityApi* utility = make();
    const QString appData = giveAppData();
    // With an empty argument the capture goes to the default file, named from the local time.
    const QVariantMap result = utility->screenCapture("");
    const QString path = result.value("path").toString();
    EXPECT_TRUE(result.value("ret").toBool());
    EXPECT_TRUE(path.endsWith("kyzel/lumo/cache/capture/2026-12-14-10.03.05.jpg"))
        << qPrintable(path);
    EXPECT_TRUE(path.startsWith(appData));
    EXPECT_TRUE(log.contains("path=" + path.toStdString()));
    const QImage written(path);
    // The pointer is on the right monitor, so only that monitor's 800 x 600 is grabbed, not the
    // 1600-wide desktop.
    ASSERT_EQ(written.size(), QSize(800, 600)) << "one monitor only";
    EXPECT_TRUE(near(written.pixel(10, 10), kRightColour));
    EXPECT_EQ(QByteArray(QImageReader(path).format()), "jpeg");
    // Every GDI object made for the grab must be released again.
    EXPECT_EQ(wt::liveGdiObjects(), 0);

    // Within the same second the same name: the second capture overwrites the first.
    wt::setCursorPos(10, 10);
    // The pointer now lies on the left monitor. The clock is still in the same second, so the name
    // repeats and the file now holds the left colour.
    EXPECT_EQ(utility->screenCapture("").value("path").toString(), path);
    EXPECT_TRUE(near(QImage(path).pixel(10, 10), kLeftColour));
}

TEST_F(CaptureTest, AnAreaGoesWhereThePageSaysWhenPagesMayWriteThere) {
    LumoUtilityApi* utility = make();
    // The one folder pages may write to here. The cases try paths inside it and deeper, an escape
    // through "..", a sibling folder whose name starts with the same text, a folder elsewhere and
    // a relative path.
    const QString capture = giveAppData() + "/kyzel/lumo/cache/capture";
    // clang-format off
    const struct {
        QString savePath;
        bool written;
    } cases[] = {
        {capture + "/mine.jpg",                 true},
        {capture + "/deeper/down/mine.jpg",     true},
        {capture + "/../outside.jpg",           false},
        {capture + "x/mine.jpg",                false},
        {dir.filePath("elsewhere/evil.jpg"),    false},
        {"relative.jpg",                        false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savePath.toStdString());
        // Half on each monitor, the seam on a block edge of the JPEG.
        const QVariantMap result = utility->areaCapture(768, 96, 64, 16, c.savePath);
        EXPECT_EQ(result.value("ret").toBool(), c.written);
        // The requested path comes back even when the capture is refused.
        EXPECT_EQ(result.value("path").toString(), c.savePath);
        EXPECT_EQ(QFileInfo::exists(c.savePath), c.written);
        if (c.written) {
            const QImage image(c.savePath);
            EXPECT_EQ(image.size(), QSize(64, 16));
            // Image column 5 is desktop x 773 (left monitor), and column 60 is x 828 (right
            // monitor).
            EXPECT_TRUE(near(image.pixel(5, 5), kLeftColour));
            EXPECT_TRUE(near(image.pixel(60, 5), kRightColour));
        }
    }
}

TEST_F(CaptureTest, WithoutAnApplicationDataFolderNothingIsWritten) {
    // giveAppData() is not called here, so there is no application-data folder. No default path
    // can be built and no folder is allowed, so even a path in the test's own directory is
    // refused.
    LumoUtilityApi* utility = make();
    const QVariantMap screen = utility->screenCapture("");
    // On failure both keys are still present, with an empty path.
    EXPECT_EQ(screen, (QVariantMap{{"ret", false}, {"path", ""}}));
    const QVariantMap area = utility->areaCapture(0, 0, 5, 5, dir.filePath("a.jpg"));
    EXPECT_FALSE(area.value("ret").toBool());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.jpg")));
}

TEST_F(CaptureTest, AGrabThatGivesNoPictureWritesNothing) {
    LumoUtilityApi* utility = make();
    const QString capture = giveAppData() + "/kyzel/lumo/cache/capture/";
    // clang-format off
    const struct {
        const char* name;
        int x, y, width, height;
    } cases[] = {
        {"empty",              0, 0, 0, 10},
        {"negative",           0, 0, 10, -1},
        {"edge beyond int",    2147483000, 0, 1000, 10},
        {"too wide",           0, 0, 40000, 1},
        {"too many pixels",    0, 0, 30000, 30000},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = capture + c.name + ".jpg";
        // Each rectangle must be refused by both area calls, and no file may appear. For example,
        // 2147483000 + 1000 passes INT_MAX (2147483647), and 30000 x 30000 is 900 million pixels.
        EXPECT_FALSE(utility->areaCapture(c.x, c.y, c.width, c.height, path).value("ret").toBool());
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(utility->areaCapture2(c.x, c.y, c.width, c.height),
                  (QVariantMap{{"ret", false}, {"image", ""}}));
    }
    // After the reset the message expects no desktop to read, so even a valid 4 x 4 area gives no
    // picture.
    wt::reset();
    EXPECT_EQ(utility->areaCapture2(0, 0, 4, 4), (QVariantMap{{"ret", false}, {"image", ""}}))
        << "no desktop to read";
    // Failed grabs must also leave no GDI objects behind.
    EXPECT_EQ(wt::liveGdiObjects(), 0);
}

TEST_F(CaptureTest, AnAreaAsBase64Jpeg) {
    LumoUtilityApi* utility = make();
    // The 32 x 32 area at (1584, 584) reaches 16 pixels past the desktop's right and bottom edges
    // (1600 and 600).
    const QVariantMap result = utility->areaCapture2(1584, 584, 32, 32);
    EXPECT_TRUE(result.value("ret").toBool());
    const QString text = result.value("image").toString();
    // The Base64 text must be a single line, with no line breaks.
    EXPECT_FALSE(text.contains('\n'));
    QImage image;
    ASSERT_TRUE(image.loadFromData(QByteArray::fromBase64(text.toLatin1()), "JPG"));
    EXPECT_EQ(image.size(), QSize(32, 32));
    // Pixel (2, 2) is desktop (1586, 586), on the right monitor. Pixel (28, 28) is (1612, 612),
    // outside every monitor.
    EXPECT_TRUE(near(image.pixel(2, 2), kRightColour));
    EXPECT_TRUE(near(image.pixel(28, 28), 0)) << "beyond the screens: black";
}

TEST(AllowedFolders, APathIsAllowedInAFolderOrBelowOnly) {
    // The empty entry in the middle must match nothing, or every absolute path would pass.
    const QStringList folders{"/home/u/AppData/kyzel/lumo", "", "/tmp/lumo"};
    // clang-format off
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"/home/u/AppData/kyzel/lumo/a.txt",          true},
        {"/home/u/AppData/kyzel/lumo/x/y/a.txt",      true},
        {"/tmp/lumo/a.txt",                           true},
        {"/tmp/lumo/./b/../a.txt",                    true},
        {"/tmp/lumo/../a.txt",                        false},
        {"/tmp/lumox/a.txt",                          false},
        {"/tmp/LUMO/a.txt",                           false},
        {"/home/u/AppData/kyzel/a.txt",               false},
        {"/a.txt",                                    false},
        {"",                                          false},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Matching works on whole path components after "." and ".." are resolved: "/tmp/lumox"
        // does not lie inside "/tmp/lumo", and letter case counts.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!lumo::allowedFilePath(c.path, folders).isEmpty(), c.allowed);
    }
    EXPECT_EQ(lumo::allowedFilePath("/a.txt", {""}), "") << "an empty folder allows nothing";
    // A trailing slash on the folder still matches, and the path comes back as given.
    EXPECT_EQ(lumo::allowedFilePath("/tmp/lumo/a.txt", {"/tmp/lumo/"}), "/tmp/lumo/a.txt");
}

// ---- The capture tool ----

TEST_F(CaptureTest, WithoutTheToolTheFutureEndsAtOnceWithoutAResult) {
    LumoUtilityApi* utility = make();
    // Before start() there is no app, so the future ends at once with no value.
    EXPECT_EQ(outcome(utility->captureScreen()), "<no result>") << "no app";
    utility = start();
    // With the tool's interface removed from the service, the request also ends at once, and the
    // tool gets no call at all.
    client::testing::setServiceInterface("com.lumo.commonservice",
                                         kz_interface_id<ILumoScreenCapture>::text(), nullptr);
    EXPECT_EQ(outcome(utility->captureScreen()), "<no result>");
    EXPECT_TRUE(images.capture->calls.calls().isEmpty());
}

// One way the fake tool can answer, given as a pointer to its member function, with the outcome
// the future must reach and text the log must hold.
struct ToolCase {
    const char* name;
    void (client::testing::ScreenCapture::*end)();
    const char* result;
    const char* logged;
};

class CaptureToolTest : public CaptureTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(CaptureToolTest, TheToolsAnswerEndsTheFutureAndItsSignalsAreLetGo) {
    const ToolCase& c = GetParam();
    LumoUtilityApi* utility = start();
    images.capture->file = "/t/c.jpg";
    const QFuture<QString> future = utility->captureScreen();
    const QStringList calls = images.capture->calls.calls();
    // Seven calls in this order: first the three disconnects, so a repeated request cannot stack
    // connections, then the three connects, then start.
    ASSERT_EQ(calls.size(), 7);
    EXPECT_EQ(calls.mid(0, 3),
              (QStringList{"disconnect(2screenCaptureSuccess(),1on_screenCaptureSuccess())",
                           "disconnect(2screenCaptureFailed(),1on_screenCaptureFailed())",
                           "disconnect(2screenCaptureCancel(),1on_screenCaptureCancel())"}));
    EXPECT_EQ(
        calls.mid(3),
        (QStringList{"connect(2screenCaptureSuccess(),1on_screenCaptureSuccess(),128)",
                     "connect(2screenCaptureFailed(),1on_screenCaptureFailed(),128)",
                     "connect(2screenCaptureCancel(),1on_screenCaptureCancel(),128)", "start"}));
    // The future stays open until the tool answers.
    EXPECT_EQ(outcome(future), "<running>");
    (images.capture.get()->*c.end)();
    EXPECT_EQ(outcome(future), c.result);
    // Once the tool has answered, none of its three signals may stay connected.
    for (const char* signal : {SIGNAL(screenCaptureSuccess()), SIGNAL(screenCaptureFailed()),
                               SIGNAL(screenCaptureCancel())})
        EXPECT_EQ(images.capture->connections(signal), 0) << signal;
    EXPECT_TRUE(log.contains(c.logged));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, CaptureToolTest, ::testing::Values(
    ToolCase{"success", &client::testing::ScreenCapture::succeed, "/t/c.jpg", "path: /t/c.jpg"},
    ToolCase{"failed",  &client::testing::ScreenCapture::fail,    "Failed",   ""},
    ToolCase{"cancel",  &client::testing::ScreenCapture::cancel,  "Canceled", ""}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(CaptureTest, EveryRequestEndsOnceWhateverHappens) {
    LumoUtilityApi* utility = start();
    images.capture->file = "/t/second.jpg";
    const QFuture<QString> first = utility->captureScreen();
    const QFuture<QString> second = utility->captureScreen();
    // A second request ends the first as "Canceled" right away.
    EXPECT_EQ(outcome(first), "Canceled") << "a second request ends the first";
    // Two requests still leave just one success connection.
    EXPECT_EQ(images.capture->connections(SIGNAL(screenCaptureSuccess())), 1);
    images.capture->succeed();
    EXPECT_EQ(outcome(second), "/t/second.jpg");
    // A later success must not change a future that has already ended.
    images.capture->succeed();
    EXPECT_EQ(outcome(second), "/t/second.jpg") << "ended once";

    const QFuture<QString> third = utility->captureScreen();
    // The interface disappears while the third request waits. The tool's cancel then ends it as
    // "Failed", not "Canceled".
    client::testing::setServiceInterface("com.lumo.commonservice",
                                         kz_interface_id<ILumoScreenCapture>::text(), nullptr);
    images.capture->cancel();
    EXPECT_EQ(outcome(third), "Failed") << "the tool's interface is gone";

    // New image services, with a new fake tool, for the fourth request. Deleting the utility while
    // it waits ends it as "Canceled".
    client::testing::installImageServices().capture->file = "/t/x.jpg";
    const QFuture<QString> fourth = utility->captureScreen();
    delete utility;
    EXPECT_EQ(outcome(fourth), "Canceled");
}

}  // namespace
