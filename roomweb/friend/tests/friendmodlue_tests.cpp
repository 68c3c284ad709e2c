// "Friend" as the root makes it: the module lists, the children it publishes once the
// channel is joined, the captures, the uploads and the leave acknowledgements.
#include <gtest/gtest.h>

#include <windows.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QtEndian>

#include "gexfw/testing.h"
#include "roomweb/friend/logic/leavechannelproxy.h"
#include "roomweb/friend/logic/logicmodules.h"
#include "roomweb/friend/logic/lumoanchorlogic.h"
#include "roomweb/friend/module/friendconfig.h"
#include "roomweb/friend/service/roleheartbeat.h"
#include "roomweb/friend/tests/friendobjectsfixture.h"
#include "tests/support/systemtempfolder.h"
#include "win32/testing.h"

namespace gt = gexfw::testing;
namespace wt = win32::testing;

namespace {

// The three children published after the channel is joined, checked by name.
const char* const kChildren[] = {"RoleHeartBeat", "LumoAnchorLogic", "LeaveChannelProxy"};

// Before the join, "Friend" is already the parent's property but has no children, and it has
// exactly one subscription, to "channelBeenJoined". Firing that event publishes all three children
// and registers one leave-takeover receiver.
TEST_F(FriendObjectTest, BeforeTheJoinNothingIsPublishedAndTheJoinPublishesTheChildren) {
    FriendModlue* friendObject = makeFriend();
    EXPECT_EQ(parent->property("Friend").value<QObject*>(), friendObject);
    EXPECT_EQ(friendObject->objectName(), "Friend");
    for (const char* name : kChildren)
        EXPECT_FALSE(child(friendObject, name)) << name;
    EXPECT_TRUE(log.contains("wait for join Channel."));
    ASSERT_EQ(client.debus->subscriptions.size(), 1u);
    EXPECT_EQ(client.debus->subscriptions[0].event, "channelBeenJoined");

    joinApp();
    client::testing::fireChannelJoined(*client.debus, kSid, 0);
    EXPECT_TRUE(log.contains("entrance. templateId=7"));
    for (const char* name : kChildren) {
        QObject* published = child(friendObject, name);
        ASSERT_TRUE(published) << name;
        EXPECT_EQ(published->objectName(), name);
    }
    // The published proxy and bridge are the same objects the logic accessors return, not copies.
    EXPECT_EQ(child(friendObject, "LeaveChannelProxy"), &logic::leaveChannelProxy());
    EXPECT_EQ(child(friendObject, "LumoAnchorLogic"), &logic::anchorLogic());
    EXPECT_EQ(client.channel->leaveTakeoverReceivers(), 1u);
}

// When the join came first, the children are published at creation. The heartbeat has no QObject
// parent, and a second init keeps the same heartbeat and still one receiver.
TEST_F(FriendObjectTest, ASecondInitAfterTheJoinMakesNoSecondHeartbeat) {
    joinApp();
    FriendModlue* friendObject = makeFriend();
    QObject* heartbeat = child(friendObject, "RoleHeartBeat");
    ASSERT_TRUE(qobject_cast<service::RoleHeartBeat*>(heartbeat));
    EXPECT_FALSE(heartbeat->parent());
    friendObject->init();
    EXPECT_EQ(child(friendObject, "RoleHeartBeat"), heartbeat);
    EXPECT_EQ(friendObject->findChildren<service::RoleHeartBeat*>().size(), 0);
    EXPECT_EQ(client.channel->leaveTakeoverReceivers(), 1u);
}

// A missing ticket service logs one load exception and leaves out only the bridge.
TEST_F(FriendObjectTest, WithoutTheTicketServiceTheOtherChildrenArePublished) {
    client::testing::removeService("com.lumo.commoncomponentlevelservice");
    joinApp();
    FriendModlue* friendObject = makeFriend();
    EXPECT_EQ(log.find("load exception: Invalid service or interface!").size(), 1u);
    EXPECT_TRUE(child(friendObject, "RoleHeartBeat"));
    EXPECT_TRUE(child(friendObject, "LeaveChannelProxy"));
    EXPECT_FALSE(child(friendObject, "LumoAnchorLogic"));
    EXPECT_EQ(client.channel->leaveTakeoverReceivers(), 1u);
}

// After the modules are unloaded, both acknowledgements return an invalid QVariant and log. init
// logs twice more but still publishes the heartbeat.
TEST_F(FriendObjectTest, WithoutTheModulesThePageCallsAnswerAndLog) {
    joinApp();
    FriendModlue* friendObject = makeFriend();
    mf::ModulesManager::unLoad();
    kzbase::testing::clearLog();
    EXPECT_FALSE(friendObject->leaveChannelEventAck(1).isValid());
    EXPECT_FALSE(friendObject->leaveChannelUserAck(1).isValid());
    friendObject->init();
    EXPECT_EQ(log.find("！！！！！！！！Referenced Module Is Invalid!").size(), 4u)
        << "the two acknowledgements, then the bridge and the proxy in init";
    EXPECT_TRUE(child(friendObject, "RoleHeartBeat"));
}

// The client name set on the bridge prefixes every message sent over the links. After
// initChannelRsp, two messages have gone out, the first of them initChannelReq.
TEST_F(FriendObjectTest, TheBridgeTalksOverTheChannelsLinksAndStopsItsPublicationWithTheModule) {
    FakeLinks* links = giveChannelLinks();
    joinApp();
    FriendModlue* friendObject = makeFriend();
    auto* bridge = qobject_cast<LumoAnchorLogic*>(child(friendObject, "LumoAnchorLogic"));
    ASSERT_TRUE(bridge);
    bridge->setClientName(QStringLiteral("caster"));
    bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
    links->deliver(R"({"cmd":"initChannelRsp","result":0})");
    ASSERT_EQ(links->sent.size(), 2u);
    EXPECT_EQ(links->sent[0].rfind("caster {\"cmd\":\"initChannelReq\"", 0), 0u);
    links->sent.clear();
    // The links outlive "Friend" here: the module's stop is heard.
    links->setParent(nullptr);
    // The links are freed at the end of the test, after the stop message has been recorded.
    std::unique_ptr<FakeLinks> kept(links);
    // Deleting "Friend" sends one queryPublishInfoResp with publish 0, logs the unload and removes
    // the leave-takeover receiver.
    delete friendObject;
    EXPECT_EQ(kept->sent,
              std::vector<std::string>{
                  R"(caster {"cmd":"queryPublishInfoResp","publish":0,"cookie":9999})"});
    EXPECT_TRUE(log.contains("MF_Entry unload begin --------"));
    EXPECT_EQ(client.channel->leaveTakeoverReceivers(), 0u);
}

// ---- The leave ----------------------------------------------------------------------

TEST_F(FriendObjectTest, ALeaveIsTakenOverAcknowledgedAndConfirmed) {
    // With the handle flag set, a takeover emits sigChannelWantToLeave once. The event
    // acknowledgement stops the proxy's timer.
    joinApp();
    FriendModlue* friendObject = makeFriend();
    auto* proxy = qobject_cast<logic::LeaveChannelProxy*>(child(friendObject, "LeaveChannelProxy"));
    ASSERT_TRUE(proxy);
    QSignalSpy wantToLeave(proxy, &logic::LeaveChannelProxy::sigChannelWantToLeave);
    proxy->setHandleFlag(true);
    client.channel->deliverLeaveTakeover({});
    ASSERT_EQ(wantToLeave.size(), 1);
    friendObject->leaveChannelEventAck(QVariant());
    EXPECT_FALSE(proxy->findChild<QTimer*>()->isActive());
    EXPECT_TRUE(log.contains("entreance."));
    // The confirmation lets the leave go on; the leave ends the entry, "Friend" and the
    // proxy with it, inside the client's call.
    client.channel->leaving = [&] { parent.reset(); };
    // friendObject is destroyed inside this call and must not be used after it.
    const QVariant answer = friendObject->leaveChannelUserAck(QVariant());
    EXPECT_FALSE(answer.isValid());
    EXPECT_FALSE(parent);
    EXPECT_EQ(client.channel->calls.calls().filter("continueLeaveChannel").size(), 1);
    // Once the proxy is gone, its accessor throws rather than returning a dangling reference.
    EXPECT_THROW(logic::leaveChannelProxy(), std::runtime_error);
}

// ---- Captures -----------------------------------------------------------------------

class FriendCaptureTest : public FriendObjectTest {
protected:
    // One monitor of 800 x 600 in one colour, with the pointer on it.
    FriendCaptureTest() {
        // Fixed monitor, desktop pixels and pointer make the captures' sizes deterministic.
        wt::setMonitors({{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 560}}});
        wt::setDesktop(RECT{0, 0, 800, 600}, std::vector<uint32_t>(800 * 600, 0x00336699));
        wt::setCursorPos(100, 100);
    }

