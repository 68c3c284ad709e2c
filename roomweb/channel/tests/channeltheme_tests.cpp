// The channel theme: the map pages get from the client's decoration and from the channel's
// skin, the wait for the channel window, the skin requests and their answers.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "gexfw/theme.h"
#include "roomweb/channel/lumochanneltheme.h"
#include "roomweb/channel/tests/addonsfixture.h"

namespace {

namespace gt = gexfw::testing;

const QString kSkinInfoUrl = QStringLiteral("https://chdata.lumo.example/info.php?sids=88001");
const QString kSkinUrl = QStringLiteral("http://skin.lumo.example/s.png");

QPixmap solid(int w, int h, const QColor& color) {
    QPixmap p(w, h);
    p.fill(color);
    return p;
}

class ThemeTest : public AddonTest {
protected:
    ThemeTest() {
        gt::setDecoration(solid(6, 4, Qt::red), QColor(10, 20, 30, 40));
        gt::setThemeStyle(3);
        gt::setThemeColor(5, 0x80FF0010);
        users.channelWindow->frame = frame.get();
    }
    ~ThemeTest() override { users.channelWindow->frame = nullptr; }

    // A theme whose first map was sent.
    std::unique_ptr<LumoChannelTheme> startedTheme() {
        auto theme = std::make_unique<LumoChannelTheme>(channel.get(), getComRoot());
        QSignalSpy changed(theme.get(), &LumoChannelTheme::themeChanged);
        EXPECT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 3000));
        return theme;
    }
    static QVariantMap lastMap(const QSignalSpy& spy) { return spy.last().at(0).toMap(); }
    // The skin picture in the cache, answered to the picture request.
    QString writeSkin(const QColor& color) {
        const QString file = dir.filePath("skin.png");
        solid(8, 5, color).save(file, "PNG");
        return file;
    }
    static int requestsOf(const QString& kind) {
        int n = 0;
        for (const gt::HttpCall& call : gt::httpCalls())
            n += call.kind == kind ? 1 : 0;
        return n;
    }

    std::unique_ptr<GexFrameWindow> frame = std::make_unique<GexFrameWindow>();
};

QSize sizeOfDataUrl(const QString& url) {
    const QString prefix = QStringLiteral("data:image/png;base64,");
    if (!url.startsWith(prefix))
        return QSize();
    return QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "PNG")
        .size();
}

TEST(ThemeColorText, ComponentsInDecimal) {
    EXPECT_EQ(lumo::themeColorText(QColor(255, 0, 16, 128)), "R=255&G=0&B=16&A=128");
    EXPECT_EQ(lumo::themeColorText(QColor(0, 0, 0, 0)), "R=0&G=0&B=0&A=0");
}

// A channel without a skin: the client's decoration picture as a PNG data URL, its size
// and colour, and the client's palette.
TEST_F(ThemeTest, WithoutASkinTheDecorationMakesTheMap) {
    auto theme = startedTheme();
    const QVariantMap map = theme->queryTheme();
    EXPECT_EQ(map.value("official"), false);
    EXPECT_EQ(map.value("themeType"), 3);
    EXPECT_EQ(sizeOfDataUrl(map.value("backgroundImage").toString()), QSize(6, 4));
    EXPECT_EQ(map.value("width"), 6);
    EXPECT_EQ(map.value("height"), 4);
    EXPECT_EQ(map.value("backgroundColor"), "R=10&G=20&B=30&A=40");
    const QVariantMap palette = map.value("color").toMap();
    EXPECT_EQ(palette.keys(),
              (QStringList{"BaseColor", "DarkColor", "InvalidColor", "LightColor", "MidDarkColor",
                           "MidLightColor", "MoreDarkColor", "MoreLightColor"}));
    EXPECT_EQ(palette.value("BaseColor"), "R=255&G=0&B=16&A=128");
    EXPECT_EQ(palette.value("LightColor"), "R=0&G=0&B=0&A=0");

    QSignalSpy changed(theme.get(), &LumoChannelTheme::themeChanged);
    theme->asynQueryTheme();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(lastMap(changed), map);
}

