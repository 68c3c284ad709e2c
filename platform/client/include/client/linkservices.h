// The client's web window and its chat logic's link notices: the URL helper of the
// common service ("com.lumo.commonservice") and the message logic of the channel service
// ("com.lumo.channelservice").
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <string>

#include "client/messagedata.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class ILumoUrlhelper : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    KZ_UNUSED_SLOT(18)
    KZ_UNUSED_SLOT(19)
    // slot 20: opens the (URL-encoded) address in the client's web window; the two
    // numbers choose the window's kind and flags, 0 for the plain one.
    virtual void openWebPage(const std::wstring& encodedUrl, int kind, int flags) = 0;

protected:
    ~ILumoUrlhelper() = default;
};
KZ_INTERFACE_ID(ILumoUrlhelper)

class ILumoChannelMessageLogic : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    KZ_UNUSED_SLOT(18)
    // slot 19: the chat logic's link notices; whoever emits it hands a link value to
    // every part of the client connected to it, at once.
    virtual sigslot::signal1<const QString&>& extraInfoSignal() = 0;
    // The chat's sends and messages (the slots of these are not known; they are kept
    // after the known ones). A public message with its added information and parameters
    // ("bubbleId"); true when sent.
    virtual bool sendPublicMessage(const QString& message, const QString& addInfo,
                                   const QVariantMap& param) = 0;
    // What became of the last send that failed.
    virtual void getLastSendError(LumoSendResult& result) = 0;
    // The clipboard as the chat input takes it, with at most `imageCount` pictures: its
    // text, the error codes met and the addresses of the pictures it uploaded.
    virtual void paste(int imageCount, QString& text, QList<int>& errors,
                       QStringList& imageUrls) = 0;
    // The messages the chat keeps from before the page was there.
    virtual void getCacheMessages(QList<LumoMessageData>& messages) = 0;
    virtual void handleLink(const QString& linkKey, const QString& linkValue) = 0;
    virtual void sendImageUrl(const QString& url) = 0;
    // What became of a send.
    virtual sigslot::signal1<const LumoSendResult&>& sendResultSignal() = 0;
    // Messages as they arrive, or as they are added to a message shown already.
    virtual sigslot::signal1<const LumoMessageData&>& publicMessageSignal() = 0;
    virtual sigslot::signal1<const LumoMessageData&>& privateMessageSignal() = 0;
    virtual sigslot::signal1<const LumoMessageData&>& publicMessageAppendedSignal() = 0;
    virtual sigslot::signal1<const LumoMessageData&>& privateMessageAppendedSignal() = 0;
    virtual sigslot::signal1<const LumoMessageData&>& otherMessageSignal() = 0;
    // A safety notice: its tip, the tip's link and the expanded text.
    virtual sigslot::signal3<const QString&, const QString&, const QString&>&
    safetyNoticeSignal() = 0;

protected:
    ~ILumoChannelMessageLogic() = default;
};
KZ_INTERFACE_ID(ILumoChannelMessageLogic)
