// What pages ask of the chat object: sends, the IM chat window, history, the caches,
// pastes, private chats, fonts and the other-message subscription. Each finds its client
// interface anew and answers its neutral value without it.
#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <set>

#include "client/channelsetting.h"
#include "client/chatservices.h"
#include "client/linkservices.h"
#include "client/serviceconnection.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/messaging/lumochannelbubble.h"
#include "roomweb/messaging/lumochannelmessage.h"
#include "roomweb/messaging/lumochannelmessageutility.h"

namespace {

// The service type and the key word under which other messages are subscribed.
constexpr uint32_t kOtherMessageKey = 2;
constexpr uint32_t kOtherMessageType = 31;

QVariantMap fontStyle(const QFont& font, const QColor& colour) {
    return {{QStringLiteral("font"), QVariant::fromValue(font)},
            {QStringLiteral("color"), colour.name()}};
}

}  // namespace

// ---- Sends ----

int LumoChannelMessage::sendPublicMessage(QString message) {
    // Each public send goes through sendPublicMessage3, so this one and sendPublicMessage2 share
    // its bubble and error handling; here the added info is empty.
    return sendPublicMessage2(message, QString());
}

int LumoChannelMessage::sendPublicMessage2(QString message, QString messageAddInfo) {
    // An empty param means the only key the client sees is the bubble's, when one is in use.
    return sendPublicMessage3(message, messageAddInfo, QVariantMap());
}

int LumoChannelMessage::sendPublicMessage3(QString message, QString messageAddInfo,
                                           QVariantMap param) {
    return lumo::guarded("LumoChannelMessage::sendPublicMessage3", -1, [&] {
        comptr<ILumoChannelMessageLogic> logic = getServiceInterface<ILumoChannelMessageLogic>(
            comRoot(), lumo::service::kChannelService);
        if (!logic)
            return -1;
        // The bubble in use goes with the message, whatever the page asked for.
        if (const quint32 bubbleId = m_bubble->currentBubbleId())
            param.insert(QStringLiteral("bubbleId"), bubbleId);
        // A true answer reads as 0; on false the client's last send error supplies the code, so a
        // failure never reads as 0 unless the client stored 0 there.
        if (logic->sendPublicMessage(message, messageAddInfo, param))
            return 0;
        LumoSendResult error;
        logic->getLastSendError(error);
        return error.code;
    });
}

int LumoChannelMessage::sendPrivateMessage(qreal uid, QString message) {
    return lumo::guarded("LumoChannelMessage::sendPrivateMessage", -1, [&] {
        comptr<ILumoChannelMessageEx> sender =
            getServiceInterface<ILumoChannelMessageEx>(comRoot(), lumo::service::kChannelService);
        // Private messages always go in a default QFont and black, unlike sendNormalMessage. The
        // client's own answer is returned unchanged.
        return sender ? sender->sendPrivateMessage(lumo::uidFromPage(uid), message, QFont(),
                                                   QColor(Qt::black))
                      : -1;
    });
}

bool LumoChannelMessage::sendNormalMessage(QString message, QVariantMap fontArgs, QString color) {
    return lumo::guarded("LumoChannelMessage::sendNormalMessage", false, [&] {
        comptr<ILumoChannelMessageEx> sender =
            getServiceInterface<ILumoChannelMessageEx>(comRoot(), lumo::service::kChannelService);
        if (!sender)
            return false;
        // Each font field is optional: an empty family, a zero or missing pixelSize or weight, and
        // a false italic keep QFont's default. For example, {"pixelSize": 14} changes only the
        // size to 14.
        QFont font;
        const QString family = fontArgs.value(QStringLiteral("family")).toString();
        if (!family.isEmpty())
            font.setFamily(family);
        if (const int pixelSize = fontArgs.value(QStringLiteral("pixelSize")).toInt())
            font.setPixelSize(pixelSize);
        if (const int weight = fontArgs.value(QStringLiteral("weight")).toInt())
            font.setWeight(weight);
        if (fontArgs.value(QStringLiteral("italic")).toBool())
            font.setItalic(true);
        // A text that names no colour gives an invalid colour, which the client handles.
        return sender->sendNormalMessage(message, font, QColor(color)) == 0;
    });
}

void LumoChannelMessage::sendImageUrl(QString url) {
    lumo::guarded("LumoChannelMessage::sendImageUrl", [&] {
        // Without the message logic the URL is dropped silently, and no signal tells the page.
        if (comptr<ILumoChannelMessageLogic> logic = getServiceInterface<ILumoChannelMessageLogic>(
                comRoot(), lumo::service::kChannelService))
            logic->sendImageUrl(url);
    });
}

void LumoChannelMessage::handleLink(QString linkKey, QString linkValue) {
    lumo::guarded("LumoChannelMessage::handleLink", [&] {
        // The link is only passed on; how the key and value are understood is left to the client.
        if (comptr<ILumoChannelMessageLogic> logic = getServiceInterface<ILumoChannelMessageLogic>(
                comRoot(), lumo::service::kChannelService))
            logic->handleLink(linkKey, linkValue);
    });
}

