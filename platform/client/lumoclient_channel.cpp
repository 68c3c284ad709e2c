// The channel object as a page reaches it, driven through its meta-object by name as the
// JavaScript binding does. It links no code of roomweb.
#include "lumoclient_channel.h"

#include <windows.h>

#include <QMetaObject>
#include <QMetaProperty>
#include <QVariantMap>
#include <cstdio>
#include <string>

#include "farobject/testing.h"
#include "win32/testing.h"

namespace {

// The channel id given in the repeated join; 520 is passed with it as channelJoined's second
// argument.
constexpr uint32_t kSid = 88001;
// The same value is given when the link is created and in the peer's reply, so both ends use one
// format.
constexpr quint32 kLinkFormat = 0x4C55;

class ChannelListener : public QObject {
    Q_OBJECT
public slots:
    void onJoined(quint32 sid, quint32 asid) {
        std::printf("  channelJoined(%u, %u)\n", sid, asid);
    }
    void onRightPanel(QString url) { std::printf("  rightPanelUrlArrived: %s\n", qPrintable(url)); }
    // The message is printed as UTF-8 bytes, so non-ASCII text reaches stdout in UTF-8.
    void onCopydata(const QString& msg) {
        std::printf("  ipcCopydataMessage: %s\n", msg.toUtf8().constData());
    }
};

// Starting at propertyOffset skips QObject's own properties such as objectName, so only the
// channel class's declared properties print. Dynamic properties set with setProperty follow. A
// property that holds no QObject prints "null".
void listObjects(QObject* channel) {
    const QMetaObject* meta = channel->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        QObject* object = p.read(channel).value<QObject*>();
        std::printf("  declared %-24s %s\n", p.name(),
                    object ? object->metaObject()->className() : "null");
    }
    for (const QByteArray& name : channel->dynamicPropertyNames()) {
        QObject* object = channel->property(name.constData()).value<QObject*>();
        std::printf("  dynamic  %-24s %s\n", name.constData(),
                    object ? object->metaObject()->className() : "null");
    }
}

// Unused arguments default to empty QGenericArgument, which invokeMethod treats as absent, so one
// helper serves questions with up to three arguments. The answer stays false if the call fails.
bool ask(QObject* ruler, const char* question, QGenericArgument a = {}, QGenericArgument b = {},
         QGenericArgument c = {}) {
    bool answer = false;
    QMetaObject::invokeMethod(ruler, question, Q_RETURN_ARG(bool, answer), a, b, c);
    return answer;
}

// A program of its own that answers the link and writes back.
void roundTrip(QObject* links) {
    win32::testing::PeerProcess peer;
    // The peer window's class is the peer class name given to createIpcWindow below.
    HWND peerWindow = peer.createWindow(L"LumoDemoPeer", L"demo peer", nullptr);
    QMetaObject::invokeMethod(links, "createIpcWindow", Q_ARG(QString, "peer"),
                              Q_ARG(QString, "LumoDemoLink"), Q_ARG(QString, "lumo link"),
                              Q_ARG(QString, "LumoDemoPeer"), Q_ARG(QString, ""),
                              Q_ARG(quint32, kLinkFormat));
    // The text carries non-ASCII characters, so the peer's printout shows how they cross the link.
    QMetaObject::invokeMethod(links, "sendIpcMessage", Q_ARG(QString, "peer"),
                              Q_ARG(QString, QString::fromUtf8("{\"hello\":\"你好\"}")));
    for (const auto& m : peer.received(WM_COPYDATA))
        std::printf("  the peer received %s (format 0x%X)\n", m.data.c_str(), unsigned(m.dwData));
    // The link is looked up among message-only windows (parent HWND_MESSAGE) by the class name it
    // was created with.
    HWND link = FindWindowExW(HWND_MESSAGE, nullptr, L"LumoDemoLink", nullptr);
    const std::string reply = "{\"reply\":\"ok\"}";
    // The reply is sent twice: once naming the peer's window as sender, and once with a null
    // sender. The printed note says a link takes texts only from its peer's class.
    for (HWND from : {peerWindow, static_cast<HWND>(nullptr)}) {
        std::printf(
            "  the peer answers from %s\n",
            from ? "its window" : "no window (a link takes texts only from its peer's class)");
        peer.sendCopyData(link, kLinkFormat, reply, from);
    }
}

}  // namespace

