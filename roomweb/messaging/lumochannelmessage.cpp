/*
 * Carries the channel's chat traffic from the client to the pages. _initialize, started through
 * startWhenJoined, subscribes to named events of the channel service and connects the signals of
 * the message logic, channel info, private chat and report services. Each handler turns the
 * client's data into maps through _messageToMap or _propBagToMap and emits a page signal, running
 * its work inside lumo::guarded under its own name. Private messages may also flash the taskbar,
 * image addresses go into a bounded cache, and history messages pile up until their result event
 * sends them as one list. The constructor registers the client's types and fills the enum key
 * lists before anything is subscribed.
 */
#include "roomweb/messaging/lumochannelmessage.h"

#include <windows.h>

#include <iterator>

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/chatservices.h"
#include "client/linkservices.h"
#include "gexfw/framewindow.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/lumochannelbubble.h"
#include "roomweb/messaging/lumochannelmessageutility.h"

namespace {

constexpr char kTag[] = "LumoChannelMessage";
// The kind of message that may flash the taskbar.
constexpr int kPrivateChatMessageType = 3;
// Times the taskbar button flashes for a private message.
constexpr UINT kFlashCount = 4;
// The cache of image addresses is cut back to its newest kImageUrlsKept once it holds
// kImageUrlsBound.
constexpr int kImageUrlsBound = 400;
// Worked: the 400th distinct address triggers the cut, the 200 oldest go, and the 200 newest stay.
constexpr int kImageUrlsKept = 200;

// The client's types as the named events and their slots name them.
void registerChatTypes() {
    // A function-local static runs its initializer once per process, so each later construction
    // registers nothing again.
    static const bool registered = [] {
        qRegisterMetaType<LumoMessageData>("LumoMessageData");
        qRegisterMetaType<IPropBagPtr>("IPropBagPtr");
        qRegisterMetaType<UID_T>("UID_T");
        return true;
    }();
    (void)registered;
}

// Why a private chat stopped, by the client's code; empty for another code.
QString stopReason(int code) {
    // Code 1 gives the first name and 7 the last; 0, negative codes and codes from 8 up give an
    // empty text.
    static const char* const reasons[] = {
        "KVisitorLimit",
        "KChatUserBeenLeft",
        "KWantChatUserBeenLeft",
        "KApplyPrivateUserClosed",
        "KGuestPrivateChatTooFast",
        "KMgrRejectGuestPrivateChat",
        "KMgrSelfRejectGuestPrivateChat",
    };
    return code >= 1 && code <= int(std::size(reasons)) ? QString::fromLatin1(reasons[code - 1])
                                                        : QString();
}

// A null bag reads as an empty text.
QString bagText(const IPropBagPtr& bag, const wchar_t* name) {
    return bag ? QString::fromStdWString(bag->value(name)) : QString();
}

}  // namespace

// The object is found under the name "ChannelMessage"; the bubble and the utility are made with
// it.
LumoChannelMessage::LumoChannelMessage(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelMessage", Reach::DeclaredProperty),
      m_bubble(new LumoChannelBubble(this, comRoot)),
      m_utility(new LumoChannelMessageUtility(this)),
      m_typeTable(_buildTypeTable()) {
    registerChatTypes();
    const QMetaObject& meta = staticMetaObject;
    // Fills m_propertyKeys and m_itemTypeKeys with the key names of the MessageProp and ItemType
    // enums, index 0 upward, through _enumKeyName.
    for (const auto& [name, texts] :
         {std::pair{"MessageProp", &m_propertyKeys}, std::pair{"ItemType", &m_itemTypeKeys}}) {
        const QMetaEnum metaEnum = meta.enumerator(meta.indexOfEnumerator(name));
        for (int value = 0; value < metaEnum.keyCount(); ++value)
            texts->push_back(_enumKeyName(value, metaEnum));
    }
    // Hands the start to the base; _initialize does the connecting.
    startWhenJoined();
}

LumoChannelMessage::~LumoChannelMessage() = default;

void LumoChannelMessage::_initialize() {
    // The flag is set once any one subscription succeeds, so later calls skip them all; if every
    // one fails, the next _initialize tries again. The service connections below are made on every
    // call.
    if (!m_eventsSubscribed) {
        static const std::pair<const char*, const char*> events[] = {
            {"myselfMessageArrived", "on_myselfMessageArrived"},
            {"messageCheckArrived", "on_messageCheckArrived"},
            {"ChannelChatAntiTips", "on_channelChatAntiTips"},
            {"historyMessageArrived", "on_publicHistoryMessageArrived"},
            {"historyMessageResult", "on_publicHistoryMessageResult"},
        };
        for (const auto& [event, slot] : events)
            m_eventsSubscribed |=
                lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, event, this, slot);
    }

    // Each service is optional: a missing one just leaves its signals unconnected.
    if (comptr<ILumoChannelMessageLogic> logic = getServiceInterface<ILumoChannelMessageLogic>(
            comRoot(), lumo::service::kChannelService)) {
        sigslotConnect(logic->sendResultSignal(), this, &LumoChannelMessage::on_sendResult);
        sigslotConnect(logic->publicMessageSignal(), this, &LumoChannelMessage::on_publicMessage);
        sigslotConnect(logic->privateMessageSignal(), this, &LumoChannelMessage::on_privateMessage);
        sigslotConnect(logic->publicMessageAppendedSignal(), this,
                       &LumoChannelMessage::on_publicMessageAppended);
        sigslotConnect(logic->privateMessageAppendedSignal(), this,
                       &LumoChannelMessage::on_privateMessageAppended);
        sigslotConnect(logic->safetyNoticeSignal(), this, &LumoChannelMessage::on_safetyNotice);
        sigslotConnect(logic->otherMessageSignal(), this, &LumoChannelMessage::on_otherMessage);
    }
    if (comptr<ILumoChannelInfomation> info =
            getServiceInterface<ILumoChannelInfomation>(comRoot(), lumo::service::kChannelService))
        sigslotConnect(info->imageUrlSignal(), this, &LumoChannelMessage::on_imageUrl);
    if (comptr<ILumoPrivateChat> chat =
            getServiceInterface<ILumoPrivateChat>(comRoot(), lumo::service::kChannelService)) {
        sigslotConnect(chat->startedSignal(), this, &LumoChannelMessage::on_privateChatStarted);
        sigslotConnect(chat->stoppedSignal(), this, &LumoChannelMessage::on_privateChatStopped);
    }
    if (comptr<ILumoPrivateChatReport> report = getServiceInterface<ILumoPrivateChatReport>(
            comRoot(), lumo::service::kChannelService)) {
        sigslotConnect(report->reportSignal(), this, &LumoChannelMessage::on_privateReport);
        sigslotConnect(report->autoReportSignal(), this, &LumoChannelMessage::on_privateAutoReport);
    }
    // The bubble starts after the message connections.
    m_bubble->init();
}

