// The frames "LegacyUI" opens: the emotion frame's JSON and place, the recent emoticons,
// the quick replies, and where a picture to show comes from.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <climits>

#include "gexfw/testing.h"
#include "kzutility/testing.h"
#include "roomweb/messaging/legacyuiformats.h"
#include "roomweb/messaging/pictureroutes.h"
#include "roomweb/messaging/tests/legacyuifixture.h"
#include "tests/support/qtprint.h"
#include "tests/support/systemtempfolder.h"

namespace ct = client::testing;

namespace {

using LegacyUiFrames = LegacyUiTest;

// Builds the JSON expected when the sub-channel has no template: eight flags at 1 in this order,
// then the place and the page. The comparison is exact, so the space after the commas following
// xPos and yPos matters.
QString withoutTemplate(int x, int y, const QString& page = "") {
    return QString(
               "{\"ChannelBubble\":1,\"FontSetting\":1,\"VipRightPart\":1,\"VipFacePage\":1,"
               "\"GameSmiliesPage\":1,\"VipMallPage\":1,\"VipMallFaces\":1,\"FullType\":1,"
               "\"xPos\":%1, \"yPos\":%2, \"currentPage\":\"%3\"}")
        .arg(x)
        .arg(y)
        .arg(page);
}

// The text, its two templates and the place: above the page's point (mapped from the
// channel frame at (100, 200)), pulled in from the screen's right edge; without a point,
// above and left of the cursor (500, 400).
TEST_F(LegacyUiFrames, EmotionFrameJsonAndPlace) {
    // FontSetting 0 stays 0 and VipMallFaces 3.7 becomes 3, while "x", -1 and true all end as 1,
    // as pageUInt with fallback 1 gives in the PageNumbers table. currentPage carries a quote and
    // a backslash that the JSON must escape.
    const QVariantMap flags{{"FontSetting", 0}, {"VipMallFaces", 3.7},  {"ChannelBubble", "x"},
                            {"FullType", -1},   {"VipRightPart", true}, {"currentPage", "a\"b\\c"}};
    // clang-format off
    const struct {
        const char* name;
        QVariantMap infos;
        bool hasTemplate;
        bool hasFrame;
        QSize widget;  // empty: the manager has no emotion frame yet
        // Traces: with no point the frame goes above-left of the cursor, at (480, 75). A page x of
        // 10 maps to 100+10 = 110, and y lands 310 above the mapped point: 220-310 = -90, 700-310
        // = 390. An x of 1700 gives 1800, pulled back to 1500, the same place 1e300 gets. A y of
        // -1e300 stays at INT_MIN.
        QString json;
    } rows[] = {
        {"no point", {}, false, true, {}, withoutTemplate(480, 75)},
        {"a template", {{"currentPage", "vip"}}, true, true, {},
         "{\"FontSetting\":1,\"VipRightPart\":1,\"VipFacePage\":1,\"GameSmiliesPage\":1,\"VipMallPage\":1,"
         "\"VipMallFaces\":1, \"xPos\":480, \"yPos\":75, \"currentPage\":\"vip\"}"},
        {"a point", {{"pos", QVariantMap{{"x", 10}, {"y", 20.9}}}}, false, true, {}, withoutTemplate(110, -90)},
        {"near the right edge", {{"pos", QVariantMap{{"x", 1700}, {"y", 500}}}}, false, true, {},
         withoutTemplate(1500, 390)},
        {"the frame's own size", {}, false, true, {200, 100}, withoutTemplate(480, 275)},
        {"a point that is no map", {{"pos", "10,20"}}, false, true, {}, withoutTemplate(480, 75)},
        {"no channel frame", {{"pos", QVariantMap{{"x", 10}, {"y", 20}}}}, false, false, {},
         withoutTemplate(480, 75)},
        {"coordinates beyond int", {{"pos", QVariantMap{{"x", 1e300}, {"y", -1e300}}}}, false, true, {},
         withoutTemplate(1500, INT_MIN)},
        {"flags and a page to escape", flags, false, true, {},
         "{\"ChannelBubble\":1,\"FontSetting\":0,\"VipRightPart\":1,\"VipFacePage\":1,\"GameSmiliesPage\":1,"
         "\"VipMallPage\":1,\"VipMallFaces\":3,\"FullType\":1,\"xPos\":480, \"yPos\":75, "
         "\"currentPage\":\"a\\\"b\\\\c\"}"},
    };
    // clang-format on
    LumoChannelLegacyUI& ui = make();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The template id sets the JSON's form: 7 gives the text without ChannelBubble and
        // FullType, and 0 gives the longer one.
        client.channel->addSubChannel(kSubSid).setUInt32(L"dwTemplateId", row.hasTemplate ? 7 : 0);
        // Without the channel frame the page's point cannot be mapped, so a row with a point still
        // falls back to the cursor place, (480, 75).
        window->frame = row.hasFrame ? &frame : nullptr;
        // An empty size leaves the manager with no frame widget. A 100-high widget moves the
        // cursor row's y from 75 down to 275.
        native.smile->frameWidget.reset(row.widget.isEmpty() ? nullptr : new QWidget);
        if (native.smile->frameWidget)
            native.smile->frameWidget->resize(row.widget);
        native.smile->calls.clear();
        kzbase::testing::clearLog();
        ui.showEmotionFrame(row.infos);
        // The manager receives 0 and the whole JSON as one text.
        EXPECT_EQ(native.smile->calls.calls(), QStringList{"showEmotionFrame(0," + row.json + ")"});
        // A missing currentPage reads as empty text, so that log line then ends after "= ".
        const QString page = row.infos.value("currentPage").toString();
        // The page is logged unescaped while the JSON escapes it; the whole JSON is logged under
        // "fullType".
        EXPECT_EQ(logged("LumoChannelLegacyUI"),
                  (QStringList{"currentPage = " + page, "fullType = " + row.json}));
    }
    // Without the channel service no call is made; the one call counted is the last row's.
    ct::removeService("com.lumo.channelservice");
    ui.showEmotionFrame({});
    EXPECT_EQ(native.smile->calls.calls().size(), 1) << "nothing without the manager";
}

