// The channel's microphone queue as a page sees it, driven through the objects'
// meta-objects by name as the JavaScript binding does. It links no code of roomweb.
#include "lumoclient_maixu.h"

#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cstdio>

#include "lumoclient_channel.h"

namespace ct = client::testing;

namespace {

// Uids of the three members put in the queue below; only Reed Warbler also gets a VIP level.
constexpr uint64_t kOwl = 50002;
constexpr uint64_t kJar = 50003;
constexpr uint64_t kReed = 50004;

// Formats each uid as a whole number inside brackets, e.g. {50002, 50003} gives "[50002, 50003]";
// the 'f' format with 0 decimals keeps a large qreal uid out of exponent form.
QString shownNumbers(const QList<qreal>& uids) {
    QStringList parts;
    for (qreal uid : uids)
        parts << QString::number(uid, 'f', 0);
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

// What a page listening to the three objects prints.
class QueuePage : public QObject {
    Q_OBJECT
public slots:
    // Prints the pairs in QVariantMap's order, which is sorted by key, with every value turned to
    // text by toString.
    void onPanel(QVariantMap map) {
        QStringList parts;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + QStringLiteral(": ") + it.value().toString();
        std::printf("  ChannelMicrophone.setMicrophoneInfo({%s})\n",
                    qPrintable(parts.join(QStringLiteral(", "))));
    }
    void onPushed(qreal uid) { std::printf("  ChannelMicrophone.pushToMaixu(%.0f)\n", uid); }
    void onLeaveStatus(bool enable) {
        std::printf("  ChannelMicrophone.setLeaveMaixuStatus(%s)\n", enable ? "true" : "false");
    }
    // Only the third argument, the total, is printed; the first two are ignored. Each row is read
    // as a map by the keys uid, nick, nickColor and speakingState, and a missing key prints as
    // empty or 0.
    void onRows(uint, uint, uint total, QVariantList rows) {
        QStringList parts;
        for (const QVariant& row : rows) {
            const QVariantMap m = row.toMap();
            parts << QStringLiteral("%1 %2 (colour %3, speaking state %4)")
                         .arg(m.value("uid").toDouble(), 0, 'f', 0)
                         .arg(m.value("nick").toString())
                         .arg(m.value("nickColor").toString())
                         .arg(m.value("speakingState").toInt());
        }
        std::printf("  ChannelMicrophoneList.viewChanged(%u rows: %s)\n", total,
                    qPrintable(parts.join(QStringLiteral(", "))));
    }
    void onMaixuAdd(QList<qreal> uids) {
        std::printf("  MaixuList.maixuAdd(%s)\n", qPrintable(shownNumbers(uids)));
    }
    void onMaixuMoved(qreal uid, qreal after) {
        std::printf("  MaixuList.maixuMoved(%.0f, %.0f)\n", uid, after);
    }
    void onMaixuRemove(QList<qreal> uids) {
        std::printf("  MaixuList.maixuRemove(%s)\n", qPrintable(shownNumbers(uids)));
    }
    void onMaixuRemoveAll() { std::printf("  MaixuList.maixuRemoveAll()\n"); }
};

}  // namespace

// The three objects are looked up by property name under "Channel", and the walk returns silently
// if any is missing. Listeners are connected before the users and queue are filled, so every
// signal from the query and the four events below reaches the page.
void walkMicrophoneQueue(const ct::Client& client, ct::ChannelMaiXuList& queue, uint64_t myUid) {
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    QObject* panel = channel ? channel->property("ChannelMicrophone").value<QObject*>() : nullptr;
    QObject* rows =
        channel ? channel->property("ChannelMicrophoneList").value<QObject*>() : nullptr;
    QObject* maixu = channel ? channel->property("MaixuList").value<QObject*>() : nullptr;
    if (!panel || !rows || !maixu)
        return;

    // The page lives on the stack, and Qt drops its connections when it is destroyed on return, so
    // no later signal reaches it.
    QueuePage page;
    // SIGNAL/SLOT string connections are matched by signature at run time; a misspelt signature
    // only makes connect fail with a warning, and nothing is printed for that signal.
    QObject::connect(panel, SIGNAL(setMicrophoneInfo(QVariantMap)), &page,
                     SLOT(onPanel(QVariantMap)));
    QObject::connect(panel, SIGNAL(pushToMaixu(qreal)), &page, SLOT(onPushed(qreal)));
    QObject::connect(panel, SIGNAL(setLeaveMaixuStatus(bool)), &page, SLOT(onLeaveStatus(bool)));
    QObject::connect(rows, SIGNAL(viewChanged(uint, uint, uint, QVariantList)), &page,
                     SLOT(onRows(uint, uint, uint, QVariantList)));
    QObject::connect(maixu, SIGNAL(maixuAdd(QList<qreal>)), &page, SLOT(onMaixuAdd(QList<qreal>)));
    QObject::connect(maixu, SIGNAL(maixuMoved(qreal, qreal)), &page,
                     SLOT(onMaixuMoved(qreal, qreal)));
    QObject::connect(maixu, SIGNAL(maixuRemove(QList<qreal>)), &page,
                     SLOT(onMaixuRemove(QList<qreal>)));
    QObject::connect(maixu, SIGNAL(maixuRemoveAll()), &page, SLOT(onMaixuRemoveAll()));

    // The nicknames set here are the nick values that later rows show.
    client.users->addUser(kOwl).setString(L"strNickname", L"Evening Owl");
    client.users->addUser(kJar).setString(L"strNickname", L"Night Jar");
    client.users->addUser(kReed)
        .setString(L"strNickname", L"Reed Warbler")
        .setByte(L"btVipLevel", 12);
    // The queue's state is set in full before the panel is queried, so the first answer already
    // sees three users with Evening Owl speaking.
    client.voice->speaking = {kOwl};
    queue.style = 2;
    queue.joiningAllowed = true;
    queue.queue = {kOwl, kJar, kReed};
    queue.multiMai = {kOwl};

    std::printf(
        "lumoclient: three users queue for the microphone; a page asks "
        "\"ChannelMicrophone\" for its panel\n");
    // Invoked by name with no arguments, as a page would; any answer arrives as setMicrophoneInfo
    // and is printed by onPanel.
    QMetaObject::invokeMethod(panel, "queryMicrophoneInfo");

    // The client raises each event twice over: as the native signal the list and the panel
    // follow, and as the Qt signal that "MaixuList" relays.
    const QList<UID_T> me = {myUid};
    std::printf("lumoclient: the own user joins the queue\n");
    // Each event first changes queue.queue, then calls the native callback, then emits the Qt
    // signal, so anything that reads the queue while handling either one sees the new order.
    queue.queue.append(myUid);
    queue.queueAdded()(me);
    emit queue.maixuAdd(me);
    std::printf("lumoclient: Reed Warbler moves up to stand after Evening Owl\n");
    // The whole order is rewritten to its final state, with Reed after Owl, before the move (Reed,
    // after Owl) is announced.
    queue.queue = {kOwl, kReed, kJar, myUid};
    queue.queueMoved()(kReed, kOwl);
    emit queue.maixuMoved(kReed, kOwl);
    std::printf("lumoclient: Night Jar leaves the queue\n");
    // removeAll drops every kJar entry, so a duplicate would go too.
    queue.queue.removeAll(kJar);
    queue.queueRemoved()({kJar});
    emit queue.maixuRemove({kJar});
    std::printf("lumoclient: a manager clears the queue\n");
    // The queue is emptied before the clear is announced, so a listener that rebuilds its rows
    // then finds no one.
    queue.queue.clear();
    queue.queueCleared()();
    emit queue.maixuRemoveAll();
}

#include "lumoclient_maixu.moc"