    SystemTempFolder systemTemp{dir.filePath(QStringLiteral("systemp"))};
};

// Default names in the cache folder under the application data: the screen gives the whole 800 x
// 600 desktop as JPEG, and the area from the origin gives 100 x 50.
TEST_F(FriendCaptureTest, CapturesGoToTheirDefaultFilesInTheCache) {
    FriendModlue* friendObject = makeFriend();
    const QString cache = giveAppData() + "/kyzel/lumo/cache/";
    const QVariantMap screen = friendObject->screenCapture();
    EXPECT_EQ(screen, (QVariantMap{{"ret", true}, {"path", cache + "tmpScreen.jpg"}}));
    EXPECT_EQ(QImage(cache + "tmpScreen.jpg").size(), QSize(800, 600));
    EXPECT_EQ(QByteArray(QImageReader(cache + "tmpScreen.jpg").format()), "jpeg");
    EXPECT_TRUE(log.contains("path=" + (cache + "tmpScreen.jpg").toStdString()));
    const QVariantMap area = friendObject->areaCapture(0, 0, 100, 50);
    EXPECT_EQ(area, (QVariantMap{{"ret", true}, {"path", cache + "areaCapture.jpg"}}));
    EXPECT_EQ(QImage(cache + "areaCapture.jpg").size(), QSize(100, 50));
}

