// The channel tree views as a page uses them, driven through their meta-objects by name as
// the JavaScript binding does. It links no code of roomweb: rows are shown in the short
// text form of the tests (tests/support/treerows.h), made from what the page receives.
#include "lumoclient_tree.h"

#include <QMetaObject>
#include <QMetaType>
#include <QSharedPointer>
#include <QVariantMap>
#include <cstdio>
#include <map>

#include "client/usertable.h"
#include "gexfw/framewindow.h"
#include "gexfw/hptreewidget.h"
#include "gexfw/testing.h"
#include "lumoclient_channel.h"
#include "tests/support/treerows.h"

namespace ct = client::testing;

namespace {

// Ids of the three sub-channels and of the user Kite, used both to build the tables and to remove
// Kite again.
constexpr uint32_t kLobby = 88001;
constexpr uint32_t kRoom = 88002;
constexpr uint32_t kStage = 88005;
constexpr uint64_t kKite = 50031;

// What the page knows of the rows' texts: users' nicks from the maps received, channels'
// names from the maps published on the channel-info object or received.
class TreePage : public QObject {
    Q_OBJECT
public:
    // Set from getChannelTreeInfo in walkNewView. While it is null, nameOf returns an empty name.
    QObject* channelInfo = nullptr;
    std::map<uint64_t, QString> nicks;

