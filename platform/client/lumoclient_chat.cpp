// The channel's chat as the client raises messages and a page calls "ChannelMessage",
// through the object's meta-object by name. It links no code of roomweb.
#include "lumoclient_chat.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QMimeData>
#include <QObject>
#include <QTemporaryDir>
#include <cstdio>

#include "client/testing.h"
#include "kzutility/appdatapath.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// The holder is created once on the heap and never destroyed, so the services installChat puts
// there stay valid until the process ends.
ct::ChatServices& services() {
    static auto* chat = new ct::ChatServices;
    return *chat;
}

// Prints a map's entries, one a line, nested maps and lists indented below their key.
void printValue(const QString& key, const QVariant& value, int depth) {
    // Each level indents two spaces, and list elements use their index as key. At depth 1,
    // {"a":{"b":1}} prints "  a:" and then "    b = 1 (int)".
    const QByteArray indent(2 * depth, ' ');
    if (value.userType() == QMetaType::QVariantMap) {
        std::printf("%s%s:\n", indent.constData(), qPrintable(key));
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            printValue(it.key(), it.value(), depth + 1);
    } else if (value.userType() == QMetaType::QVariantList) {
        std::printf("%s%s:\n", indent.constData(), qPrintable(key));
        const QVariantList list = value.toList();
        for (int i = 0; i < list.size(); ++i)
            printValue(QString::number(i), list.at(i), depth + 1);
    } else {
        std::printf("%s%s = %s (%s)\n", indent.constData(), qPrintable(key),
                    qPrintable(value.toString()), value.typeName());
    }
}

class ChatListener : public QObject {
    Q_OBJECT
public slots:
    void onPublic(const QVariantMap& map) { printValue("publicMessageArrived", map, 1); }
    void onPrivate(const QVariantMap& map) { printValue("privateMessageArrived", map, 1); }
    // The list's size prints first, and then each map's "fullText", which is empty when a map
    // lacks it.
    void onHistory(quint32 sid, quint32 ssid, quint32 code, const QString& text,
                   const QVariantList& list, bool more) {
        std::printf("  sigPublicHistoryMessageResult(%u, %u, %u, \"%s\", %d maps, hasMore %s)\n",
                    sid, ssid, code, qPrintable(text), int(list.size()), more ? "true" : "false");
        for (const QVariant& map : list)
            std::printf("    fullText = %s\n",
                        qPrintable(map.toMap().value("fullText").toString()));
    }
};

// The text is stored under property key 0; callers add the other keys.
LumoMessageData message(int type, const QString& text) {
    LumoMessageData data;
    data.msgType = type;
    data.properties.insert(0, text);
    return data;
}

QVariantMap paste(QObject* chat, QMimeData* mime) {
    // QClipboard takes ownership of the mime data, so the callers' new QMimeData objects are not
    // deleted by them. pasteData then reads the clipboard.
    QGuiApplication::clipboard()->setMimeData(mime);
    QVariantMap pasted;
    QMetaObject::invokeMethod(chat, "pasteData", Q_RETURN_ARG(QVariantMap, pasted));
    return pasted;
}

// The "err" entries are converted to strings and joined with commas; a map without "err" prints
// [].
void printPaste(const QVariantMap& pasted) {
    QStringList codes;
    for (const QVariant& code : pasted.value("err").toList())
        codes << code.toString();
    std::printf("  msg: %s\n  err: [%s]\n", qPrintable(pasted.value("msg").toString()),
                qPrintable(codes.join(',')));
}

}  // namespace

void installChat() {
    // The installed services are copied into the static holder that walkChat reads. Level 23 is
    // the level the public message carries.
    services() = ct::installChatServices();
    services().miscInfo->icons[23] = 9;
    // The cached bubble list holds ids 7 and 42, the two bubbles the public and private messages
    // name. A failed open writes nothing and reports nothing.
    const QString list = QString::fromStdWString(AppDataPath::GetCachePath()) +
                         QStringLiteral("/bubble/queryuserbubblelist.dat");
    QDir().mkpath(QFileInfo(list).absolutePath());
    QFile file(list);
    if (file.open(QIODevice::WriteOnly))
        file.write(
            R"({"code":0,"data":{"bubbleDtos":[{"id":7,"name":"rose"},{"id":42,"name":"moon"}]}})");
}

