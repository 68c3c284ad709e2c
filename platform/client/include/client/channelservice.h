// Interfaces of the client's channel service ("com.lumo.channelservice").
#pragma once

#include <cstdint>
#include <string>

#include "client/propbag.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class ILumoChannelManager;

class ILumoChannelInfomation : public IUnk {
public:
    // slot 4: the sub-channel's bag, null for an unknown sub-channel.
    virtual comptr<IPropBagWrapper> getSubChannelInfo(uint32_t subSid) = 0;
    virtual uint32_t getAsid() = 0;    // slot 5: short (display) number of the channel
    virtual uint32_t getSid() = 0;     // slot 6: top channel id, 0 outside a channel
    virtual uint32_t getSubSid() = 0;  // slot 7: the own user's sub-channel
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    // Leaving the channel (their slots are not fixed by what plug-ins rely on):
    // slot 11: the client is ready to leave (true) or gave up leaving (false);
    virtual sigslot::signal1<bool>& leaveReadySignal() = 0;
    // slot 12: the channel will be left;
    virtual sigslot::signal0& willLeaveSignal() = 0;
    KZ_UNUSED_SLOT(13)
    // slots 14 and 15: whether the leave came from closing the channel window.
    virtual void setLeaveByWindowClose(bool byClose) = 0;
    virtual bool isLeaveByWindowClose() = 0;
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    KZ_UNUSED_SLOT(18)
    KZ_UNUSED_SLOT(19)
    KZ_UNUSED_SLOT(20)
    KZ_UNUSED_SLOT(21)
    KZ_UNUSED_SLOT(22)
    KZ_UNUSED_SLOT(23)
    KZ_UNUSED_SLOT(24)
    KZ_UNUSED_SLOT(25)
    KZ_UNUSED_SLOT(26)
    KZ_UNUSED_SLOT(27)
    KZ_UNUSED_SLOT(28)
    KZ_UNUSED_SLOT(29)
    KZ_UNUSED_SLOT(30)
    KZ_UNUSED_SLOT(31)
    KZ_UNUSED_SLOT(32)
    KZ_UNUSED_SLOT(33)
    KZ_UNUSED_SLOT(34)
    // slot 35: the channel manager, which hands out channels' bags; `out` stays null
    // without one.
    virtual void getChannelManager(comptr<ILumoChannelManager>& out) = 0;

protected:
    ~ILumoChannelInfomation() = default;
};
KZ_INTERFACE_ID(ILumoChannelInfomation)

class ILumoChannelUserList : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    // slot 8: the user's bag, null for a user not in the channel.
    virtual comptr<IPropBagWrapper> getUserInfo(uint64_t uid) = 0;
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    // slot 13: the number of users in the sub-channel.
    virtual uint32_t getUserCount(uint32_t subSid) = 0;
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    KZ_UNUSED_SLOT(18)
    KZ_UNUSED_SLOT(19)
    // slot 20: whether the user's voice is left unheard here ("bIsIgnoreVoice").
    virtual void setIgnoreVoice(uint64_t uid, bool ignore) = 0;
    KZ_UNUSED_SLOT(21)
    KZ_UNUSED_SLOT(22)
    KZ_UNUSED_SLOT(23)
    KZ_UNUSED_SLOT(24)
    // slot 25: the user's role number in that channel, 0 when unknown.
    virtual int getUserRole(uint64_t uid, uint32_t channelId) = 0;
    KZ_UNUSED_SLOT(26)
    KZ_UNUSED_SLOT(27)
    KZ_UNUSED_SLOT(28)
    KZ_UNUSED_SLOT(29)
    KZ_UNUSED_SLOT(30)
    KZ_UNUSED_SLOT(31)
    KZ_UNUSED_SLOT(32)
    KZ_UNUSED_SLOT(33)
    // slot 34: how loud the user is heard here, 0 to 200 (100 unchanged).
    virtual void setUserSpeakerVolume(uint64_t uid, uint32_t volume) = 0;
    // The channel the client relates to a sub-channel; the two arguments after it are 0.
    // (The slot of this operation is not known; it is kept after the known ones.)
    virtual uint32_t relatedChannel(uint32_t subSid, uint32_t reserved1, uint32_t reserved2) = 0;

protected:
    ~ILumoChannelUserList() = default;
};
KZ_INTERFACE_ID(ILumoChannelUserList)

class ILumoTemplateInfo : public IUnk {
public:
    // slot 4: the template's name into `name`; empty for an unknown template.
    virtual void getTemplateName(uint32_t templateId, std::wstring& name) = 0;

protected:
    ~ILumoTemplateInfo() = default;
};
KZ_INTERFACE_ID(ILumoTemplateInfo)

// ---- Voice of the channel's users ----

// The channel's permission checker; the channel's user list is queried from it.
class ILumoChannelRulerChecker : public IUnk {
protected:
    ~ILumoChannelRulerChecker() = default;
};
KZ_INTERFACE_ID(ILumoChannelRulerChecker)

class ILumoChannelVoiceInfo : public IUnk {
public:
    // slot 4 (its slot is not fixed by what plug-ins rely on): the user's voice is now
    // left unheard here, or heard again.
    virtual void setUserVoiceIgnored(uint64_t uid, bool ignored) = 0;

protected:
    ~ILumoChannelVoiceInfo() = default;
};
KZ_INTERFACE_ID(ILumoChannelVoiceInfo)

// The channel's audio settings as the audio logic hands them out.
struct ChannelAudioSetting {
    double defaultVolume = 1.0;  // how loud users are heard, as a fraction
};

class IChannelAudioLogic : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    virtual ChannelAudioSetting audioSetting() = 0;  // slot 11

protected:
    ~IChannelAudioLogic() = default;
};
KZ_INTERFACE_ID(IChannelAudioLogic)