// Allowed are the cache folder with its subfolders and the temp path. "../.." escaping the cache,
// a sibling whose name only starts like "cache", other folders and relative paths are refused. The
// result always echoes the given path, and a file exists only when "ret" is true.
TEST_F(FriendCaptureTest, APagesPathMustLieWherePagesMayWrite) {
    FriendModlue* friendObject = makeFriend();
    const QString cache = giveAppData() + "/kyzel/lumo/cache";
    const QString temp = dir.filePath("temp");
    kzutility::testing::setTempPath((temp + "/").toStdWString());
    // clang-format off
    const struct {
        QString path;
        bool written;
    } rows[] = {
        {cache + "/mine.jpg",                  true},
        {cache + "/deeper/mine.jpg",           true},
        {temp + "/shot.jpg",                   true},
        {cache + "/../../outside.jpg",         false},
        {cache + "x/mine.jpg",                 false},
        {dir.filePath("elsewhere/evil.jpg"),   false},
        {"relative.jpg",                       false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const QVariantMap result = friendObject->areaCapture(0, 0, 16, 16, row.path);
        EXPECT_EQ(result, (QVariantMap{{"ret", row.written}, {"path", row.path}}));
        EXPECT_EQ(QFileInfo::exists(row.path), row.written);
    }
}

// Without an application data folder, even an explicit path is refused, and the screen capture
// returns an empty path.
TEST_F(FriendCaptureTest, WithoutAnApplicationDataFolderNothingIsWritten) {
    FriendModlue* friendObject = makeFriend();
    EXPECT_EQ(friendObject->screenCapture(), (QVariantMap{{"ret", false}, {"path", ""}}));
    EXPECT_FALSE(
        friendObject->areaCapture(0, 0, 5, 5, dir.filePath("a.jpg")).value("ret").toBool());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a.jpg")));
}

// ---- Uploads ------------------------------------------------------------------------

class FriendUploadTest : public FriendObjectTest {
protected:
    // A picture in the test's folder; its path.
    QString picture(const QString& name, const QSize& size = QSize(3, 2), const char* text = "") {
        // A 3 x 2 picture of one colour. The optional text is stored in the file to put chosen
        // bytes inside the picture data.
        QImage image(size, QImage::Format_ARGB32);
        image.fill(0xff3366cc);
        if (*text)
            image.setText(QStringLiteral("note"), QString::fromLatin1(text));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
};

// The body's parts around the picture, which is checked by decoding it.
void expectForm(const QByteArray& body, const QString& bucket, const QString& storedName) {
    // The same boundary the upload's Content-Type header names.
    const QByteArray d = "----MFCefBoundarykmyQFSh7f9SoshX4--";
    // The parts in order: bucket, uid 50001, then the file part declared as PNG.
    const QByteArray head = d + "\r\nContent-Disposition: form-data; name=\"bucket\"\r\n\r\n" +
                            bucket.toLatin1() + "\r\n" + d +
                            "\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n50001\r\n" +
                            d + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                            storedName.toLatin1() + "\"\r\nContent-Type: image/png\r\n\r\n";
    const QByteArray tail = "\r\n" + d + "--";
    ASSERT_TRUE(body.startsWith(head)) << body.left(head.size() + 20).toStdString();
    ASSERT_TRUE(body.endsWith(tail));
    // The bytes between head and tail are decoded, so the source picture must be re-encoded as PNG
    // with its size and pixels kept.
    const QByteArray png = body.mid(head.size(), body.size() - head.size() - tail.size());
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(1, 1), 0xff3366ccu);
}

// Ids are consecutive from a non-zero first one. The bucket defaults to "razaruzizid", while the
// stored name always starts with "razaruzizid_50001_" and ends in ".jpg".
TEST_F(FriendUploadTest, UploadsSendThePictureAsPngUnderTheirIds) {
    FriendModlue* friendObject = makeFriend();
    const QString path = picture("shot.bmp");
    const DWORD before = GetTickCount();
    const quint32 first = friendObject->uploadImage(path);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(friendObject->uploadImage(path, "mine"), first + 1);
    const DWORD after = GetTickCount();
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), 2);
    const QStringList buckets{"razaruzizid", "mine"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const gt::HttpCall& call = calls[i];
        EXPECT_EQ(call.kind, "get");
        EXPECT_EQ(call.url, "https://fs.lumo.example/fs/uploadfile");
        EXPECT_EQ(call.tag, "CefMFImageUpload@@");
        EXPECT_EQ(call.cachePolicy, 0);
        EXPECT_TRUE(call.flag);
        EXPECT_TRUE(call.https);
        EXPECT_EQ(
            call.headers,
            (QList<QPair<QString, QString>>{
                {"Content-Type", "multipart/form-data; boundary=--MFCefBoundarykmyQFSh7f9SoshX4--"},
                {"User-Agent",
                 "Mozilla/5.0 (Windows NT 6.2; WOW64) AppleWebKit/537.36 (KHTML, like "
                 "Gecko) Chrome/49.0.2623.110 Safari/537.36"}}));
        EXPECT_EQ(call.slot, "1on_uploadResponse(bool)");
        // 28 is the length of `filename="razaruzizid_50001_`: 10 + 11 + 7 characters.
        const int at = call.body.indexOf("filename=\"razaruzizid_50001_") + 28;
        const DWORD tick = call.body.mid(at, call.body.indexOf(".jpg\"", at) - at).toUInt();
        // The number in the name is the tick count at the upload, so it must lie between the two
        // readings.
        EXPECT_TRUE(tick >= before && tick <= after) << tick;
        expectForm(call.body, buckets[i], QStringLiteral("razaruzizid_50001_%1.jpg").arg(tick));
    }
}