// The skin: the channel data service names the picture, which is fetched through the
// cache; the map then shows the skin's address, size and colour.
TEST_F(ThemeTest, ASkinReplacesTheDecoration) {
    auto theme = startedTheme();
    QSignalSpy changed(theme.get(), &LumoChannelTheme::themeChanged);
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, "getNocachedResponse");
    EXPECT_EQ(calls[0].url, kSkinInfoUrl);
    EXPECT_EQ(calls[0].tag, "ChannelSkin");

    gt::HttpAnswer info;
    info.body = R"({"88001":{"channelSkin":{"imageURL":"http://skin.lumo.example/s.png"}}})";
    ASSERT_TRUE(gt::answerHttp(0, info));
    ASSERT_EQ(gt::httpCalls().size(), 2);
    const gt::HttpCall picture = gt::httpCalls()[1];
    EXPECT_EQ(picture.kind, "getCachedResponse");
    EXPECT_EQ(picture.url, kSkinUrl);
    EXPECT_EQ(picture.tag, "ChannelSkin");
    EXPECT_EQ(picture.cachePolicy, 1);
    EXPECT_EQ(changed.size(), 0);

    gt::HttpAnswer file;
    file.cacheFile = writeSkin(QColor(40, 80, 120));
    ASSERT_TRUE(gt::answerHttp(1, file));
    ASSERT_EQ(changed.size(), 1);
    const QVariantMap map = lastMap(changed);
    EXPECT_EQ(map.value("official"), true);
    EXPECT_EQ(map.value("backgroundImage"), kSkinUrl);
    EXPECT_EQ(map.value("width"), 8);
    EXPECT_EQ(map.value("height"), 5);
    EXPECT_EQ(map.value("backgroundColor"), "R=40&G=80&B=120&A=255");
    EXPECT_EQ(theme->queryTheme(), map);

    // Re-colouring the window sends the map again without asking the network.
    GexColorizeEvent event;
    QCoreApplication::sendEvent(frame.get(), &event);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(lastMap(changed), map);
    EXPECT_EQ(gt::httpCalls().size(), 2);

    // Later changes of the channel ask for nothing more.
    client.channel->channelInfoChanged()(2, nullptr, nullptr);
    EXPECT_EQ(gt::httpCalls().size(), 2);
}

// A re-colouring without a skin rebuilds from the decoration as it is now; events of other
// kinds change nothing.
TEST_F(ThemeTest, ReColouringRebuildsWithoutTheNetwork) {
    auto theme = startedTheme();
    QSignalSpy changed(theme.get(), &LumoChannelTheme::themeChanged);
    gt::setDecoration(solid(3, 2, Qt::blue), QColor(1, 2, 3));
    QEvent other(QEvent::User);
    QCoreApplication::sendEvent(frame.get(), &other);
    EXPECT_EQ(changed.size(), 0);
    GexColorizeEvent event;
    QCoreApplication::sendEvent(frame.get(), &event);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(lastMap(changed).value("width"), 3);
    EXPECT_EQ(lastMap(changed).value("backgroundColor"), "R=1&G=2&B=3&A=255");
    EXPECT_EQ(gt::httpCalls().size(), 1) << "only the first skin request";
}

// Before the channel window there is no map; the poll goes on while the window service
// has no frame, and the frame that appears late starts the theme.
TEST_F(ThemeTest, AFrameThatAppearsLateStartsTheTheme) {
    users.channelWindow->frame = nullptr;
    auto theme = std::make_unique<LumoChannelTheme>(channel.get(), getComRoot());
    QSignalSpy changed(theme.get(), &LumoChannelTheme::themeChanged);
    QTest::qWait(200);
    EXPECT_TRUE(theme->queryTheme().isEmpty());
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(gt::httpCalls().isEmpty());

    users.channelWindow->frame = frame.get();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 1; }, 3000));
    EXPECT_FALSE(theme->queryTheme().isEmpty());
    GexColorizeEvent event;
    QCoreApplication::sendEvent(frame.get(), &event);
    EXPECT_EQ(changed.size(), 2) << "the late frame is filtered";
    QTest::qWait(150);
    EXPECT_EQ(changed.size(), 2) << "the poll stopped";

    theme.reset();
    QCoreApplication::sendEvent(frame.get(), &event);  // the filter went with the theme
}