void walkChat(QObject* lumoRoot, ct::DebusHelper& debus) {
    QObject* channel = lumoRoot ? lumoRoot->property("Channel").value<QObject*>() : nullptr;
    QObject* chat = channel ? channel->property("ChannelMessage").value<QObject*>() : nullptr;
    ct::ChatServices& client = services();
    // The walk stops when the page object is missing or installChat never ran, which leaves logic
    // null.
    if (!chat || !client.logic) {
        std::printf("lumoclient: no ChannelMessage\n");
        return;
    }
    ChatListener listener;
    QObject::connect(chat, SIGNAL(publicMessageArrived(QVariantMap)), &listener,
                     SLOT(onPublic(QVariantMap)));
    QObject::connect(chat, SIGNAL(privateMessageArrived(QVariantMap)), &listener,
                     SLOT(onPrivate(QVariantMap)));
    QObject::connect(chat,
                     SIGNAL(sigPublicHistoryMessageResult(quint32, quint32, quint32, QString,
                                                          QVariantList, bool)),
                     &listener,
                     SLOT(onHistory(quint32, quint32, quint32, QString, QVariantList, bool)));

    std::printf(
        "lumoclient: the client raises a public message in bubble 7 from a user of level 23\n");
    LumoMessageData pub = message(1, QStringLiteral("hello everyone"));
    // The numbered properties hold a colour value, bubble 7 (which the cached list names "rose")
    // and, under key 3, the sender's named bag with level 23.
    pub.properties.insert(2, 0xff102030u);
    pub.properties.insert(11, 7u);
    pub.properties.insert(3, QVariant::fromValue(ct::namedBag({{L"uid", L"50002"},
                                                               {L"nick", L"Evening Owl"},
                                                               {L"level", L"23"},
                                                               {L"isVip", L"true"}})));
    // Two items: plain text, and an item of type 6 whose text is "/wave" and whose property 2 is
    // "wave.gif".
    pub.items = {{0, QStringLiteral("hello everyone"), {}},
                 {6, QStringLiteral("/wave"), {{2, "wave.gif"}}}};
    client.logic->publicMessageSignal()(pub);

    std::printf("lumoclient: a private message whose sender's payload names bubble 42\n");
    LumoMessageData priv = message(3, QStringLiteral("psst"));
    priv.properties.insert(
        3, QVariant::fromValue(ct::namedBag(
               {{L"uid", L"50003"},
                {L"payload", LR"({"decorationList":[{"type":2,"externalId":42}]})"}})));
    // The flash count is taken before the private message, so the printed difference counts only
    // flashes it caused.
    const size_t flashes = win32::testing::flashCalls().size();
    client.logic->privateMessageSignal()(priv);
    std::printf("  the taskbar flashed %zu time(s)\n",
                win32::testing::flashCalls().size() - flashes);

    // sent stays -1 if the call fails.
    int sent = -1;
    QMetaObject::invokeMethod(chat, "sendPublicMessage", Q_RETURN_ARG(int, sent),
                              Q_ARG(QString, QStringLiteral("good evening")));
    std::printf("lumoclient: the page sends \"good evening\": %d; the message logic received %s\n",
                sent, qPrintable(client.logic->calls.calls().value(0)));

    std::printf("lumoclient: the page pastes the chat's own format with a dynamic picture\n");
    auto* own = new QMimeData;
    own->setData("MIME/LumoMsg", "0look [dyimg]http://img.example/d.gif[/dyimg]");
    printPaste(paste(chat, own));
    std::printf("lumoclient: the page pastes HTML with a PNG file\n");
    // QTemporaryDir removes the folder and the PNG when walkChat returns.
    QTemporaryDir folder;
    const QString png = folder.filePath("sunset.png");
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(0xffcc6633);
    picture.save(png);
    auto* html = new QMimeData;
    html->setHtml("see <img src=\"file://" + png + "\"> this");
    printPaste(paste(chat, html));

    std::printf("lumoclient: the page asks for history; the client answers with two messages\n");
    QMetaObject::invokeMethod(chat, "getPublicHistoryMessage", Q_ARG(quint32, 88001),
                              Q_ARG(quint32, 88001), Q_ARG(quint64, 0), Q_ARG(quint32, 20),
                              Q_ARG(quint32, 0));
    // The most recent bus call is taken to be the one getPublicHistoryMessage made.
    const ct::DebusHelper::Call& asked = debus.calls.back();
    std::printf("  the client was asked %s/%s/%s\n", asked.service.c_str(), asked.iface.c_str(),
                asked.method.c_str());
    // Both history messages are fired before the result, so they have arrived when the result
    // reports its count.
    for (const char* text : {"earlier one", "earlier two"})
        debus.fire("ChannelService", "historyMessageArrived",
                   {QVariant::fromValue(message(1, QString::fromLatin1(text)))});
    // The result carries the count 2 where the page's signal carries a list of maps, and hasMore
    // is false.
    debus.fire("ChannelService", "historyMessageResult", {88001u, 88001u, 0u, "ok", 2u, false});
}

#include "lumoclient_chat.moc"