// ---- The client's native signals ----

void LumoChannelMessage::on_sendResult(const LumoSendResult& result) {
    lumo::guarded("LumoChannelMessage::on_sendResult", [&] {
        // The page gets the result as a map with level, code, description and args.
        emit sendResult({{QStringLiteral("level"), result.level},
                         {QStringLiteral("code"), result.code},
                         {QStringLiteral("description"), result.description},
                         {QStringLiteral("args"), result.args}});
    });
}

void LumoChannelMessage::on_publicMessage(const LumoMessageData& messageData) {
    lumo::guarded("LumoChannelMessage::on_publicMessage",
                  [&] { emit publicMessageArrived(_messageToMap(messageData)); });
}

void LumoChannelMessage::on_privateMessage(const LumoMessageData& messageData) {
    lumo::guarded("LumoChannelMessage::on_privateMessage", [&] {
        emit privateMessageArrived(_messageToMap(messageData));
        // The page hears of the message before the taskbar flashes.
        _flashForPrivateMessage(messageData);
    });
}

void LumoChannelMessage::on_publicMessageAppended(const LumoMessageData& messageData) {
    lumo::guarded("LumoChannelMessage::on_publicMessageAppended",
                  [&] { emit publicMessageAppended(_messageToMap(messageData)); });
}

void LumoChannelMessage::on_privateMessageAppended(const LumoMessageData& messageData) {
    lumo::guarded("LumoChannelMessage::on_privateMessageAppended",
                  [&] { emit privateMessageAppended(_messageToMap(messageData)); });
}

void LumoChannelMessage::on_otherMessage(const LumoMessageData& messageData) {
    lumo::guarded("LumoChannelMessage::on_otherMessage",
                  [&] { emit otherMessageArrived(_messageToMap(messageData)); });
}

void LumoChannelMessage::on_safetyNotice(const QString& tooltip, const QString& tooltipLink,
                                         const QString& expand) {
    lumo::guarded("LumoChannelMessage::on_safetyNotice",
                  [&] { emit safetyNotice(tooltip, tooltipLink, expand); });
}

void LumoChannelMessage::on_imageUrl(const std::wstring& url, uint64_t uid) {
    lumo::guarded("LumoChannelMessage::on_imageUrl", [&] {
        const QString address = QString::fromStdWString(url);
        // The page hears of every address, repeats included; only the cache drops duplicates.
        emit imageUrlReceived(address, qreal(uid));
        _cacheImageUrl(address);
    });
}

void LumoChannelMessage::on_privateChatStarted(IPropBagPtr bag) {
    lumo::guarded("LumoChannelMessage::on_privateChatStarted",
                  [&] { emit privateChatStarted(_propBagToMap(bag)); });
}

void LumoChannelMessage::on_privateChatStopped(IPropBagPtr bag, int reason) {
    lumo::guarded("LumoChannelMessage::on_privateChatStopped", [&] {
        // A text that is no number reads 0: a real stop.
        const int stop = bagText(bag, L"CPROP_NeedStopPrivatChat").toInt();
        // stop >= 0 holds for 0 and any positive value; only a negative text such as "-1" gives
        // false. The raw reason goes through stopReason.
        emit privateChatStopped(_propBagToMap(bag), stopReason(reason), stop >= 0,
                                bagText(bag, L"formated_error_string"));
    });
}