// When the skin is asked for: not outside a channel, not twice, and again after a failure
// at the next change of the channel's information (kind 2 only).
TEST_F(ThemeTest, SkinRequestsWaitForAChannelAndRetryAfterAFailure) {
    client.channel->sid = 0;
    auto theme = startedTheme();
    EXPECT_EQ(requestsOf("getNocachedResponse"), 0) << "no channel yet";
    client.channel->sid = kSid;
    client.channel->channelInfoChanged()(1, nullptr, nullptr);
    EXPECT_EQ(requestsOf("getNocachedResponse"), 0) << "kind 1 is no reason";
    client.channel->channelInfoChanged()(2, nullptr, nullptr);
    ASSERT_EQ(requestsOf("getNocachedResponse"), 1);
    client.channel->channelInfoChanged()(2, nullptr, nullptr);
    EXPECT_EQ(requestsOf("getNocachedResponse"), 1) << "one request at a time";

    gt::HttpAnswer failed;
    failed.success = false;
    ASSERT_TRUE(gt::answerHttp(0, failed));
    EXPECT_TRUE(log.contains("Error,failed to get channel skin info."));
    client.channel->channelInfoChanged()(2, nullptr, nullptr);
    ASSERT_EQ(requestsOf("getNocachedResponse"), 2) << "retried after the failure";
    EXPECT_EQ(gt::httpCalls()[1].url, kSkinInfoUrl);

    gt::HttpAnswer none;
    none.body = R"({"88001":{}})";
    ASSERT_TRUE(gt::answerHttp(1, none));
    client.channel->channelInfoChanged()(2, nullptr, nullptr);
    EXPECT_EQ(requestsOf("getNocachedResponse"), 2) << "an answer, even without a skin, ends it";
    EXPECT_EQ(theme->queryTheme().value("official"), false);
}

// A skin picture that cannot be fetched leaves the decoration's map.
TEST_F(ThemeTest, AFailedPictureLeavesTheDecoration) {
    auto theme = startedTheme();
    QSignalSpy changed(theme.get(), &LumoChannelTheme::themeChanged);
    gt::HttpAnswer info;
    info.body = R"({"88001":{"channelSkin":{"imageURL":"http://skin.lumo.example/s.png"}}})";
    ASSERT_TRUE(gt::answerHttp(0, info));
    gt::HttpAnswer failed;
    failed.success = false;
    ASSERT_TRUE(gt::answerHttp(1, failed));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(
        log.contains("Error,failed to get channel skin image,url=" + kSkinUrl.toStdString()));
}

// Answers of the channel data service that name no picture, each logged.
TEST(SkinInfo, AnswersWithoutAPictureAreLogged) {
    LogCapture log;
    struct Row {
        const char* name;
        QByteArray body;
        QString url;
        const char* logged;
    };
    // clang-format off
    const Row rows[] = {
        {"a picture",            R"({"1":{"channelSkin":{"imageURL":"http://s/1.png"}}})", "http://s/1.png", nullptr},
        {"the first channel",    R"({"1":{"channelSkin":{"imageURL":"http://s/1.png"}},"2":{"channelSkin":{"imageURL":"http://s/2.png"}}})", "http://s/1.png", nullptr},
        {"no JSON",              "<html>",                                                "", "Error,failed to load channel skin info,json=<html>"},
        {"no channel",           "{}",                                                    "", "Error,invalidate data,json={}"},
        {"no skin",              R"({"1":{"other":1}})",                                  "", "Error,failed to get data of \"skin\",json="},
        {"a skin that is text",  R"({"1":{"channelSkin":"x"}})",                          "", "Error,failed to get data of \"skin\",json="},
        {"a channel that is 1",  R"({"1":1})",                                            "", "Error,failed to get data of \"skin\",json="},
        {"no address",           R"({"1":{"channelSkin":{"imageURL":""}}})",              "", "Error,invalidate data,imageURL is empty,json="},
        {"an array at the root", "[1]",                                                   "", nullptr},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lumo::readSkinImageUrl(row.body), row.url);
        if (row.logged) {
            EXPECT_TRUE(log.contains(row.logged));
        }
    }
}

// The client's rule for a picture's colour in the stand-in: the mean of its pixels.
TEST(PerceptualBodyColor, IsTheMeanColour) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 100, 200, 255));
    image.setPixel(1, 0, qRgba(100, 0, 0, 55));
    EXPECT_EQ(calculatePerceptualBodyColor(image), QColor(50, 50, 100, 155));
    EXPECT_FALSE(calculatePerceptualBodyColor(QImage()).isValid());
}

}  // namespace