// The recent frame gets the page's map with its point; only a frame opened ("close":
// false) is followed until it closes.
TEST_F(LegacyUiFrames, RecentEmotionFrameIsFollowedUntilItCloses) {
    LumoChannelLegacyUI& ui = make();
    QSignalSpy closed(&ui, &LumoChannelLegacyUI::recentUsedEmotionClosed);
    // clang-format off
    const struct {
        const char* name;
        QVariantMap infos;
        QString call;
        // How many connections to the recent frame's close the row should leave. It stays at 1
        // over three opens, so reopening does not double it.
        int connections;
        // Traces: icon_pos (10, 300) on the frame at (100, 200) gives (110, 500), and the frame
        // goes 130 higher, to (110, 370). Without icon_pos the frame origin is used: (100,
        // 200-130) = (100, 70). x -5 with the text y "7" gives the same place as no point. The
        // recorded map shows icon_pos empty, with pos added.
        QString logLine;
    } rows[] = {
        {"opened", {{"icon_pos", QVariantMap{{"x", 10}, {"y", 300}}}, {"close", false}, {"tab", 2}},
         "showRecentUsedEmotionFrame(0,close=false,icon_pos=,pos=(110,370),tab=2)", 1, "show recent emotion"},
        {"opened again", {{"close", false}},
         "showRecentUsedEmotionFrame(0,close=false,pos=(100,70))", 1, "show recent emotion"},
        {"a negative point", {{"icon_pos", QVariantMap{{"x", -5}, {"y", "7"}}}, {"close", false}},
         "showRecentUsedEmotionFrame(0,close=false,icon_pos=,pos=(100,70))", 1, "show recent emotion"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        native.smile->calls.clear();
        kzbase::testing::clearLog();
        ui.showRecentUsedEmotionFrame(row.infos);
        EXPECT_EQ(native.smile->calls.calls(), QStringList{row.call});
        EXPECT_EQ(native.smile->recentFrame.connections(), row.connections);
        EXPECT_EQ(logged("Emotion"), QStringList{row.logLine});
    }
    // Two closes emit once: the first drops the connection, so the second reaches nothing.
    native.smile->recentFrame.closeFrame();
    native.smile->recentFrame.closeFrame();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(native.smile->recentFrame.connections(), 0);
    // The close activates the main window once, with false.
    EXPECT_EQ(app.activations, QList<bool>{false});
    EXPECT_EQ(logged("Emotion").last(), "emit recentUsedEmotionClosed");

    // An empty map, close true and the text "false" all count as closing; only the bool false
    // opens and follows the frame.
    for (const QVariantMap& closing :
         {QVariantMap{}, QVariantMap{{"close", true}}, QVariantMap{{"close", "false"}}}) {
        kzbase::testing::clearLog();
        ui.showRecentUsedEmotionFrame(closing);
        EXPECT_EQ(native.smile->recentFrame.connections(), 0);
        EXPECT_EQ(logged("Emotion"), QStringList{"close recent emotion"});
    }
}

// The chat's frame is made once, shown at the page's point or at its own place, and its
// choices click into the page; the private chat's frame is made once, with no choices
// followed.
TEST_F(LegacyUiFrames, QuickReplyFrames) {
    LumoChannelLegacyUI& ui = make();
    QSignalSpy replies(&ui, &LumoChannelLegacyUI::chatQuickReplySignal);
    QSignalSpy ctrlEnter(&ui, &LumoChannelLegacyUI::ctrlEnterSendActionSignal);
    QSignalSpy enter(&ui, &LumoChannelLegacyUI::enterSendActionSignal);
    // The first call creates the chat frame and shows it at (100+10, 200+20) = (110, 220).
    ui.showChatQuickReplyPFrame2({{"x", 10}, {"y", 20}});
    // The plain call reuses the frame and shows it at its own place, recorded as show(0).
    ui.showChatQuickReplyPFrame();
    // A point missing its y gives no second showAt.
    ui.showChatQuickReplyPFrame2({{"x", 10}});
    window->frame = nullptr;
    // With the frame gone the page's point cannot be mapped, and no showAt follows from this call.
    ui.showChatQuickReplyPFrame2({{"x", 10}, {"y", 20}});
    // Two calls create one private frame and show it twice, with none of its choices connected.
    ui.showPrivateChatQuickReplyPFrame();
    ui.showPrivateChatQuickReplyPFrame();
    // Each frame kind is created once across all these calls.
    EXPECT_EQ(window->calls.calls(),
              (QStringList{"createChatQuickReplyFrame(0)", "createPrivateChatQuickReplyFrame(0)"}));
    ASSERT_EQ(window->chatFrames.size(), 1u);
    ct::QuickReplyFrame& chat = *window->chatFrames[0];
    EXPECT_EQ(chat.calls.calls(), (QStringList{"showAt(110,220)", "show(0)", "show(0)"}))
        << "no point without the channel frame";
    ASSERT_EQ(window->privateFrames.size(), 1u);
    EXPECT_EQ(window->privateFrames[0]->calls.calls(), (QStringList{"show(0)", "show(0)"}));
    EXPECT_EQ(window->privateFrames[0]->replyReceivers(), 0u);

    // Calls the frame's stored callbacks directly. Each one comes back as the matching signal and
    // activates the main window with true, three times in all.
    chat.replySelected()("thanks");
    chat.ctrlEnterSendChanged()(true);
    chat.enterSendChanged()(false);
    EXPECT_EQ(replies.at(0), QVariantList{"thanks"});
    EXPECT_EQ(ctrlEnter.at(0), QVariantList{true});
    EXPECT_EQ(enter.at(0), QVariantList{false});
    EXPECT_EQ(app.activations, (QList<bool>{true, true, true}));
    // Destroying the object leaves the chat frame's reply callback with no receivers.
    legacy.reset();
    EXPECT_EQ(chat.replyReceivers(), 0u);
}

TEST_F(LegacyUiFrames, WithoutQuickReplyFramesNothingIsShown) {
    // The window returns no frames, so each call asks again: two chat calls make two creations.
    window->makesQuickReplyFrames = false;
    LumoChannelLegacyUI& ui = make();
    ui.showChatQuickReplyPFrame();
    ui.showChatQuickReplyPFrame();
    ui.showPrivateChatQuickReplyPFrame();
    EXPECT_EQ(window->calls.calls(),
              (QStringList{"createChatQuickReplyFrame(0)", "createChatQuickReplyFrame(0)",
                           "createPrivateChatQuickReplyFrame(0)"}));
}

// ---- Pictures ----

QString md5(const QString& url) {
    // Hex MD5 of the UTF-8 address, the stem of the downloaded file names below.
    return QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
}

class LegacyUiPictures : public LegacyUiTest {
protected:
    LegacyUiPictures() {
        // Points the client's cache path into the temporary folder before the folder is made.
        kzutility::testing::setCachePath(cache().toStdWString());
        QDir().mkpath(cache());
        // Opening for write creates an empty file, and the temporary QFile closes it at the end of
        // the statement. seen.png lies inside the cache; outside.png lies beside it, outside the
        // cache.
        QFile(cache() + "/seen.png").open(QIODevice::WriteOnly);
        QFile(folder.filePath("outside.png")).open(QIODevice::WriteOnly);
        // away.png is a link inside the cache to a file outside; near.png is a link inside to a
        // file inside.
        QFile::link(folder.filePath("outside.png"), cache() + "/away.png");
        QFile::link(cache() + "/seen.png", cache() + "/near.png");
    }
    QString cache() const { return folder.filePath("cache"); }

    // Beside the tests rather than in the system's temporary folder, where pages may read;
    // and that folder moved into this one, so that the files here lie outside it wherever
    // the tests run (a checkout under /tmp would otherwise hold them).
    QTemporaryDir folder{QDir::current().filePath("legacyui-XXXXXX")};
    SystemTempFolder systemTemp{folder.filePath("systemp")};
    // What came of the picture: the downloader's calls, the HTTP manager's requests, the
    // channel window's dialogs and the refusals logged, in that order.
    QStringList outcome() const {
        QStringList out = native.downloader->calls.calls();
        for (const gexfw::testing::HttpCall& call : gexfw::testing::httpCalls())
            out << QString("%1(%2,%3,%4)")
                       .arg(call.kind, call.url, call.tag, QString::number(call.cachePolicy));
        out << window->calls.calls();
        // Each log line that mentions "refused" adds one entry, so a route that refused twice
        // shows two.
        for (const QString& line : logged("LumoChannelLegacyUI")) {
            if (line.contains("refused"))
                out << "refused";
        }
        return out;
    }
};

// Pictures of the client's own hosts go to its downloader under their digest, other web
// pictures through the HTTP cache, local files only from the client's folders where they
// really land (links followed), opened by their checked path.
TEST_F(LegacyUiPictures, EachAddressTakesItsRoute) {
    const QString outlink = "https://outlink.lumo.example/file/a/b.PNG?x=1";
    const QString traversal = "https://outlink.lumo.example/file/..%2F..%2Fevil.png";
    const QString shot = "https://screenshot2.lumo.example/s.jpg";
    const QString shortestShot = "http://screenshot.lumo.example/s.jpg";
    const QString bareShot = "https://screenshot2.lumo.example/";
    const QString web = "https://img.example/a.png";
    // The expected downloader call: the digest as tag, kind showPictureView, the address, the file
    // <cache>/channelpicture/<digest><suffix>, and 1.
    auto download = [&](const QString& url, const QString& suffix) {
        return QString("download(%1,showPictureView,%2,%3/channelpicture/%1%4,1)")
            .arg(md5(url), url, cache(), suffix);
    };
    // The expected HTTP cache request: the address, tag channelpicture and cache policy 3.
    auto cached = [](const QString& url) {
        return QString("getCachedResponse(%1,channelpicture,3)").arg(url);
    };
    // clang-format off
    const struct {
        const char* name;
        QString url;
        bool downloader;
        // Traces: b.PNG?x=1 gets a lowercase ".png" with the query dropped, and the climbing name
        // becomes a plain digest. The shortest screenshot host and the bare host fall back to the
        // HTTP cache, as in the DownloadOnlyAddresses table. A file's fileName is its cleaned
        // path, with near.png kept under its own name; imageKey is the address as given.
        QStringList outcome;
    } rows[] = {
        {"the outlink host",           outlink,      true,  {download(outlink, ".png")}},
        {"a name that would climb",    traversal,    true,  {download(traversal, ".png")}},
        {"a screenshot host",          shot,         true,  {download(shot, ".jpg")}},
        {"the shortest screenshot host", shortestShot, true, {cached(shortestShot)}},
        {"a screenshot host alone",    bareShot,     true,  {cached(bareShot)}},
        {"without the downloader",     outlink,      false, {cached(outlink)}},
        {"another web host",           web,          true,  {cached(web)}},
        {"no web address",             "http://bad host/a.png", true, {"refused"}},
        {"a scheme in capitals",       "HTTPS://img.example/a.png", true, {"refused"}},
        {"a file in the cache",        "CACHE/seen.png", true,
         {"showDialog(5,fileName=CACHE/seen.png,imageKey=CACHE/seen.png,imageType=1,msgId=0,sendUserId=0)"}},
        {"a spelling that stays inside", "CACHE/../cache/seen.png", true,
         {"showDialog(5,fileName=CACHE/seen.png,imageKey=CACHE/../cache/seen.png,imageType=1,msgId=0,sendUserId=0)"}},
        {"a link inside to a file inside", "CACHE/near.png", true,
         {"showDialog(5,fileName=CACHE/near.png,imageKey=CACHE/near.png,imageType=1,msgId=0,sendUserId=0)"}},
        {"a file outside",             "FOLDER/outside.png", true, {"refused"}},
        {"a link inside to a file outside", "CACHE/away.png", true, {"refused"}},
        {"climbing out of the cache",  "CACHE/../outside.png", true, {"refused"}},
        {"another scheme",             "file:///etc/passwd", true, {"refused"}},
    };
    // clang-format on
    LumoChannelLegacyUI& ui = make();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gexfw::testing::reset();
        native.downloader->calls.clear();
        window->calls.clear();
        kzbase::testing::clearLog();
        // Each row registers the downloader or a null one; without it the outlink address falls
        // back to the HTTP cache.
        ct::setServiceInterface<ILumoImageDownLoad>(
            "com.lumo.commoncomponentlevelservice",
            row.downloader ? native.downloader : comptr<ct::ImageDownLoad>());
        QString url = row.url;
        // CACHE and FOLDER become the real paths, in the address and in the expectation alike.
        url.replace("CACHE", cache()).replace("FOLDER", folder.path());
        QStringList expected = row.outcome;
        expected.replaceInStrings("CACHE", cache()).replaceInStrings("FOLDER", folder.path());
        ui.showPictureView(url);
        EXPECT_EQ(outcome(), expected);
    }
}

