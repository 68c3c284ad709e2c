// The channel's bulletin panel as a page uses it, driven through its meta-object by name
// as the JavaScript binding does, with the feeds answered by the stand-in HTTP manager.
// It links no code of roomweb.
#include "lumoclient_bulletin.h"

#include <QMetaObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

#include "gexfw/testing.h"
#include "lumoclient_channel.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

// This one id serves as the queue head, the card user and the subject of the follow signals, so
// the card and the follow answers refer to the same user.
constexpr uint64_t kHead = 50002;

// Each slot's parameter list must match its signal in listen exactly, including the unnamed
// parameters onCard ignores, or the by-name connection fails.
class BulletinPage : public QObject {
    Q_OBJECT
public slots:
    void onText(QString text) {
        std::printf("  bulletinContentChanged(\"%s\")\n", qPrintable(text));
    }
    void onEditRight(bool flag) { std::printf("  canEditBulletin(%s)\n", flag ? "true" : "false"); }
    // The uid arrives as qreal and prints with %.0f. levelInfo goes through shown, so its nested
    // maps print in key order.
    void onCard(QString nick, QString, qreal uid, bool, int gender, quint32, quint32,
                QVariantMap levelInfo, QVariantMap) {
        std::printf("  airCardInfoChanged(\"%s\", %.0f, gender %d, %s)\n", qPrintable(nick), uid,
                    gender, qPrintable(shown(levelInfo)));
    }
    // The texts print in the order the signal delivers them, which shows how the bulletin ordered
    // the priorities.
    void onAds(QVariantList ads) {
        QStringList texts;
        for (const QVariant& ad : ads)
            texts << ad.toMap().value("text").toString();
        std::printf("  setBulletinAdvInfo([%s])\n", qPrintable(texts.join(", ")));
    }
    void onLive(QVariantList shows) {
        QStringList items;
        for (const QVariant& show : shows)
            items << shown(show);
        std::printf("  setBulletinLiveShowInfo([%s])\n", qPrintable(items.join(", ")));
    }
    void onFollow(int num, bool isFollow) {
        std::printf("  followStatusChanged(%d, %s)\n", num, isFollow ? "true" : "false");
    }
};

void listen(QObject* bulletin, BulletinPage* page) {
    QObject::connect(bulletin, SIGNAL(bulletinContentChanged(QString)), page,
                     SLOT(onText(QString)));
    QObject::connect(bulletin, SIGNAL(canEditBulletin(bool)), page, SLOT(onEditRight(bool)));
    QObject::connect(bulletin,
                     SIGNAL(airCardInfoChanged(QString, QString, qreal, bool, int, quint32, quint32,
                                               QVariantMap, QVariantMap)),
                     page,
                     SLOT(onCard(QString, QString, qreal, bool, int, quint32, quint32, QVariantMap,
                                 QVariantMap)));
    QObject::connect(bulletin, SIGNAL(setBulletinAdvInfo(QVariantList)), page,
                     SLOT(onAds(QVariantList)));
    QObject::connect(bulletin, SIGNAL(setBulletinLiveShowInfo(QVariantList)), page,
                     SLOT(onLive(QVariantList)));
    QObject::connect(bulletin, SIGNAL(followStatusChanged(int, bool)), page,
                     SLOT(onFollow(int, bool)));
}

// Answers the feed's last request with `body`.
void answerFeed(const char* tag, const QByteArray& body) {
    // lastHttpCall gives the index of the newest request with this tag, or a negative value when
    // none was made. Only that request is answered, and older requests with the same tag stay
    // open.
    const int index = gt::lastHttpCall(QLatin1String(tag));
    if (index < 0) {
        std::printf("  no request tagged %s\n", tag);
        return;
    }
    std::printf("  GET %s\n", qPrintable(gt::httpCalls()[index].url));
    // Only the body is set; the answer's other fields keep their defaults.
    gt::HttpAnswer answer;
    answer.body = body;
    gt::answerHttp(index, answer);
}