    // A channel's name is read from a property named after its id: sid 88002 reads "sid_88002",
    // then the map's "name".
    QString nameOf(uint64_t sid) const {
        const QVariant published =
            channelInfo
                ? channelInfo->property(
                      (QByteArray("sid_") + QByteArray::number(qulonglong(sid))).constData())
                : QVariant();
        return published.toMap().value(QStringLiteral("name")).toString();
    }
    // Keyed by uid, so a later map for the same user replaces the earlier nick.
    void learnUsers(const QList<QVariant>& users) {
        for (const QVariant& user : users) {
            const QVariantMap map = user.toMap();
            nicks[map.value(QStringLiteral("uid")).toULongLong()] =
                map.value(QStringLiteral("nickname")).toString();
        }
    }
    // The rows of (id, info word) pairs; the info word holds the depth above its flags.
    void printRows(const QVector<QPair<quint64, quint64>>& pairs,
                   const std::map<uint64_t, QString>& channelNames) const {
        QVector<treerows::Row> rows;
        for (const auto& pair : pairs) {
            treerows::Row row;
            row.id = pair.first;
            // The low 16 bits are the flags and the rest is the depth. For example, 0x20011 gives
            // depth 2 and flags 0x11.
            row.flags = uint32_t(pair.second & 0xFFFF);
            row.depth = int(pair.second >> 16);
            // Rows with either bit of 0x11 set are named as channels; all others are named as
            // users.
            const bool channel = (row.flags & 0x11) != 0;
            auto name = channelNames.find(row.id);
            // A name passed in by the caller wins over the published one. A user with no received
            // map gets an empty text.
            row.text = channel ? (name != channelNames.end() ? name->second : nameOf(row.id))
                               : QString(nicks.count(row.id) ? nicks.at(row.id) : QString());
            rows << row;
        }
        for (const QString& line :
             treerows::text(rows).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            std::printf("    %s\n", qPrintable(line));
    }

public slots:
    // `ids` is hex text, 32 characters per row: 16 for the id and 16 for the info word. A trailing
    // part shorter than 32 is dropped, and the text "0" stands for no ids.
    void onView2(uint topIndex, uint begin, uint total, QByteArray ids, QList<QVariant> users,
                 QList<qreal> ssids) {
        learnUsers(users);
        std::printf(
            "  viewChanged2(top %u, begin %u, total %u, %d ids, %d user maps, %d channels)\n",
            topIndex, begin, total, ids == "0" ? 0 : int(ids.size() / 16), int(users.size()),
            int(ssids.size()));
        QVector<QPair<quint64, quint64>> pairs;
        for (int i = 0; i + 32 <= ids.size(); i += 32)
            pairs.append({ids.mid(i, 16).toULongLong(nullptr, 16),
                          ids.mid(i + 16, 16).toULongLong(nullptr, 16)});
        printRows(pairs, {});
    }
    void onTip(QVariantMap map) {
        std::printf("  locateUserMessageTip(%s)\n", qPrintable(shown(map)));
    }
    void onLocated(qreal uid) { std::printf("  locatedUser(%.0f)\n", uid); }
    // `ids` alternates id and info word. Channel maps sent with the view give the names, ahead of
    // those published on channelInfo.
    void onOlderView(uint collectBegin, uint begin, uint count, uint total, QList<quint64> ids,
                     QList<QVariant> users, QList<QVariant> channels) {
        learnUsers(users);
        std::map<uint64_t, QString> names;
        for (const QVariant& channel : channels) {
            const QVariantMap map = channel.toMap();
            names[map.value(QStringLiteral("sid")).toULongLong()] =
                map.value(QStringLiteral("name")).toString();
        }
        std::printf(
            "  viewChanged(collectBegin %u, begin %u, count %u, total %u, %d ids, %d user maps, "
            "%d channel maps)\n",
            collectBegin, begin, count, total, int(ids.size() / 2), int(users.size()),
            int(channels.size()));
        QVector<QPair<quint64, quint64>> pairs;
        for (int i = 0; i + 1 < ids.size(); i += 2)
            pairs.append({ids[i], ids[i + 1]});
        printRows(pairs, names);
    }
};

// Invokes a method that takes no arguments and ignores any result.
void call(QObject* object, const char* method) {
    QMetaObject::invokeMethod(object, method);
}

// The new view over the client's tables.
void walkNewView(const ct::Client& client, QObject* tree, TreePage& page) {
    std::printf(
        "lumoclient: the client's channel tree: Lobby, Room (the own user, Evening Owl, Night "
        "Jar) and the charge sub-channel Stage (Kite)\n");
    // Lobby's parent id is all ones; Room and Stage both hang under Lobby, and only Stage is
    // marked as charged.
    client.channel->addSubChannel(kLobby)
        .setUInt32(L"dwPid", 0xFFFFFFFFu)
        .setString(L"strName", L"Lobby");
    client.channel->addSubChannel(kRoom).setUInt32(L"dwPid", kLobby).setString(L"strName", L"Room");
    client.channel->addSubChannel(kStage)
        .setUInt32(L"dwPid", kLobby)
        .setString(L"strName", L"Stage")
        .setBool(L"bIsChargeCh", true);
    // Every user already in the table is moved into Room.
    for (const auto& user : client.users->users)
        user.second->setUInt32(L"dwPid", kRoom);
    client.users->addUser(kKite).setString(L"strNickname", L"Kite").setUInt32(L"dwPid", kStage);

    QSharedPointer<QObject> info;
    QMetaObject::invokeMethod(tree, "getChannelTreeInfo",
                              Q_RETURN_ARG(QSharedPointer<QObject>, info));
    // Rows for channels read their names from this object's properties through nameOf.
    page.channelInfo = info.data();
    QObject::connect(
        tree, SIGNAL(viewChanged2(uint, uint, uint, QByteArray, QList<QVariant>, QList<qreal>)),
        &page, SLOT(onView2(uint, uint, uint, QByteArray, QList<QVariant>, QList<qreal>)));
    QObject::connect(tree, SIGNAL(locateUserMessageTip(QVariantMap)), &page,
                     SLOT(onTip(QVariantMap)));
    QObject::connect(tree, SIGNAL(locatedUser(qreal)), &page, SLOT(onLocated(qreal)));
    std::printf("lumoclient: the page queries the tree (the own user is located: Room opens)\n");
    // This query runs with the signals already connected, so its first view is printed.
    call(tree, "queryTreeView");

    std::printf(
        "lumoclient: the page shows two rows from row 3 (over-scan 5: every row); Room then "
        "gains Aaron, a manager, above them\n");
    // A window of two rows, scrolled to row 3, then updated with an over-scan of 5.
    QMetaObject::invokeMethod(tree, "setViewCount", Q_ARG(uint, 2));
    QMetaObject::invokeMethod(tree, "setScrollInfo", Q_ARG(int, 3), Q_ARG(qreal, 0.0),
                              Q_ARG(bool, false));
    QMetaObject::invokeMethod(tree, "updateTreeView", Q_ARG(uint, 5));
    ct::PropBag& aaron = client.users->addUser(50032)
                             .setString(L"strNickname", L"Aaron")
                             .setUInt32(L"dwRole", 200)
                             .setUInt32(L"dwPid", kRoom);
    // Only Aaron's row is delivered as a table change, not the whole table.
    client.users->deliverUserTable(0, ct::RowSet::of({comptr<ct::PropBag>(&aaron)}).get());
    std::printf(
        "lumoclient: the window keeps its rows (the top moves down one); only Aaron's data and "
        "Room's map travel\n");
    QMetaObject::invokeMethod(tree, "updateTreeView", Q_ARG(uint, 5));

    std::printf("lumoclient: the page locates Kite, in Stage, which may not be opened\n");
    QMetaObject::invokeMethod(tree, "locateUser", Q_ARG(qreal, qreal(kKite)));
    // A wider window after the locate.
    QMetaObject::invokeMethod(tree, "setViewCount", Q_ARG(uint, 30));
}

// The older view, from the views object, over the native tree of the channel window.
void walkOlderView(QObject* channel, GexFrameWindow& frame, TreePage& page) {
    QObject* views = channel->property("Views").value<QObject*>();
    if (!views)
        return;
    // Named and placed under `frame`. Deleting it at the end also removes it from the frame's
    // children.
    auto* native = new GexHPTreeWidget;
    native->setObjectName(QStringLiteral("userListTree"));
    native->setParent(&frame);
    // Each line reads as a number, an id and a name. The two-space indent nests Aaron and Evening
    // Owl under Room.
    gexfw::testing::setNativeRows(native, QStringLiteral("1 88001 Lobby\n"
                                                         "3 88002 Room\n"
                                                         "  0 50032 Aaron\n"
                                                         "  0 50002 Evening Owl\n"
                                                         "1 88005 Stage\n"));
    std::printf(
        "lumoclient: the page asks \"Views\" for an older view, which mirrors the native tree "
        "of the channel window, and asks for all of it\n");
    // The type is looked up by its registered name, and `made` provides storage of that type to
    // receive the return value.
    const int type = QMetaType::type("QSharedPointer<LumoChannelTreeView>");
    QVariant made(type, nullptr);
    QMetaObject::invokeMethod(
        views, "createChannelTreeView",
        QGenericReturnArgument("QSharedPointer<LumoChannelTreeView>", made.data()));
    QObject* older = made.value<QObject*>();
    if (!older)
        return;
    QObject::connect(older,
                     SIGNAL(viewChanged(uint, uint, uint, uint, QList<quint64>, QList<QVariant>,
                                        QList<QVariant>)),
                     &page,
                     SLOT(onOlderView(uint, uint, uint, uint, QList<quint64>, QList<QVariant>,
                                      QList<QVariant>)));
    call(older, "queryFullUpdate");
    // Releasing the view before deleting the native tree means the view is never left holding a
    // deleted widget.
    made = QVariant();
    delete native;
}

}  // namespace

void walkChannelTree(const ct::Client& client, GexFrameWindow& frame) {
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    QObject* tree = channel ? channel->property("ChannelTreeNewView").value<QObject*>() : nullptr;
    // A missing root, channel or tree view skips both walks.
    if (!tree)
        return;
    TreePage page;
    walkNewView(client, tree, page);
    walkOlderView(channel, frame, page);
    // Kite and Aaron were added by this walk and are removed, so later walks see only the earlier
    // users.
    client.users->removeUser(kKite);
    client.users->removeUser(50032);
}

#include "lumoclient_tree.moc"