// A cached picture is shown when the cache has it, from the cache's file; a download's
// result only for a picture of this kind whose file is there.
TEST_F(LegacyUiPictures, ShowsFetchedPicturesOnlyOnSuccess) {
    LumoChannelLegacyUI& ui = make();
    // Two web addresses make two HTTP cache requests, answered below in order.
    ui.showPictureView("https://img.example/a.png");
    ui.showPictureView("https://img.example/b.png");
    ASSERT_EQ(gexfw::testing::httpCalls().size(), 2);
    // Only the successful answer shows a dialog, with the cache's file as fileName and the
    // original address as key.
    gexfw::testing::answerHttp(0, {true, "/c/a.cache", {}, {}});
    gexfw::testing::answerHttp(1, {false, "/c/b.cache", {}, {}});
    const QString seen = cache() + "/seen.png";
    // Of the four downloader results only this first one shows a dialog. The second failed, the
    // third is of another kind, and the fourth names a file that is not there.
    native.downloader->finish("t", "showPictureView", "https://x/s.png", seen, true);
    native.downloader->finish("t", "showPictureView", "https://x/s.png", seen, false);
    native.downloader->finish("t", "otherKind", "https://x/s.png", seen, true);
    native.downloader->finish("t", "showPictureView", "https://x/s.png", cache() + "/no.png", true);
    EXPECT_EQ(window->calls.calls(),
              (QStringList{"showDialog(5,fileName=/c/a.cache,imageKey=https://img.example/"
                           "a.png,imageType=1,msgId=0,sendUserId=0)",
                           "showDialog(5,fileName=" + seen +
                               ",imageKey=https://x/s.png,imageType=1,msgId=0,sendUserId=0)"}));
}

