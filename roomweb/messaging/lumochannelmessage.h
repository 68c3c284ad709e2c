// The page object "ChannelMessage": the channel's public and private chat. The channel
// declares its property "ChannelMessage".
//
// Every message that the client's message logic raises reaches the pages as a signal with
// a map (the conversions below), and every send, paste, history or private-chat request
// of a page goes to one operation of a client interface, looked up anew on each call
// through the component root. It owns the chat bubbles of this client's user, whose
// current bubble goes with every public message sent, and the message utility, which
// turns the clipboard into the chat input's text.
//
// Its wiring waits for the channel to be joined and runs again at every join: the client's
// native signals (connected once each) and the bubbles' start. The named events are
// subscribed at the first wiring only, since nothing unsubscribes them. GUI thread only.
#pragma once

#include <QHash>
#include <QList>
#include <QMetaEnum>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client/messagedata.h"
#include "client/uid.h"
#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelBubble;
class LumoChannelMessageUtility;

class LumoChannelMessage : public LumoChannelObject {
    Q_OBJECT
public:
    // Message property numbers; the names give the keys of pages' maps ("KTextFont" is
    // "textFont").
    enum MessageProp {
        KFullText = 0,
        KTextFont = 1,
        KTextColor = 2,
        KSenderProp = 3,
        KMyInfo = 4,
        KSubType = 5,
        KEchoDetailType = 6,
        KNeedForceShow = 7,
        KShowPrivateReport = 8,
        KIconPath = 9,
        KSenderNickColor = 10,
        KbubbleId = 11,
        KBubbleImagePath = 12,
        KBubbleMargins = 13,
        KFunnyRommType = 14,
        KMsgNickName = 15,
        KSenderNickFont = 16,
        KSendTime = 17,
        KTextMsg = 18,
        KCustomNick = 19,
        KIsLumoNumVisible = 20,
        KIsRoleVisible = 21,
        KIsComponentIconVisible = 22,
        KIsMessageWithBkgColor = 23,
        KMessageBkgBeginColor = 24,
        KMessageBkgEndColor = 25,
        KSubsidMessageFrom = 26,
        KIsCustEcho = 27,
    };
    Q_ENUM(MessageProp)
    // Kinds of a message's parts; the names give their "typeDesc".
    enum ItemType {
        KPlanTextType = 0,
        KLinkType = 1,
        KAdvertisementLink = 2,
        KUrlLinkType = 3,
        KUserNickLinkType = 4,
        KChannelImageType = 5,
        KSmileType = 6,
        KMagicSmileType = 7,
        KNormalImageType = 8,
        KLumoTickType = 9,
        KLumoTickImageType = 10,
        KExtraInfo = 11,
        KNoticeLink = 12,
        KAttentionLink = 13,
        KWarnningLink = 14,
        KErrorTypeLink = 15,
        KEmergenciesLink = 16,
        KITCustomNick = 17,
    };
    Q_ENUM(ItemType)
    // What a font and colour are for (getfontStyle).
    enum Purpose { Chat = 1, Broadcast = 2, BubbleChat = 3 };
    Q_ENUM(Purpose)

