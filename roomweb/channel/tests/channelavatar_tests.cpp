// The own avatar: where its address comes from, the picture file it is read from, and
// what pages are told while the picture is missing and once it decodes.
#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "gexfw/testing.h"
#include "roomweb/channel/lumochannelavatarlogo.h"
#include "roomweb/channel/tests/addonsfixture.h"
#include "roomweb/core/cachefiles.h"

namespace {

namespace gt = gexfw::testing;

// The own user (50001 in these replies) is queried for its logo fields. `%1` is the context string
// the object passes with its query.
const QString kQueryCall = QStringLiteral(
    "query({50001},0,{logo_index,custom_logo,hd_logo_100,hd_logo_144,hd_logo_640,id},%1)");

class AvatarTest : public AddonTest {
protected:
    // The caller takes the returned object; every test wraps it in a `unique_ptr`.
    LumoChannelAvatarLogo* makeAvatar() {
        return new LumoChannelAvatarLogo(channel.get(), getComRoot());
    }
    // Sets what the IM bus answers for the own logo index, the 100-pixel address and the plain
    // address.
    static void setOwnLogo(int index, const QString& url100, const QString& url) {
        gt::setBusAnswer("ImService", "IMessenger", "getImLogoIndex", index);
        gt::setBusAnswer("ImService", "IMessenger", "getImLogoUrlOfSize100", url100);
        gt::setBusAnswer("ImService", "IMessenger", "getImLogoUrl", url);
    }
    // The context text of the last query.
    QString context() const { return QString::fromStdString(users.userInfoQuery->lastContext); }
    // A reply whose one user is `inner` (a JSON object's text).
    static std::string replyOf(const std::string& inner) {
        // Each user in `uinfos` is a JSON string holding an object, so quotes are escaped.
        // `{"id":"1"}` becomes `{"uinfos":["{\"id\":\"1\"}"]}`. Backslashes are left as they are.
        QByteArray quoted = QByteArray::fromStdString(inner).replace("\"", "\\\"");
        return "{\"uinfos\":[\"" + quoted.toStdString() + "\"]}";
    }
};

// The arguments of `avatarChanged`, in signal order.
struct Emission {
    qreal uid;
    quint32 index;
    QString url;
    QString firstFrame;
    quint32 frames;
    quint32 totalTime;
};
Emission emissionAt(const QSignalSpy& spy, int i) {
    const QList<QVariant>& a = spy.at(i);
    return {a[0].toDouble(), a[1].toUInt(), a[2].toString(),
            a[3].toString(), a[4].toUInt(), a[5].toUInt()};
}

// A null `QImage` is returned for anything that is not a base64 PNG data URL, and its (0,0) size
// is what the rows below compare against.
QImage imageOfDataUrl(const QString& url) {
    const QString prefix = QStringLiteral("data:image/png;base64,");
    if (!url.startsWith(prefix))
        return QImage();
    return QImage::fromData(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), "PNG");
}