void LumoChannelMessage::on_privateReport(uint64_t uid, uint32_t sid, uint64_t reportUid,
                                          const std::wstring& message) {
    lumo::guarded("LumoChannelMessage::on_privateReport", [&] {
        // Uids go to the page as qreal, as in the other handlers.
        emit privateReport(qreal(uid), sid, qreal(reportUid), QString::fromStdWString(message));
    });
}

void LumoChannelMessage::on_privateAutoReport() {
    lumo::guarded("LumoChannelMessage::on_privateAutoReport", [&] { emit privateAutoReport(); });
}

void LumoChannelMessage::_flashForPrivateMessage(const LumoMessageData& messageData) {
    // A flag of 1 turns flashing off; other message types never flash.
    if (m_privateChatDisableFlag == 1 || messageData.msgType != kPrivateChatMessageType)
        return;
    comptr<ILumoChannelWindow> window =
        getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
    GexFrameWindow* frame = window ? window->getChannelFrameWindow() : nullptr;
    const HWND handle = frame ? frame->nativeHandle() : nullptr;
    // No flash without a handle, or when the frame is in front and not minimised; a minimised
    // frame flashes even when it is the foreground window.
    if (!handle || (!IsIconic(handle) && GetForegroundWindow() == handle))
        return;
    FLASHWINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = handle;
    // Flashes the taskbar button only, four times.
    info.dwFlags = FLASHW_TRAY;
    info.uCount = kFlashCount;
    info.dwTimeout = 0;  // the system's own rate
    FlashWindowEx(&info);
}

void LumoChannelMessage::_cacheImageUrl(const QString& url) {
    // Each address is kept once, in order of first arrival; the set mirrors the list for the
    // lookup.
    if (!m_imageUrlSet.contains(url)) {
        m_imageUrlSet.insert(url);
        m_imageUrlList.append(url);
    }
    // The list grows by at most one per call, so the cut always happens at exactly 400.
    if (m_imageUrlList.size() >= kImageUrlsBound) {
        const int dropped = m_imageUrlList.size() - kImageUrlsKept;
        for (int i = 0; i < dropped; ++i)
            m_imageUrlSet.remove(m_imageUrlList.at(i));
        // The set entries are removed before the list is cut, while the indexes still name the
        // dropped addresses.
        m_imageUrlList.erase(m_imageUrlList.begin(), m_imageUrlList.begin() + dropped);
    }
}

// ---- The named events ----

void LumoChannelMessage::_on_chatQuickReplySignal(QString msgText) {
    // The quick reply goes straight out as a public message.
    lumo::guarded("LumoChannelMessage::_on_chatQuickReplySignal",
                  [&] { sendPublicMessage(msgText); });
}

void LumoChannelMessage::on_myselfMessageArrived(LumoMessageData messageData) {
    lumo::guarded("LumoChannelMessage::on_myselfMessageArrived",
                  [&] { emit myselfPublicMessageArrived(_messageToMap(messageData)); });
}

void LumoChannelMessage::on_messageCheckArrived(LumoMessageData messageData) {
    lumo::guarded("LumoChannelMessage::on_messageCheckArrived", [&] {
        // Only check messages of type 11 go on; others are dropped silently.
        if (messageData.msgType != 11)
            return;
        // _messageCheckMaps splits the message into the two maps the page signal carries.
        auto [first, second] = _messageCheckMaps(messageData);
        emit publicMessageCheckArrived(first, second);
    });
}

void LumoChannelMessage::on_channelChatAntiTips(quint32 type, UID_T uid, QString text) {
    lumo::guarded("LumoChannelMessage::on_channelChatAntiTips", [&] {
        emit chatAntiTips({{QStringLiteral("type"), type},
                           {QStringLiteral("uid"), qreal(uid)},
                           {QStringLiteral("text"), text}});
    });
}

void LumoChannelMessage::on_publicHistoryMessageArrived(LumoMessageData messageData) {
    // History messages pile up until the next result event.
    lumo::guarded("LumoChannelMessage::on_publicHistoryMessageArrived",
                  [&] { m_historyMessages.append(_messageToMap(messageData)); });
}

// The result carries whatever was collected since the last one: the events carry no
// request of their own.
void LumoChannelMessage::on_publicHistoryMessageResult(quint32 sid, quint32 ssid, quint32 resCode,
                                                       QString resMsg, quint32 count,
                                                       bool hasMore) {
    // A count that differs from the collected number is only logged; the collected messages go out
    // anyway.
    if (count != quint32(m_historyMessages.size()))
        LUMO_LOG(kTag, 1) << u"历史消息数量异常： " << " count:" << count << u", 实际："
                          << uint32_t(m_historyMessages.size());
    lumo::guarded("LumoChannelMessage::on_publicHistoryMessageResult", [&] {
        QVariantList collected;
        // The swap empties the member, so the next batch starts from nothing.
        collected.swap(m_historyMessages);
        emit sigPublicHistoryMessageResult(sid, ssid, resCode, resMsg, collected, hasMore);
    });
}