// Every reply, good or not, emits imgUplaodDone with the request's id and the url found, or
// whatever the case expects.
TEST_F(FriendUploadTest, EachReplyComesBackUnderItsOwnId) {
    FriendModlue* friendObject = makeFriend();
    QSignalSpy done(friendObject, &FriendModlue::imgUplaodDone);
    const QString path = picture("shot.png");
    for (const UploadReplyCase& row : uploadReplyCases()) {
        SCOPED_TRACE(row.name);
        kzbase::testing::clearLog();
        const quint32 id = friendObject->uploadImage(path);
        ASSERT_TRUE(gt::answerHttp(gt::httpCalls().size() - 1, {row.success, {}, row.body, {}}));
        ASSERT_FALSE(done.isEmpty());
        EXPECT_EQ(done.takeLast(), (QVariantList{id, row.url}));
        EXPECT_EQ(log.contains("图片上次返回参数无效: "), row.notJsonLogged);
        EXPECT_TRUE(log.contains("data.data()=" + row.body.toStdString()));
        EXPECT_EQ(log.find("id=").at(0).function, "FriendModlue::on_uploadResponse");
    }
    // An answer inside the manager's call still carries its id.
    gt::setHttpAnswerInCall([](const gt::HttpCall&) {
        return gt::HttpAnswer{true, {}, R"({"url":"u"})", {}};
    });
    const quint32 id = friendObject->uploadImage(path);
    EXPECT_NE(id, 0u);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0], (QVariantList{id, "u"}));
}