// ---- The IM chat and history, by name over the bus helper ----

namespace {

// The IM messenger's `method` for a page's uid: (uid, 0, true, text); nothing for uid 0.
void messengerCall(IKZComRoot* root, const char* method, qreal uid, const QString& text) {
    // The page's number is turned into the client's uid first, so a uid that converts to 0 never
    // reaches the messenger.
    const uint64_t user = lumo::uidFromPage(uid);
    if (user == 0)
        return;
    // The bus helper is asked for by name on each call, and the arguments go in the order the
    // messenger's method takes them.
    debusHelperInvoke(
        getServiceInterface<ILumoDebusHelper>(root, lumo::service::kCommonService).get(),
        "ImService", "IMessenger", method, {QVariant::fromValue<quint64>(user), 0, true, text});
}

}  // namespace

void LumoChannelMessage::openChatWnd(qreal uid, QString msgText) {
    lumo::guarded("LumoChannelMessage::openChatWnd",
                  [&] { messengerCall(comRoot(), "openChatWnd", uid, msgText); });
}

void LumoChannelMessage::sendChatMsg(qreal uid, QString msgText) {
    lumo::guarded("LumoChannelMessage::sendChatMsg",
                  [&] { messengerCall(comRoot(), "sendChatMsg", uid, msgText); });
}

void LumoChannelMessage::getPublicHistoryMessage(quint32 sid, quint32 ssid, quint64 beginTime,
                                                 quint32 limit, quint32 direction) {
    lumo::guarded("LumoChannelMessage::getPublicHistoryMessage", [&] {
        // The five values go in the order the channel service's method takes them; only beginTime
        // is wrapped as a 64-bit value so it is not narrowed. The reply comes back later through
        // on_publicHistoryMessageResult.
        debusHelperInvoke(
            getServiceInterface<ILumoDebusHelper>(comRoot(), lumo::service::kCommonService).get(),
            "ChannelService", "IChannel", "getChannelPublicHistoryMessage",
            {sid, ssid, QVariant::fromValue<quint64>(beginTime), limit, direction});
    });
}

// ---- Caches and pastes ----

QVariantList LumoChannelMessage::getCacheMessage() {
    return lumo::guarded("LumoChannelMessage::getCacheMessage", QVariantList(), [&] {
        // Each cached message is converted through _messageToMap, so pages get the same map shape
        // as the live message signals.
        QVariantList maps;
        comptr<ILumoChannelMessageLogic> logic = getServiceInterface<ILumoChannelMessageLogic>(
            comRoot(), lumo::service::kChannelService);
        if (!logic)
            return maps;
        QList<LumoMessageData> messages;
        logic->getCacheMessages(messages);
        for (const LumoMessageData& message : messages)
            maps.append(_messageToMap(message));
        return maps;
    });
}

QVariantList LumoChannelMessage::getImageUrlCache() {
    // The list is filled by _cacheImageUrl, which also keeps m_imageUrlSet, so it is a copy of the
    // URLs in the order they were cached.
    QVariantList urls;
    for (const QString& url : m_imageUrlList)
        urls.append(url);
    return urls;
}

QVariantMap LumoChannelMessage::_pasteMap(const QString& text, const QList<int>& errors) {
    // The client's error codes become a QVariantList of ints so a page can read "err" as an array;
    // no errors gives an empty array.
    QVariantList codes;
    for (int code : errors)
        codes.append(code);
    return {{QStringLiteral("msg"), text}, {QStringLiteral("err"), codes}};
}

QVariantMap LumoChannelMessage::pasteData() {
    return lumo::guarded("LumoChannelMessage::pasteData", QVariantMap(), [&] {
        QString text;
        QList<int> errors;
        // Text and errors come only from the message utility, which reads the clipboard itself;
        // the client's paste is not used here.
        m_utility->pasteFromClipboard(text, errors);
        return _pasteMap(text, errors);
    });
}

QVariantMap LumoChannelMessage::pasteData2(int imageCount) {
    return lumo::guarded("LumoChannelMessage::pasteData2", QVariantMap(), [&] {
        {
            QString text;
            QList<int> errors;
            m_utility->pasteFromClipboard(text, errors);
        }
        comptr<ILumoChannelMessageLogic> logic = getServiceInterface<ILumoChannelMessageLogic>(
            comRoot(), lumo::service::kChannelService);
        // Without the logic the answer is an empty map with neither "msg" nor "err", unlike
        // pasteData, which always has both keys.
        if (!logic)
            return QVariantMap();
        QString text;
        QList<int> errors;
        QStringList imageUrls;
        // imageCount is passed on to the client's paste, which fills the text, the error codes and
        // the pictures' URLs.
        logic->paste(imageCount, text, errors, imageUrls);
        // Pages hear of the pictures once this call has returned.
        for (const QString& url : imageUrls) {
            // Caching comes before the queued signal, so a page that calls getImageUrlCache from
            // its handler already finds the URL. The uid sent is 0 here.
            _cacheImageUrl(url);
            QMetaObject::invokeMethod(this, "imageUrlReceived", Qt::QueuedConnection,
                                      Q_ARG(QString, url), Q_ARG(qreal, 0));
        }
        return _pasteMap(text, errors);
    });
}

