// The channel's user objects as a page uses them, driven through their meta-objects by
// name as the JavaScript binding does. It links no code of roomweb.
#include "lumoclient_users.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

#include "gexfw/testing.h"
#include "lumoclient_channel.h"

namespace ct = client::testing;

namespace {

// Evening Owl and Night Jar, added to the user table in walkUsers.
constexpr uint64_t kOwl = 50002;
constexpr uint64_t kJar = 50003;

// Values go through toString, so a nested map or a list shows as an empty value.
QString shownMap(const QVariantMap& map) {
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value().toString();
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// One entry per row, for example "50003 Night Jar (role 200, <colour>)". ", speaking" is appended
// when voiceState is non-zero.
QString shownRows(const QList<QVariant>& rows) {
    QStringList parts;
    for (const QVariant& row : rows) {
        const QVariantMap m = row.toMap();
        parts << QStringLiteral("%1 %2 (role %3, %4%5)")
                     .arg(m.value("uid").toULongLong())
                     .arg(m.value("nickName").toString())
                     .arg(m.value("role").toInt())
                     .arg(m.value("nickColor").toString())
                     .arg(m.value("voiceState").toInt() ? QStringLiteral(", speaking") : QString());
    }
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

class AdminListener : public QObject {
    Q_OBJECT
public:
    // onView quits it, so walkUsers waits until the first view arrives or the timer fires.
    QEventLoop loop;
public slots:
    void onView(uint begin, uint count, uint total, QList<QVariant> rows) {
        std::printf("  viewChanged(%u, %u, %u, %s)\n", begin, count, total,
                    qPrintable(shownRows(rows)));
        loop.quit();
    }
    void onBeside(uint begin, QList<QVariant> rows) {
        std::printf("  additionalViewChanged(%u, %s)\n", begin, qPrintable(shownRows(rows)));
    }
};

// The page's questions about one user.
void askAbout(QObject* user, const char* who, uint64_t uid) {
    // The page passes ids as qreal, which holds whole numbers exactly up to 2^53.
    const qreal id = qreal(uid);
    QString nick;
    uint role = 0;
    QVariantMap vip;
    quint32 volume = 0;
    QMetaObject::invokeMethod(user, "getUserNick", Q_RETURN_ARG(QString, nick), Q_ARG(qreal, id));
    QMetaObject::invokeMethod(user, "getUserRole", Q_RETURN_ARG(quint32, role), Q_ARG(qreal, id));
    QMetaObject::invokeMethod(user, "getUserVipInfo", Q_RETURN_ARG(QVariantMap, vip),
                              Q_ARG(qreal, id));
    QMetaObject::invokeMethod(user, "getUserSpeakVolume", Q_RETURN_ARG(quint32, volume),
                              Q_ARG(qreal, id));
    std::printf("  %s %llu: nick \"%s\", role %u, volume %u, VIP %s\n", who,
                static_cast<unsigned long long>(uid), qPrintable(nick), role, volume,
                qPrintable(shownMap(vip)));
}

void showCard(QObject* user, const char* who, uint64_t uid) {
    // The bus calls recorded before the card opens are skipped, so only those the card caused are
    // printed.
    const int before = gexfw::testing::busCalls().size();
    bool opened = false;
    QMetaObject::invokeMethod(user, "showUserInfo", Q_RETURN_ARG(bool, opened), Q_ARG(quint32, 0),
                              Q_ARG(qreal, qreal(uid)));
    QStringList calls;
    const QList<gexfw::testing::BusCall> all = gexfw::testing::busCalls();
    for (int i = before; i < all.size(); ++i) {
        QStringList args;
        for (const QVariant& arg : all[i].args)
            args << arg.toString();
        calls << all[i].method + QStringLiteral("(") + args.join(QStringLiteral(", ")) +
                     QStringLiteral(")");
    }
    std::printf("  showUserInfo(0, %s) = %s; the client was asked %s\n", who,
                opened ? "true" : "false", qPrintable(calls.join(QStringLiteral(", "))));
}

}  // namespace

void walkUsers(const ct::Client& client, ct::ChannelWindow& window, uint64_t myUid) {
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    QObject* user = channel ? channel->property("ChannelUser").value<QObject*>() : nullptr;
    QObject* admin = channel ? channel->property("ChannelAdmin").value<QObject*>() : nullptr;
    // Both objects are needed; a missing one skips the whole walk.
    if (!user || !admin)
        return;

    std::printf("lumoclient: a page asks \"ChannelUser\" about the own user and a member\n");
    ct::PropBag& owl = client.users->addUser(kOwl);
    owl.setString(L"strNickname", L"Evening Owl")
        .setUInt32(L"dwRole", 150)
        .setBool(L"bIsVip", true)
        .setByte(L"btVipLevel", 5)
        .setUInt32(L"dwBrilliantVipGrade", 2);
    client.users->addUser(kJar).setString(L"strNickname", L"Night Jar").setUInt32(L"dwRole", 200);
    // The default volume of 0.57 is registered as a service before "initialize" is called.
    comptr<ct::ChannelAudioLogic> audio = ct::make<ct::ChannelAudioLogic>();
    audio->setting.defaultVolume = 0.57;
    ct::setServiceInterface<IChannelAudioLogic>("com.lumo.channelservice", audio);
    bool initialized = false;
    QMetaObject::invokeMethod(user, "initialize", Q_RETURN_ARG(bool, initialized));
    askAbout(user, "own user", myUid);
    askAbout(user, "member", kOwl);
    std::printf("lumoclient: the page sets the member's volume to 80\n");
    // The member's volume is set and then asked again, so the change shows against the first
    // answer.
    QMetaObject::invokeMethod(user, "speakerValue", Q_ARG(qreal, qreal(kOwl)), Q_ARG(quint32, 80));
    askAbout(user, "member", kOwl);
    std::printf("lumoclient: the page opens cards; Evening Owl is a buddy\n");
    // isBuddy answers true only when the first argument is Evening Owl's uid.
    gexfw::testing::setBusAnswer(
        "ImService", "IMessenger", "isBuddy",
        [](const QVariantList& args) { return QVariant(args.value(0).toULongLong() == kOwl); });
    showCard(user, "own user", myUid);
    showCard(user, "Evening Owl", kOwl);
    showCard(user, "Night Jar", kJar);

    std::printf("lumoclient: the client lists three managers; the page shows the first two\n");
    AdminListener page;
    QObject::connect(admin, SIGNAL(viewChanged(uint, uint, uint, QList<QVariant>)), &page,
                     SLOT(onView(uint, uint, uint, QList<QVariant>)));
    QObject::connect(admin, SIGNAL(additionalViewChanged(uint, QList<QVariant>)), &page,
                     SLOT(onBeside(uint, QList<QVariant>)));
    // A nick colour for Night Jar, keyed by 1 and the uid, as the manager rows may show.
    window.nickColours[{1, kJar}] = 0xFF8A2BE2u;
    client.voice->speaking = {kOwl};
    comptr<ct::PropBagList> managers = ct::make<ct::PropBagList>();
    // The own user, Evening Owl and Night Jar, in that order, form the manager list.
    for (uint64_t uid : {myUid, kOwl, kJar})
        managers->add().setUInt64(L"dwUid", uid);
    client.channel->deliverManagerListChanged(0, managers.get(), nullptr);
    client.voice->deliverSpeaking({kOwl});
    // Asks for two rows from row 0 of the three managers.
    QMetaObject::invokeMethod(admin, "setRange", Q_ARG(uint, 0), Q_ARG(uint, 2));
    // The window comes 100 ms after the last change.
    QTimer::singleShot(1000, &page.loop, &QEventLoop::quit);
    page.loop.exec();
}

#include "lumoclient_users.moc"