// After setTestServer() the upload goes to the test host.
TEST_F(FriendUploadTest, TheTestServerTakesUploadsOnceChosen) {
    FriendModlue* friendObject = makeFriend();
    friendObject->setTestServer();
    EXPECT_TRUE(mf::config::isTestServer());
    friendObject->uploadImage(picture("shot.png"));
    EXPECT_EQ(gt::httpCalls().at(0).url, "https://fs-test.lumo.example/fs/uploadfile");
}

// Each refused input returns 0 and sends nothing: a missing file, undecodable bytes, too many
// pixels, the boundary inside the picture bytes, and CR, LF or the boundary in the bucket.
TEST_F(FriendUploadTest, NothingIsSentForWhatIsNoSafePicture) {
    FriendModlue* friendObject = makeFriend();
    const QString good = picture("good.png");
    const quint32 before = friendObject->uploadImage(good);
    // A bitmap header that states 20000 x 20000 pixels, with nothing behind it.
    QByteArray huge(54, '\0');
    huge[0] = 'B';
    huge[1] = 'M';
    qToLittleEndian<quint32>(54, huge.data() + 10);
    qToLittleEndian<quint32>(40, huge.data() + 14);
    qToLittleEndian<qint32>(20000, huge.data() + 18);
    qToLittleEndian<qint32>(20000, huge.data() + 22);
    qToLittleEndian<quint16>(1, huge.data() + 26);
    qToLittleEndian<quint16>(24, huge.data() + 28);
    // clang-format off
    const struct {
        const char* name;
        QString path;
        QString bucket;
    } rows[] = {
        {"missing file",            dir.filePath("none.png"),                        ""},
        {"not a picture",           file("text.png", "just text"),                   ""},
        {"too many pixels",         file("huge.bmp", huge),                          ""},
        {"boundary in the picture", picture("b.png", QSize(3, 2),
                                            "--MFCefBoundarykmyQFSh7f9SoshX4--"),    ""},
        {"line feed in the bucket", good,                                            "a\nb"},
        {"return in the bucket",    good,                                            "a\rb"},
        {"boundary in the bucket",  good,          "x--MFCefBoundarykmyQFSh7f9SoshX4--"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(friendObject->uploadImage(row.path, row.bucket), 0u);
    }
    // Only the first good upload was sent.
    EXPECT_EQ(gt::httpCalls().size(), 1);
    // Refused calls use up no id, and the counter is shared by every Friend in the process.
    EXPECT_EQ(friendObject->uploadImage(good), before + 1) << "no id was used";
    EXPECT_EQ(makeFriend()->uploadImage(good), before + 2) << "a later Friend reuses no id";
}

// Run in a fresh process, as the fixture header requires for a first use of an id. Both a zero uid
// and a missing common service give 0 with no request.
TEST_F(FriendUploadTest, WithoutAUidNothingIsSent) {
    friendtest::inFreshProcess([&] {
        client.auth->uid = 0;
        FriendModlue* friendObject = makeFriend();
        EXPECT_EQ(friendObject->uploadImage(picture("shot.png")), 0u);
        client::testing::removeService("com.lumo.commonservice");
        EXPECT_EQ(friendObject->uploadImage(picture("shot.png")), 0u);
        EXPECT_TRUE(gexfw::testing::httpCalls().isEmpty());
    });
}

}  // namespace
