// The client's own channel UI that plug-ins open: the emoticon frame, quick-reply frames,
// the picture downloader, the report view, the user mini card and the guild card. The
// slots of these operations are not known; each interface keeps them in the order below.
#pragma once

#include <QFont>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <vector>

#include "client/uid.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class GexFrameWindow;
class QWidget;

// The emoticon manager's record of one emoticon, as its Qt signal carries it. Receivers
// name the type exactly so ("ILumoSmileFaceManager::LumoSmileData"): signatures are
// matched as written.
class ILumoSmileFaceManager {
public:
    struct LumoSmileData {
        int type = 0;
        QString smileKey;
        QString smileFile;
        QString description;
        QString downloadUrl;
        QString previewFile;
    };
};
Q_DECLARE_METATYPE(ILumoSmileFaceManager::LumoSmileData)

// The channel's emoticon manager ("com.lumo.channelservice"). Its class declares the Qt
// signals
//     smileSelected(const ILumoSmileFaceManager::LumoSmileData&)
//     fontChanged(const QFont&)  fontColorChanged(const QColor&)
// raised when the user picks in its emotion frame, on the GUI thread.
class ILumoChannelSmile : public QObject, public IUnk {
public:
    // Opens the emotion, font and bubble frame; `json` says which parts it shows and
    // where (the first argument is 0).
    virtual void showEmotionFrame(int reserved, const QString& json) = 0;
    // The emotion frame's widget once it was made, else null; the client owns it.
    virtual QWidget* emotionFrameWidget() = 0;
    // Opens or closes the recent-emoticons frame with the page's map ("pos": a QPoint,
    // "close": whether to close it; the first argument is 0).
    virtual void showRecentUsedEmotionFrame(int reserved, const QVariantMap& infos) = 0;
    // The recent-emoticons frame once made, else null; the client owns it. Its class
    // declares the Qt signal recentUsedEmotionClosed().
    virtual QObject* recentUsedEmotionFrame() = 0;

protected:
    ~ILumoChannelSmile() override = default;
};
KZ_INTERFACE_ID(ILumoChannelSmile)

// A quick-reply frame of the channel window: the user picks a prepared reply or switches
// how the chat sends. The client keeps the frame while references are held.
class ILumoQuickReplyFrame : public IUnk {
public:
    virtual sigslot::signal1<QString>& replySelected() = 0;  // the reply's text
    virtual sigslot::signal1<bool>& ctrlEnterSendChanged() = 0;
    virtual sigslot::signal1<bool>& enterSendChanged() = 0;
    // Shows the frame at a point of the screen, or (0) at its own place.
    virtual void showAt(const QPoint& screenPos) = 0;
    virtual void show(int reserved) = 0;

protected:
    ~ILumoQuickReplyFrame() = default;
};
KZ_INTERFACE_ID(ILumoQuickReplyFrame)

// The client's picture downloader ("com.lumo.commoncomponentlevelservice"). Its class
// declares the Qt signal
//     imageDownloadResult(const QString& taskId, const QString& kind, const QString& url,
//                         const QString& file, bool succeeded)
// raised on the GUI thread when a download ends.
class ILumoImageDownLoad : public QObject, public IUnk {
public:
    // Fetches `url` into `file` under the caller's task id and kind (the last argument
    // is 1).
    virtual void download(const QString& taskId, const QString& kind, const QString& url,
                          const QString& file, int reserved) = 0;

protected:
    ~ILumoImageDownLoad() override = default;
};
KZ_INTERFACE_ID(ILumoImageDownLoad)

// The channel's report of users ("com.lumo.channelservice").
class ILumoVideoRegulatory : public IUnk {
public:
    // Opens the report view for the users, in order, under the application id (the two
    // numbers after it are 0).
    virtual void showReportView(uint32_t appId, int reserved1, int reserved2,
                                const QList<quint64>& uids) = 0;

protected:
    ~ILumoVideoRegulatory() = default;
};
KZ_INTERFACE_ID(ILumoVideoRegulatory)

// The record the mini card reads through "ItemData" of its map, during the call only.
// Laid out by field as the Windows client reads its 128 bytes (offsets in the comments);
// the fields without a known meaning carry the values the client expects.
struct MiniCardItemData {
    QString lumoId;      // 0: the user's number, decimal
    QString nickname;    // 4
    QString signature;   // 8
    QString text12;      // 12: empty
    quint64 uid = 0;     // 16
    qint32 value24 = 0;  // 24: 0
    qint32 value28 = 0;  // 28: 2
    QString text32;      // 32: empty
    quint32 reserved36 = 0;
    qint32 value40 = 0;  // 40: -1
    qint32 value44 = 0;  // 44: 0
    QString text48;      // 48: empty
    qint32 value52 = 0;  // 52: -1
    qint32 values56[3] = {0, 0, 0};
    quint8 isVip = 0;          // 68: 1 for a VIP
    qint32 vipLevel = 0;       // 72
    qint32 vipChannelTop = 0;  // 76: 1 for a channel-top VIP
    QString gender;            // 80: "male" or "female"
    quint8 byte84 = 0;
    qint32 values88[2] = {0, 0};
    std::vector<void*> list96;  // 96: empty
    quint8 byte108 = 0;
    qint32 value112 = 0;
    QString text116;  // 116: empty
    qint32 values120[2] = {0, 0};
};

// The user mini card ("com.lumo.commonservice").
class ILumoMiniCard : public IUnk {
public:
    // Shows the card of the map's user ("AttachHwnd", "AttachWidget", "WidgetGeometry",
    // "ItemDataUid", "From", "ShowPolicy", "ItemData": a MiniCardItemData*, "InfoPropbag":
    // the address of an IPropBagWriter as a 64-bit number). What the two addresses point
    // to lives only for the call (the last argument is 0).
    virtual void show(const QVariantMap& params, int reserved) = 0;

protected:
    ~ILumoMiniCard() = default;
};
KZ_INTERFACE_ID(ILumoMiniCard)

// The guild card of the channel ("com.lumo.pluginservice").
class ILumoGuildInfoCard : public IUnk {
public:
    // Shows the card of the channel beside the anchor window, which the caller keeps
    // while the card is open (the last argument is 1).
    virtual void show(uint32_t sid, const QRect& rect, GexFrameWindow* anchor, int reserved) = 0;
    virtual void close() = 0;
    // The user asked to open a guild address (tag, address).
    virtual sigslot::signal2<QString, QString>& jumpToUrl() = 0;

protected:
    ~ILumoGuildInfoCard() = default;
};
KZ_INTERFACE_ID(ILumoGuildInfoCard)