    LumoChannelMessage(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelMessage() override;

    LumoChannelBubble* bubble() const { return m_bubble; }
    LumoChannelMessageUtility* utility() const { return m_utility; }

    // ---- The client's records as pages' maps ----
    // A message: each property under its key (the colour as "#rrggbb", the sender's bag
    // as a flat map, a listed bubble with its description), the sender's "uid", the
    // bubble named by the sender's payload when the message names none, "keysDesc" (the
    // keys in the order added, each with a comma), "msgType" and "compositeMsg".
    QVariantMap _messageToMap(const LumoMessageData& messageData);
    // The parts: {"type", "typeDesc", "data", "propertys"} each, in order.
    QVariantList _compositeToList(const QList<LumoMessageItem>& items) const;
    // The enum's key of the value, its leading "K" dropped and the next letter in lower
    // case; the value in decimal when the enum has no such key.
    static QString _enumKeyName(int value, const QMetaEnum& metaEnum);
    // Each name of the bag with its typed value, and "levelIconIndex" for a bag with
    // "level"; empty for no bag.
    QVariantMap _propBagToMap(const IPropBagPtr& bag);
    // The value of a bag's text as its name's type gives it.
    QVariant _typedPropertyValue(const QString& name, const QString& value) const;

signals:
    void sendResult(QVariantMap err);
    void publicMessageArrived(QVariantMap msgInfo);
    void privateMessageArrived(QVariantMap msgInfo);
    void publicMessageAppended(QVariantMap msgInfo);
    void privateMessageAppended(QVariantMap msgInfo);
    void privateChatStarted(QVariantMap infos);
    void privateChatStopped(QVariantMap infos, QString reason, bool realStop, QString tip);
    void imageUrlReceived(QString url, qreal uid);
    void safetyNotice(QString tooltip, QString tooltipLink, QString expand);
    void privateReport(qreal uid, quint32 sid, qreal reportUid, QString message);
    void privateAutoReport();
    void otherMessageArrived(QVariantMap msgInfo);
    void myselfPublicMessageArrived(QVariantMap msgInfo);
    void publicMessageCheckArrived(QVariantMap msgInfo, QVariantMap reserverd);
    void chatAntiTips(QVariantMap err);
    void sigPublicHistoryMessageResult(quint32 sid, quint32 ssid, quint32 resCode, QString resMsg,
                                       QVariantList msgInfoList, bool hasMore);

    // The named events, by slot name ("channelBeenJoined" is the base's on_channelJoined).
private slots:
    void _on_chatQuickReplySignal(QString msgText);
    void on_myselfMessageArrived(LumoMessageData messageData);
    void on_messageCheckArrived(LumoMessageData messageData);
    void on_channelChatAntiTips(quint32 type, UID_T uid, QString text);
    void on_publicHistoryMessageArrived(LumoMessageData messageData);
    void on_publicHistoryMessageResult(quint32 sid, quint32 ssid, quint32 resCode, QString resMsg,
                                       quint32 count, bool hasMore);

public:
    // The sends answer 0 when sent; else the client's code, or -1 without the client's
    // interface. Public messages carry the current bubble.
    Q_INVOKABLE int sendPublicMessage(QString message);
    Q_INVOKABLE int sendPrivateMessage(qreal uid, QString message);
    Q_INVOKABLE int sendPublicMessage2(QString message, QString messageAddInfo);
    Q_INVOKABLE int sendPublicMessage3(QString message, QString messageAddInfo, QVariantMap param);
    Q_INVOKABLE void openChatWnd(qreal uid, QString msgText);
    Q_INVOKABLE void sendChatMsg(qreal uid, QString msgText);
    // The answer arrives as the history result.
    Q_INVOKABLE void getPublicHistoryMessage(quint32 sid, quint32 ssid, quint64 beginTime,
                                             quint32 limit, quint32 direction);
    Q_INVOKABLE QVariantList getCacheMessage();
    // Oldest first.
    Q_INVOKABLE QVariantList getImageUrlCache();
    // {"msg": text, "err": codes}.
    Q_INVOKABLE QVariantMap pasteData();
    Q_INVOKABLE QVariantMap pasteData2(int imageCount);
    Q_INVOKABLE void reportUserByPrivateChat(qreal uid);
    Q_INVOKABLE void startPrivateChatTo(qreal uid);
    // 1 stops the taskbar's flash on private messages; any other value lets it flash.
    Q_INVOKABLE void privateChatDisbleMsg(quint32 flag);
    // Kept; nothing reads it.
    Q_INVOKABLE void publicDisableMsg(quint32 flag);
    Q_INVOKABLE void handleLink(QString linkKey, QString linkValue);
    // {"font", "color"}; empty without the client's settings.
    Q_INVOKABLE QVariantMap getInputFontStyle();
    Q_INVOKABLE QVariantMap getfontStyle(QString purpose);
    Q_INVOKABLE bool autoReplyEnable();
    Q_INVOKABLE void registerOtherMessage(quint64 subcid);
    Q_INVOKABLE void unregisterOtherMessage(quint64 subcid);
    Q_INVOKABLE bool sendNormalMessage(QString message, QVariantMap fontArgs, QString color);
    Q_INVOKABLE void sendImageUrl(QString url);

private:
    // The type a bag's value takes by its name; names outside the table are texts.
    enum class ValueKind { Number, Bool, Id, Other };
    using PropertyTypeTable = QHash<QString, ValueKind>;

    void _initialize() override;

    // The client's native signals.
    void on_sendResult(const LumoSendResult& result);
    void on_publicMessage(const LumoMessageData& messageData);
    void on_privateMessage(const LumoMessageData& messageData);
    void on_publicMessageAppended(const LumoMessageData& messageData);
    void on_privateMessageAppended(const LumoMessageData& messageData);
    void on_otherMessage(const LumoMessageData& messageData);
    void on_safetyNotice(const QString& tooltip, const QString& tooltipLink, const QString& expand);
    void on_imageUrl(const std::wstring& url, uint64_t uid);
    void on_privateChatStarted(IPropBagPtr bag);
    void on_privateChatStopped(IPropBagPtr bag, int reason);
    void on_privateReport(uint64_t uid, uint32_t sid, uint64_t reportUid,
                          const std::wstring& message);
    void on_privateAutoReport();

    // Flashes the channel window's taskbar button for a private message while the window
    // is minimised or not in front.
    void _flashForPrivateMessage(const LumoMessageData& messageData);
    void _cacheImageUrl(const QString& url);
    // The key of a message property: its enum name's text, or its number in decimal.
    QString _propertyKey(int number) const;
    // A paste's {"msg", "err"}.
    static QVariantMap _pasteMap(const QString& text, const QList<int>& errors);
    static PropertyTypeTable _buildTypeTable();
    // The two maps of a message check (a message of type 11); both empty for another.
    static std::pair<QVariantMap, QVariantMap> _messageCheckMaps(const LumoMessageData& data);

    LumoChannelBubble* m_bubble;           // a child
    LumoChannelMessageUtility* m_utility;  // a child
    const PropertyTypeTable m_typeTable;
    // The key texts of the MessageProp and ItemType values, by number, made once.
    std::vector<QString> m_propertyKeys;
    std::vector<QString> m_itemTypeKeys;
    quint32 m_privateChatDisableFlag = 0;
    quint32 m_publicDisableFlag = 0;
    QSet<QString> m_imageUrlSet;
    QStringList m_imageUrlList;
    QVariantList m_historyMessages;
    bool m_eventsSubscribed = false;
};