// ---- Private chats ----

void LumoChannelMessage::reportUserByPrivateChat(qreal uid) {
    lumo::guarded("LumoChannelMessage::reportUserByPrivateChat", [&] {
        if (comptr<ILumoPrivateChatReport> report = getServiceInterface<ILumoPrivateChatReport>(
                comRoot(), lumo::service::kChannelService))
            report->reportUser(lumo::uidFromPage(uid));
    });
}

void LumoChannelMessage::startPrivateChatTo(qreal uid) {
    lumo::guarded("LumoChannelMessage::startPrivateChatTo", [&] {
        if (comptr<ILumoPrivateChat> chat =
                getServiceInterface<ILumoPrivateChat>(comRoot(), lumo::service::kChannelService))
            chat->startPrivateChat(lumo::uidFromPage(uid));
    });
}

void LumoChannelMessage::privateChatDisbleMsg(quint32 flag) {
    // Only stored; each later private message reads it, and no value is checked or clamped.
    m_privateChatDisableFlag = flag;
}

void LumoChannelMessage::publicDisableMsg(quint32 flag) {
    m_publicDisableFlag = flag;
}

bool LumoChannelMessage::autoReplyEnable() {
    return lumo::guarded("LumoChannelMessage::autoReplyEnable", false, [&] {
        comptr<ILumoPrivateChatAutoReply> reply = getServiceInterface<ILumoPrivateChatAutoReply>(
            comRoot(), lumo::service::kChannelService);
        // False both when the auto-reply interface is missing and when the client reports it off.
        return reply && reply->isAutoReplyEnabled();
    });
}

// ---- Fonts ----

QVariantMap LumoChannelMessage::getInputFontStyle() {
    return lumo::guarded("LumoChannelMessage::getInputFontStyle", QVariantMap(), [&] {
        comptr<ILumoChannelSetting> setting =
            getServiceInterface<ILumoChannelSetting>(comRoot(), lumo::service::kChannelService);
        if (!setting)
            return QVariantMap();
        QFont font;
        QColor colour;
        // The settings fill the font and colour through their arguments; a default QFont and
        // QColor are what go out if they leave them untouched.
        setting->getInputFont(font);
        setting->getInputColor(colour);
        return fontStyle(font, colour);
    });
}

QVariantMap LumoChannelMessage::getfontStyle(QString purpose) {
    return lumo::guarded("LumoChannelMessage::getfontStyle", QVariantMap(), [&] {
        comptr<ILumoChannelSetting> setting =
            getServiceInterface<ILumoChannelSetting>(comRoot(), lumo::service::kChannelService);
        if (!setting)
            return QVariantMap();
        // Exactly a key of Purpose; any other text is passed on as -1.
        const QMetaEnum purposes = QMetaEnum::fromType<Purpose>();
        // The match is exact and case-sensitive: "BubbleChat" gives 3, while "bubblechat" or ""
        // gives -1, which the settings then receive as is.
        const QByteArray key = purpose.toLatin1();
        int value = -1;
        // Keys of an enum are unique, so at most one key matches and the loop needs no early exit.
        for (int i = 0; i < purposes.keyCount(); ++i) {
            if (key == purposes.key(i))
                value = purposes.value(i);
        }
        QFont font;
        QColor colour;
        // Both lookups take the same value, so font and colour always describe the same purpose,
        // -1 included.
        setting->getFont(font, value);
        setting->getColor(colour, value);
        return fontStyle(font, colour);
    });
}

// ---- Other messages ----

namespace {

// The root's service connection, asked by name; null without the root or the service.
comptr<ILumoServiceConnectionEx> serviceConnection(IKZComRoot* root) {
    comptr<ILumoServiceConnectionEx> connection;
    // The lookup fills the pointer only when the service is found; otherwise it stays null and the
    // caller does nothing.
    com_service::queryServiceFromManager(root, lumo::service::kServiceConnection, 0, connection);
    return connection;
}

}  // namespace

void LumoChannelMessage::registerOtherMessage(quint64 subcid) {
    lumo::guarded("LumoChannelMessage::registerOtherMessage", [&] {
        if (comptr<ILumoServiceConnectionEx> connection = serviceConnection(comRoot()))
            connection->subscribe(kOtherMessageKey, subcid, std::set<uint32_t>{kOtherMessageType});
    });
}

void LumoChannelMessage::unregisterOtherMessage(quint64 subcid) {
    lumo::guarded("LumoChannelMessage::unregisterOtherMessage", [&] {
        if (comptr<ILumoServiceConnectionEx> connection = serviceConnection(comRoot()))
            connection->unsubscribe(kOtherMessageKey, subcid,
                                    std::set<uint32_t>{kOtherMessageType});
    });
}