// ---- The rules behind the routes ----

TEST(PictureRoutes, ShortestMatchOfAPattern) {
    // clang-format off
    const struct { const char* pattern; int length; } rows[] = {
        {"abc", 3}, {"a|bc", 1}, {"(ab)+c", 3}, {"a*b?c{2,5}", 2}, {"[a-z]{3}", 3},
        {"\\d+\\.x", 3}, {"^https?://", 7}, {"(?:ab|c)d", 2}, {"a(?=b)c", 2}, {"a(?<!b)c", 2},
        {"\\bfoo\\b", 3}, {"x{,3}", 5}, {"\\Qa.b\\E", 3}, {"(?i)abc", 3}, {"(?i:ab)c", 3},
        {"(?<name>ab)", 2}, {"(a)\\1", 1}, {"[]a]", 1}, {"[[:alpha:]]x", 2}, {"\\x41\\x{42}c", 3},
        {"\\p{L}\\pLz", 3}, {"a(?#note)b", 2}, {"a{1000000000}", 1 << 20}, {"", 0}, {"a|", 0},
        {"(a", -1}, {"a)", -1}, {"*a", -1}, {"(?x)a b", -1}, {"[abc", -1}, {"a\\", -1}, {"ab\\Kc", -1},
        {"https?://screenshot[0-9]*\\.lumo\\.example/", 31},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        // Traces: "a|bc" gives 1 from its shorter branch, and "a*b?c{2,5}" gives 2 from its two
        // c's. Lookarounds, \b, comments and backreferences add nothing. "x{,3}" counts as five
        // literal characters, and a count of 1e9 is capped at 1<<20. Invalid patterns, (?x) and \K
        // give -1, and the screenshot pattern needs 31 characters.
        EXPECT_EQ(lumo::picture::shortestMatchLength(row.pattern), row.length);
    }
}