// Maps and lists recurse. A QVariantMap iterates by key, so {"b":1,"a":[2,3]} prints as {a: [2,
// 3], b: 1}. Any other value goes through toString, so a type with no string conversion prints
// empty.
QString shown(const QVariant& value) {
    if (value.type() == QVariant::Map) {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + QStringLiteral(": ") + shown(it.value());
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    if (value.type() == QVariant::List) {
        QStringList parts;
        for (const QVariant& element : value.toList())
            parts << shown(element);
        return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    return value.toString();
}

// Returns the first non-null object named "Lumo" among those the "roomweb" node lists, or null
// when the node or the object is absent.
QObject* entryRoot() {
    farobject::testing::NodeInfo entry;
    if (!farobject::testing::findNode("roomweb", &entry))
        return nullptr;
    for (QObject* o : entry.objects) {
        if (o && o->objectName() == QLatin1String("Lumo"))
            return o;
    }
    return nullptr;
}

void walkChannel(const client::testing::Client& client,
                 const client::testing::PageServices& pages) {
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    if (!channel)
        return;
    std::printf("lumoclient: a page walks \"Channel\"\n");
    listObjects(channel);

    ChannelListener page;
    QObject::connect(channel, SIGNAL(channelJoined(quint32, quint32)), &page,
                     SLOT(onJoined(quint32, quint32)));
    QObject::connect(channel, SIGNAL(rightPanelUrlArrived(QString)), &page,
                     SLOT(onRightPanel(QString)));
    std::printf("lumoclient: the client reports the join once more\n");
    // The join goes through the fake bus; the listener connected just above prints it.
    client::testing::fireChannelJoined(*client.debus, kSid, 520);

    std::printf("lumoclient: the page asks for the channel information\n");
    // The name, style and FromId are set before getChannelInfo, so the returned map reflects them.
    client.channel->name = QStringLiteral("Evening Hall");
    client.channel->style = 2;
    client.config->texts[L"FromId"] = L"30";
    QVariantMap info;
    QMetaObject::invokeMethod(channel, "getChannelInfo", Q_RETURN_ARG(QVariantMap, info));
    std::printf("  getChannelInfo() = %s\n", qPrintable(shown(info)));
    const QStringList requests = pages.zabTicket->calls.calls();
    if (!requests.isEmpty()) {
        const QString last = requests.last();
        // The requester's id is read from the last recorded request, skipping 8 leading characters
        // and the final one. For a 14-character record, mid(8, 5) takes characters 8 to 12.
        const quint64 requester = last.mid(8, last.size() - 9).toULongLong();
        std::printf("lumoclient: the client answers the ticket request\n");
        // The ticket is delivered back to the requester id just parsed. The header ties the
        // right-hand panel's address to the ticket's arrival.
        pages.zabTicket->deliver(uintptr_t(requester), L"ZAB+50012345678/a1b2");
    }

    if (QObject* ruler = channel->property("ChannelRuler").value<QObject*>()) {
        std::printf("lumoclient: the page asks the permission questions\n");
        // The checker fake answers by numbered question. The call log printed afterwards shows
        // which numbers each page question used.
        client.ruler->answers = {{27, true}, {29, false}, {30, true}};
        // The uids are doubles because the page passes numbers as qreal, as canDragUser's second
        // argument is too.
        const QVariantList users{50002.0, 50003.0};
        std::printf("  canDragUser(88002, 50002) = %d\n",
                    ask(ruler, "canDragUser", Q_ARG(quint32, 88002), Q_ARG(qreal, 50002)));
        std::printf("  canDragUsers(88002, [50002, 50003]) = %d\n",
                    ask(ruler, "canDragUsers", Q_ARG(quint32, 88002), Q_ARG(QVariantList, users)));
        std::printf("  canDropChannel(88002) = %d\n",
                    ask(ruler, "canDropChannel", Q_ARG(quint32, 88002)));
        std::printf("  the checker was asked: %s\n",
                    qPrintable(client.ruler->calls.calls().join(QStringLiteral(", "))));
    }

    if (QObject* links = channel->property("ChannelIpcCopydata").value<QObject*>()) {
        std::printf("lumoclient: a WM_COPYDATA round trip with a second program\n");
        QObject::connect(links, SIGNAL(ipcCopydataMessage(QString)), &page,
                         SLOT(onCopydata(QString)));
        roundTrip(links);
    }
}

#include "lumoclient_channel.moc"