void showFollow(QObject* bulletin, ct::ChannelFollow& follow) {
    std::printf("lumoclient: the client tells the card user's followers; the page follows\n");
    // The follower count (10) and the not-following state for kHead are announced before the first
    // requestFollow. Each requestFollow is then completed by the matching arrival signal.
    emit follow.followInfoInited(kHead, 10, false);
    QMetaObject::invokeMethod(bulletin, "requestFollow");
    emit follow.followDataArrived(0, kHead, 0);
    std::printf("lumoclient: and unfollows\n");
    QMetaObject::invokeMethod(bulletin, "requestFollow");
    emit follow.unfollowDataArrived(0, kHead);
    // Only recorded calls containing "setFollowing" print, which shows what the two requestFollow
    // calls asked of the follow feature.
    std::printf("  the follow feature was asked: %s\n",
                qPrintable(follow.calls.calls().filter("setFollowing").join(", ")));
}

}  // namespace

void walkBulletin(const ct::Client& client, ct::ChannelMaiXuList& queue) {
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    QObject* bulletin = channel ? channel->property("ChannelBulletin").value<QObject*>() : nullptr;
    if (!bulletin) {
        std::printf("lumoclient: no bulletin object\n");
        return;
    }
    // The returned struct holds the follow fake that showFollow drives at the end.
    ct::BulletinServices services = ct::installBulletinServices();
    // The bulletin text goes on the sub-channel (subSid), while the type byte 3 goes on the top
    // channel (sid).
    client.channel->addSubChannel(client.channel->subSid)
        .setString(L"strBulletin", L"Welcome! Quiet hours from ten.");
    client.channel->addSubChannel(client.channel->sid).setByte(L"btType", 3);
    client.ruler->namedAnswers["canEditBulletin"] = true;
    // The nickname, points and VIP flag are what the card's fields and level map are built from.
    client.users->addUser(kHead)
        .setString(L"strNickname", L"Evening Owl")
        .setUInt32(L"dwUinfoJifen", 100)
        .setBool(L"bIsVip", true);
    // The queue head is set before initialize, so the card sent during initialization is kHead's.
    queue.currentSpeaker = kHead;
    queue.queue = {kHead};

    BulletinPage page;
    listen(bulletin, &page);
    std::printf(
        "lumoclient: a page initializes \"ChannelBulletin\"; Evening Owl heads the queue\n");
    bool initialized = false;
    // If the call fails, initialized stays false and prints as false.
    QMetaObject::invokeMethod(bulletin, "initialize", Q_RETURN_ARG(bool, initialized));
    std::printf("  initialize answered %s\n", initialized ? "true" : "false");

    std::printf("lumoclient: the advertisements arrive with the priorities 5, 1, 5, 0\n");
    // The priorities are strings in the body. The two fives show how equal priorities are ordered
    // against each other.
    answerFeed("advertisement",
               R"({"code":0,"data":[{"priority":"5","text":"first five"},)"
               R"({"priority":"1","text":"one"},{"priority":"5","text":"second five"},)"
               R"({"priority":"0","text":"zero"}]})");

    std::printf("lumoclient: the page asks for live shows\n");
    QMetaObject::invokeMethod(bulletin, "requestLiveShowInfo");
    answerFeed("live_entry_request",
               R"({"code":0,"interval":"300","data":[{"sid":"88100","ssid":"88101","users":"42",)"
               R"("thumb":"https://img.lumo.example/live/88100.jpg","frontTag":"Hot"}]})");
    // findChild returns the bulletin's first QTimer child. Without one, no line prints. Its
    // interval shows what the feed's "interval" of 300 became.
    if (auto* timer = bulletin->findChild<QTimer*>())
        std::printf("  the refresh timer runs every %d ms\n", timer->interval());

    showFollow(bulletin, *services.follow);

    std::printf("lumoclient: a manager clears the queue\n");
    // The fake's state is emptied before queueCleared is fired, so a handler that reads the queue
    // finds it empty.
    queue.currentSpeaker = 0;
    queue.queue.clear();
    queue.queueCleared()();
}

#include "lumoclient_bulletin.moc"
