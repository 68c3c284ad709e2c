// The channel service's chat ("com.lumo.channelservice"): sends with a font and a colour,
// private chats with their automatic replies and reports; and the user facts of the
// common service ("com.lumo.commonservice"). (The slots of these operations are not
// fixed by what plug-ins rely on.)
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "client/messagedata.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class QColor;
class QFont;

class ILumoChannelMessageEx : public IUnk {
public:
    // slot 4: the message to the channel's public chat in that font and colour; 0 when sent.
    virtual int sendNormalMessage(const QString& message, const QFont& font,
                                  const QColor& color) = 0;
    // slot 5: the message to the user's private chat; 0 when sent, else the client's code.
    virtual int sendPrivateMessage(uint64_t uid, const QString& message, const QFont& font,
                                   const QColor& color) = 0;

protected:
    ~ILumoChannelMessageEx() = default;
};
KZ_INTERFACE_ID(ILumoChannelMessageEx)

class ILumoPrivateChat : public IUnk {
public:
    virtual void startPrivateChat(uint64_t uid) = 0;  // slot 4
    // slot 5: a private chat started (its bag, null when the client gives none).
    virtual sigslot::signal1<IPropBagPtr>& startedSignal() = 0;
    // slot 6: a private chat stopped (its bag or null, the reason code).
    virtual sigslot::signal2<IPropBagPtr, int>& stoppedSignal() = 0;

protected:
    ~ILumoPrivateChat() = default;
};
KZ_INTERFACE_ID(ILumoPrivateChat)

class ILumoPrivateChatAutoReply : public IUnk {
public:
    virtual bool isAutoReplyEnabled() = 0;  // slot 4

protected:
    ~ILumoPrivateChatAutoReply() = default;
};
KZ_INTERFACE_ID(ILumoPrivateChatAutoReply)

class ILumoPrivateChatReport : public IUnk {
public:
    virtual void reportUser(uint64_t uid) = 0;  // slot 4
    // slot 5: a private chat was reported (uid, channel, the reported uid, the message).
    virtual sigslot::signal4<uint64_t, uint32_t, uint64_t, const std::wstring&>& reportSignal() = 0;
    // slot 6: a private chat was reported by the client itself.
    virtual sigslot::signal0& autoReportSignal() = 0;

protected:
    ~ILumoPrivateChatReport() = default;
};
KZ_INTERFACE_ID(ILumoPrivateChatReport)

class ILumoUserMiscInfo : public IUnk {
public:
    // slot 4: the index of the level icon that shows a user's level.
    virtual int levelIconIndex(uint32_t level) = 0;

protected:
    ~ILumoUserMiscInfo() = default;
};
KZ_INTERFACE_ID(ILumoUserMiscInfo)