TEST(PictureRoutes, DownloadOnlyAddresses) {
    const QString prefix = "https://outlink.lumo.example/file/";
    const QString pattern = "https?://screenshot[0-9]*\\.lumo\\.example/";
    // clang-format off
    const struct { const char* url; QString prefix; QString pattern; bool downloadOnly; } rows[] = {
        {"https://outlink.lumo.example/file/x", prefix, pattern, true},
        {"https://outlink.lumo.example/file/", prefix, pattern, true},
        {"https://outlink.lumo.example/other", prefix, pattern, false},
        {"https://outlink.lumo.example/file/x", "", pattern, false},
        {"https://screenshot.lumo.example/x", prefix, pattern, true},
        {"http://screenshot7.lumo.example/x", prefix, pattern, true},
        {"http://screenshot.lumo.example/x", prefix, pattern, false},
        {"https://screenshot7.lumo.example/", prefix, pattern, false},
        {"see https://screenshot7.lumo.example/x", prefix, pattern, false},
        {"https://screenshot7.lumo.example/x", prefix, "(unbalanced", false},
        {"https://screenshot7.lumo.example/x", prefix, "", false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(lumo::picture::isDownloadOnly(row.url, row.prefix, row.pattern),
                  row.downloadOnly);
    }
}

TEST(PictureRoutes, DownloadedFilesAreNamedByTheirDigest) {
    // clang-format off
    const struct { const char* url; const char* suffix; } rows[] = {
        {"https://h/a/b.PNG", ".png"}, {"https://h/a/b.jpeg", ".jpeg"}, {"https://h/a/b.exe", ""},
        {"https://h/a/b", ""}, {"https://h/", ""}, {"https://h/..%2F..%2Fx.png", ".png"},
        {"https://h/a.png?x=1.gif", ".png"}, {"https://h/a.gif#f.bmp", ".gif"},
        {"https://h/a.png/", ""},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        // Suffixes are kept lowercase for .png, .jpeg and .gif. .exe and names without a suffix
        // get none, the query and fragment are ignored, and a trailing slash leaves no suffix.
        EXPECT_EQ(lumo::picture::downloadFileName(row.url), md5(row.url) + row.suffix);
    }
}

TEST(LegacyUiValues, PageNumbers) {
    // clang-format off
    const struct { const char* name; QVariant value; int asInt; uint32_t asUInt; } rows[] = {
        {"int",         7,                     7,       7},
        {"double",      3.9,                   3,       3},
        {"negative",    -3.9,                  -3,      99},
        {"bool",        true,                  1,       1},
        {"text",        "12",                  0,       99},
        {"missing",     QVariant(),            0,       99},
        {"NaN",         qQNaN(),               0,       99},
        {"huge",        1e20,                  INT_MAX, 99},
        {"uint range",  4294967295.0,          INT_MAX, 4294967295u},
        {"beyond uint", 4294967296.0,          INT_MAX, 99},
        {"map",         QVariantMap{{"x", 1}}, 0,       99},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // pageInt truncates toward zero, so -3.9 gives -3. It gives 1 for true, clamps 1e20 and
        // both uint bounds to INT_MAX, and gives 0 for text, missing, NaN and maps.
        EXPECT_EQ(lumo::legacyui::pageInt(row.value), row.asInt);
        // pageUInt keeps 0 through 4294967295, truncated. It falls back to 99 for negatives, text,
        // missing, NaN, maps and 4294967296.
        EXPECT_EQ(lumo::legacyui::pageUInt(row.value, 99), row.asUInt);
    }
}

}  // namespace