// The file name is the MD5 hex of the address's Latin-1 bytes, so "é" hashes as one byte. It lies
// under `cache/imheadphoto`, which `avatarFile` creates.
TEST_F(AvatarTest, AFileIsNamedByTheHashOfTheAddressUnderTheCache) {
    const QString url = QStringLiteral("http://img.lumo.example/h\u00e9ad.gif");
    const QString expected =
        dir.filePath("cache") + "/imheadphoto/" +
        QCryptographicHash::hash(url.toLatin1(), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(lumo::avatarFile(url), expected);
    EXPECT_TRUE(QDir(dir.filePath("cache/imheadphoto")).exists()) << "the folder is made";
}

// Without a logo of the IM account the avatar is asked of the client; only the reply to
// this object about the own user counts, and its 100-pixel picture comes first.
TEST_F(AvatarTest, WithoutAnImLogoTheReplyOfTheQueryGivesTheAvatar) {
    // The rows fix the preference order: `hd_logo_100` before `custom_logo`, and `custom_logo`
    // before `hd_logo_144`. `hd_logo_640` is shown used when it is the only address. The index
    // comes from `logo_index` and is 0 when absent.
    struct Row {
        const char* name;
        uint32_t code;
        std::string json;
        bool otherContext;
        bool emitted;
        QString url;
        quint32 index;
        const char* logged;
    };
    // clang-format off
    const Row rows[] = {
        {"100 pixels before custom", 0, replyOf(R"({"hd_logo_100":"http://a/100","custom_logo":"http://a/c","logo_index":"3","id":"50001"})"), false, true, "http://a/100", 3, nullptr},
        {"custom before 144",        0, replyOf(R"({"custom_logo":"http://a/c","hd_logo_144":"http://a/144","id":"50001"})"),                  false, true, "http://a/c", 0, nullptr},
        {"640 last",                 0, replyOf(R"({"hd_logo_640":"http://a/640","logo_index":"7","id":"50001"})"),                            false, true, "http://a/640", 7, nullptr},
        {"another user",             0, replyOf(R"({"hd_logo_100":"http://a/100","id":"50002"})"),                                             false, false, "", 0, "id = 50002 is not the own uid"},
        {"another context",          0, replyOf(R"({"hd_logo_100":"http://a/100","id":"50001"})"),                                             true,  false, "", 0, "is not this object's"},
        {"a failed query",           5, replyOf(R"({"hd_logo_100":"http://a/100","id":"50001"})"),                                             false, false, "", 0, "on_getUserInfoResponse resCode = 5"},
        {"no JSON",                  0, "uinfos",                                                                                               false, false, "", 0, "on_getUserInfoResponse doc.load = false"},
        {"no users",                 0, R"({"uinfos":[]})",                                                                                     false, false, "", 0, "on_getUserInfoResponse doc.getarray = false"},
        {"users not in an array",    0, R"({"uinfos":{}})",                                                                                     false, false, "", 0, "on_getUserInfoResponse doc.getarray = false"},
        {"a user that is no object", 0, R"({"uinfos":["[1]"]})",                                                                               false, false, "", 0, "uinfos[0] is no object"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        users.userInfoQuery->calls.clear();
        std::unique_ptr<LumoChannelAvatarLogo> avatar(makeAvatar());
        QSignalSpy changed(avatar.get(), &LumoChannelAvatarLogo::avatarChanged);
        EXPECT_TRUE(avatar->initialize());
        // `initialize` returns true and sends exactly one query, carrying this object's own
        // context. Nothing is emitted before the reply.
        EXPECT_EQ(users.userInfoQuery->calls.calls(), QStringList{kQueryCall.arg(context())});
        EXPECT_EQ(changed.size(), 0);

        // Appending "0" gives a context that differs from the object's, so that reply must be
        // ignored.
        const std::string ctx =
            row.otherContext ? context().toStdString() + "0" : context().toStdString();
        // The reply is delivered synchronously, so the emission count can be checked right away.
        users.userInfoQuery->reply(row.code, row.json, ctx);
        ASSERT_EQ(changed.size(), row.emitted ? 1 : 0);
        if (row.emitted) {
            const Emission e = emissionAt(changed, 0);
            EXPECT_EQ(e.uid, qreal(kMyUid));
            EXPECT_EQ(e.index, row.index);
            EXPECT_EQ(e.url, row.url);
        }
        if (row.logged) {
            EXPECT_TRUE(log.contains(row.logged));
        }
    }
}

// Two objects ask at once: each hears only the reply to its own query.
TEST_F(AvatarTest, EachObjectTakesOnlyTheReplyToItsOwnQuery) {
    // Both objects query in turn, and the contexts must differ for the replies to be told apart.
    std::unique_ptr<LumoChannelAvatarLogo> first(makeAvatar()), second(makeAvatar());
    QSignalSpy firstChanged(first.get(), &LumoChannelAvatarLogo::avatarChanged);
    QSignalSpy secondChanged(second.get(), &LumoChannelAvatarLogo::avatarChanged);
    first->initialize();
    const std::string firstContext = context().toStdString();
    second->initialize();
    ASSERT_NE(context().toStdString(), firstContext);
    users.userInfoQuery->reply(0, replyOf(R"({"custom_logo":"http://a/c","id":"50001"})"),
                               firstContext);
    EXPECT_EQ(firstChanged.size(), 1);
    EXPECT_EQ(secondChanged.size(), 0);
}

// The IM account's logo is told at once, its 100-pixel address before the plain one.
TEST_F(AvatarTest, TheImLogoIsToldWithoutAQuery) {
    // With an IM logo set, no query is sent and one emission comes at once without frames. An
    // index with no address is still told, with an empty address.
    struct Row {
        const char* name;
        int index;
        QString url100;
        QString url;
        QString told;
    };
    // clang-format off
    const Row rows[] = {
        {"100 pixels first", 4, "http://a/100", "http://a/p", "http://a/100"},
        {"the plain one",    0, "",             "http://a/p", "http://a/p"},
        {"an index alone",   9, "",             "",           ""},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        users.userInfoQuery->calls.clear();
        setOwnLogo(row.index, row.url100, row.url);
        std::unique_ptr<LumoChannelAvatarLogo> avatar(makeAvatar());
        QSignalSpy changed(avatar.get(), &LumoChannelAvatarLogo::avatarChanged);
        avatar->initialize();
        EXPECT_TRUE(users.userInfoQuery->calls.calls().isEmpty());
        ASSERT_EQ(changed.size(), 1);
        const Emission e = emissionAt(changed, 0);
        EXPECT_EQ(e.index, quint32(row.index));
        EXPECT_EQ(e.url, row.told);
        EXPECT_EQ(e.firstFrame, "");
        EXPECT_EQ(e.frames, 0u);
    }
}

// A change of the IM information or a new head picture of the own user asks again; a
// picture of another user does not.
TEST_F(AvatarTest, NoticesOfTheOwnPictureAskAgain) {
    // Two `initialize` calls send two queries but connect the IM signal once. One IM change plus
    // one custom and one dynamic head of the own user make 2+1+1+1 = 5 queries. Heads of another
    // user add none.
    std::unique_ptr<LumoChannelAvatarLogo> avatar(makeAvatar());
    avatar->initialize();
    avatar->initialize();
    ASSERT_EQ(users.userInfoQuery->calls.calls().size(), 2);
    EXPECT_EQ(gt::fireBusSignal("ImService", "imInformationChanged", {QStringLiteral("x")}), 1)
        << "connected once";
    users.userInfoQuery->customHeadArrived(kMyUid);
    users.userInfoQuery->dynamicHeadArrived(kMyUid);
    EXPECT_EQ(users.userInfoQuery->calls.calls().size(), 5);
    users.userInfoQuery->customHeadArrived(kOtherUid);
    users.userInfoQuery->dynamicHeadArrived(kOtherUid);
    EXPECT_EQ(users.userInfoQuery->calls.calls().size(), 5);
    // Destroying the object leaves no receiver on the IM signal and none on the head notices.
    avatar.reset();
    EXPECT_EQ(gt::fireBusSignal("ImService", "imInformationChanged", {QStringLiteral("x")}), 0);
    EXPECT_EQ(users.userInfoQuery->headReceivers(), 0u);
}

// A picture not yet downloaded is told without frames at once, and with them at the first
// tick that finds it readable; then the timer stops.
TEST_F(AvatarTest, AMissingPictureIsToldAgainOnceItDecodes) {
    // The first emission carries the address but no frames. Nothing more is told while the file is
    // missing. After the file is written, a timer tick within three seconds tells it again with
    // the GIF's 2 frames and a total time of 250, then stops.
    const QString url = QStringLiteral("http://img.lumo.example/a.gif");
    setOwnLogo(2, url, "");
    std::unique_ptr<LumoChannelAvatarLogo> avatar(makeAvatar());
    QSignalSpy changed(avatar.get(), &LumoChannelAvatarLogo::avatarChanged);
    avatar->initialize();
    ASSERT_EQ(changed.size(), 1);
    Emission e = emissionAt(changed, 0);
    EXPECT_EQ(e.url, url);
    EXPECT_EQ(e.firstFrame, "");
    EXPECT_EQ(e.frames, 0u);
    EXPECT_EQ(e.totalTime, 0u);

    QTest::qWait(450);
    EXPECT_EQ(changed.size(), 1) << "nothing is told while the file is missing";
    ASSERT_TRUE(writeFile(lumo::avatarFile(url), twoFrameGif()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 2; }, 3000));
    e = emissionAt(changed, 1);
    EXPECT_EQ(e.uid, qreal(kMyUid));
    EXPECT_EQ(e.index, 2u);
    EXPECT_EQ(e.url, url);
    EXPECT_EQ(e.frames, 2u);
    EXPECT_EQ(e.totalTime, 250u);
    // The first frame is sent as a PNG data URL; for this GIF it is one black pixel.
    const QImage first = imageOfDataUrl(e.firstFrame);
    ASSERT_EQ(first.size(), QSize(1, 1));
    EXPECT_EQ(QColor(first.pixel(0, 0)), QColor(Qt::black));
    EXPECT_TRUE(log.contains("on_avtarTimeout movie.isValid() == true"));

    QTest::qWait(450);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.size(), 2) << "the timer stopped";
}

// A still picture is one frame; a picture cut short is told without frames and tried again.
TEST_F(AvatarTest, StillAndPartialPictures) {
    // A 4x3 PNG decodes as one frame of its own size. The first 62 bytes of the GIF and plain text
    // both decode to nothing: they are told without frames, logged, and the retries stay silent.
    QByteArray png;
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(QColor(10, 200, 30));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    struct Row {
        const char* name;
        QByteArray bytes;
        quint32 frames;
        QSize size;
    };
    // clang-format off
    const Row rows[] = {
        {"a still PNG",       png,                         1, QSize(4, 3)},
        {"a GIF cut short",   twoFrameGif().left(62),      0, QSize(0, 0)},
        {"no picture at all", QByteArray("not a picture"), 0, QSize(0, 0)},
    };
    // clang-format on
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A distinct address per row, since the file read is named by the address's hash.
        const QString url = QStringLiteral("http://img.lumo.example/%1").arg(++n);
        ASSERT_TRUE(writeFile(lumo::avatarFile(url), row.bytes));
        setOwnLogo(0, url, "");
        std::unique_ptr<LumoChannelAvatarLogo> avatar(makeAvatar());
        QSignalSpy changed(avatar.get(), &LumoChannelAvatarLogo::avatarChanged);
        avatar->initialize();
        ASSERT_EQ(changed.size(), 1);
        const Emission e = emissionAt(changed, 0);
        EXPECT_EQ(e.frames, row.frames);
        EXPECT_EQ(imageOfDataUrl(e.firstFrame).size(), row.size);
        if (row.frames == 0) {
            EXPECT_EQ(e.firstFrame, "");
            EXPECT_TRUE(log.contains("movie.isValid() == false"));
            // The retry keeps failing quietly on what cannot decode.
            QTest::qWait(250);
            EXPECT_EQ(changed.size(), 1);
        }
    }
}

// An empty address stops the retries of an earlier one.
TEST_F(AvatarTest, AnEmptyAddressStopsTheRetries) {
    // Re-querying with empty addresses tells an empty address and ends the retries. Writing the
    // earlier file afterwards then brings no further emission.
    const QString url = QStringLiteral("http://img.lumo.example/late.gif");
    setOwnLogo(1, url, "");
    std::unique_ptr<LumoChannelAvatarLogo> avatar(makeAvatar());
    QSignalSpy changed(avatar.get(), &LumoChannelAvatarLogo::avatarChanged);
    avatar->initialize();
    setOwnLogo(1, "", "");
    avatar->queryUsersInfos();
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(emissionAt(changed, 1).url, "");
    ASSERT_TRUE(writeFile(lumo::avatarFile(url), twoFrameGif()));
    QTest::qWait(450);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.size(), 2);
}

}  // namespace
