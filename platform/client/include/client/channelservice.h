// Interfaces of the client's channel service ("com.lumo.channelservice").
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "client/hostproperty.h"
#include "client/propbag.h"
#include "client/userpages.h"
#include "kzbase/datatable.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class ILumoChannelManager;

// The records that a channel signal hands out, read during the call.
class IPropBagList : public IUnk {
public:
    virtual uint32_t count() = 0;  // slot 4
    // slot 5: the record at `index`, null past the end.
    virtual comptr<IPropBagWrapper> record(uint32_t index) = 0;

protected:
    ~IPropBagList() = default;
};
KZ_INTERFACE_ID(IPropBagList)

class ILumoChannelInfomation : public IUnk {
public:
    // slot 4: the bag of a channel or sub-channel, null for an unknown one.
    virtual comptr<IPropBagWrapper> getSubChannelInfo(uint32_t subSid) = 0;
    virtual uint32_t getAsid() = 0;    // slot 5: short (display) number of the channel
    virtual uint32_t getSid() = 0;     // slot 6: top channel id, 0 outside a channel
    virtual uint32_t getSubSid() = 0;  // slot 7: the own user's sub-channel
    virtual QString getName() = 0;     // slot 8: the top channel's name
    virtual int getStyle() = 0;        // slot 9: the channel's style number
    // slot 10: the own user moved to another sub-channel (its id).
    virtual sigslot::signal1<uint32_t>& subSidChanged() = 0;
    // Leaving the channel (their slots are not fixed by what plug-ins rely on):
    // slot 11: the client is ready to leave (true) or gave up leaving (false);
    virtual sigslot::signal1<bool>& leaveReadySignal() = 0;
    // slot 12: the channel will be left;
    virtual sigslot::signal0& willLeaveSignal() = 0;
    // slot 13: the channel's style changed (channel, sub-channel, style number).
    virtual sigslot::signal3<uint32_t, uint32_t, int>& styleChanged() = 0;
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
    // slot 25: information of channels changed (kind; for kind 2 the records of the
    // channels concerned; a further object). The list lives for the call.
    virtual sigslot::signal3<int, IPropBagList*, IUnk*>& channelInfoChanged() = 0;
    KZ_UNUSED_SLOT(26)
    KZ_UNUSED_SLOT(27)
    KZ_UNUSED_SLOT(28)
    KZ_UNUSED_SLOT(29)
    KZ_UNUSED_SLOT(30)
    KZ_UNUSED_SLOT(31)
    KZ_UNUSED_SLOT(32)
    // slot 33: the current channel, whose side values hold its flags by field
    // ("bHugeChannel"); null outside a channel.
    virtual comptr<IPropBagWrapper> currentChannel() = 0;
    KZ_UNUSED_SLOT(34)
    // slot 35: the channel manager, which hands out channels' bags; `out` stays null
    // without one.
    virtual void getChannelManager(comptr<ILumoChannelManager>& out) = 0;
    KZ_UNUSED_SLOT(36)
    KZ_UNUSED_SLOT(37)
    KZ_UNUSED_SLOT(38)
    KZ_UNUSED_SLOT(39)
    KZ_UNUSED_SLOT_DECADE(4)  // slots 40 to 49
    KZ_UNUSED_SLOT_DECADE(5)  // slots 50 to 59
    KZ_UNUSED_SLOT_DECADE(6)  // slots 60 to 69
    KZ_UNUSED_SLOT(70)
    KZ_UNUSED_SLOT(71)
    KZ_UNUSED_SLOT(72)
    KZ_UNUSED_SLOT(73)
    KZ_UNUSED_SLOT(74)
    // slot 75: the client found the user already in that channel and sub-channel.
    virtual sigslot::signal2<uint32_t, uint32_t>& inChannelAlready() = 0;
    // The channel's managers, one bag each ("dwUid"). (The slots of these operations are
    // not known; they are kept after the known ones.)
    // The current list; null outside a channel.
    virtual comptr<IPropBagList> currentManagerList() = 0;
    // The list changed: the kind (0 added, 1 removed, 2 changed, 3 reset), the managers
    // concerned and, for kind 2, a further object. Each receiver is handed one reference
    // on each object that is not null and releases it once done with it.
    virtual sigslot::signal3<int, IPropBagList*, IUnk*>& managerListChanged() = 0;
    // Something of the channel's information changed (slot not known, as above).
    virtual sigslot::signal0& informationChanged() = 0;
    // A manager (the uid) switched the microphone queue's mode (0 free, 1 chairman,
    // 2 queue) (slot not known, as above).
    virtual sigslot::signal2<uint64_t, int>& maiXuModeChanged() = 0;
    // Network delay, counts and the template (slots not known, kept after the known
    // ones). The client offers the two delay signals only when hasPingSignal() is true;
    // the refreshes ask for new values, which come on those signals.
    virtual bool hasPingSignal() = 0;
    virtual void refreshPing() = 0;
    virtual int getPing() = 0;  // milliseconds to the server
    virtual void refreshSpeakerRtt(uint64_t uid) = 0;
    virtual int getSpeakerRtt(uint64_t uid) = 0;  // round trip to that speaker
    virtual sigslot::signal1<uint32_t>& pingSignal() = 0;
    virtual sigslot::signal2<uint64_t, uint32_t>& speakerRttSignal() = 0;
    // Switches the own sub-channel's template to the one the channel now names.
    virtual void changeTemplate() = 0;
    // Users online in the channel: the 64-bit count (negative when unknown) and the
    // older 32-bit one.
    virtual int64_t getOnlineCount64() = 0;
    virtual uint32_t getUserCount32() = 0;
    // Taking over the leave (slots not known, kept after the known ones). While the
    // takeover is on, the client does not leave by itself: it raises the takeover signal
    // with the join information (key 0: the channel jumped to, if any) and leaves once
    // told to go on with that information. The signal is null when the client has none.
    virtual sigslot::signal1<QMap<int, QVariant>>* leaveChannelTakeover() = 0;
    virtual void enableLeaveTakeover(uint32_t flags) = 0;
    virtual void disableLeaveTakeover() = 0;
    virtual void continueLeaveChannel(const QMap<int, QVariant>& joinInfo) = 0;
    // The channel tree's feed (slots not known, kept after the known ones): the table of
    // sub-channels, null when the client has none, and its change notice (kind 0 added,
    // 1 removed, 2 updated; the rows live for the call); whether the tree may stop adding
    // the users that wait for their sub-channel; the reception channel's notice (a bag
    // with "dwReceptionId") and whether a sub-channel is the reception channel; the
    // notice to locate a sub-channel; the pages of a huge channel's users asked for, and
    // their answers (kind 0 the answers; kind 1 a positioning, with a uid, or 0xFFFFFFFF
    // for none).
    virtual comptr<Data::ITable> getChannelTable() = 0;
    virtual sigslot::signal2<int, Data::IRowSet*>& channelTableChanged() = 0;
    virtual bool stopQuery() = 0;
    virtual sigslot::signal1<IPropBagWrapper*>& receptionChanged() = 0;
    virtual bool isReceptionChannel(uint32_t sid) = 0;
    virtual sigslot::signal1<uint32_t>& channelLocated() = 0;
    virtual void requestUserPages(const std::vector<UserPageRequest>& requests) = 0;
    virtual sigslot::signal3<int, const std::vector<UserPageAnswer>&, uint64_t>&
    userPagesAnswered() = 0;
    // A picture's address reached the channel's chat (the address, the sender's uid)
    // (slot not known, as above).
    virtual sigslot::signal2<const std::wstring&, uint64_t>& imageUrlSignal() = 0;
    // The user search of a huge channel, answered by the client's servers (slots not
    // known, as above): search for a keyword; more of the same search after the uid of
    // the last hit; the answer (the uids found, the keyword, a result code); a further
    // notice of the search; and showing a user who is not in the channel.
    virtual void searchHugeChannelUsers(const std::wstring& keyword) = 0;
    virtual void searchMore(const std::wstring& keyword, uint64_t lastUid) = 0;
    virtual sigslot::signal3<std::vector<uint64_t>, std::wstring, uint8_t>& searchResult() = 0;
    virtual sigslot::signal0& searchNotice() = 0;
    virtual void locateUserNotInChannel(uint64_t uid) = 0;

protected:
    ~ILumoChannelInfomation() = default;
};
KZ_INTERFACE_ID(ILumoChannelInfomation)

// One change of users' records, as the user list's change signal hands it out (alive for
// the call).
class IUserInfoChange : public IUnk {
public:
    virtual int hasRecord() = 0;  // slot 4: non-zero when the change carries a record
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    virtual comptr<IPropBagWrapper> record() = 0;  // slot 7: the changed user's bag

protected:
    ~IUserInfoChange() = default;
};
KZ_INTERFACE_ID(IUserInfoChange)

class ILumoChannelUserList : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    // slot 7: the sub-channel the user is in, 0 for a user not in the channel. The flag
    // is the client's: the manager menu and the user search ask with 1, others with 0.
    virtual uint32_t getUserSubSid(uint64_t uid, int flag) = 0;
    // slot 8: the user's bag, null for a user not in the channel.
    virtual comptr<IPropBagWrapper> getUserInfo(uint64_t uid) = 0;
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    // slot 13: the number of users in the sub-channel.
    virtual uint32_t getUserCount(uint32_t subSid) = 0;
    KZ_UNUSED_SLOT(14)
    virtual sigslot::signal0& allUsersLoaded() = 0;     // slot 15: every user's record is in
    virtual sigslot::signal0& selfInfoCompleted() = 0;  // slot 16: the own record is complete
    // slot 17: users' records changed.
    virtual sigslot::signal1<IUserInfoChange*>& usersInfoChanged() = 0;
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
    // The user's bag in the client's first or second form (`form` 1 or 2); null for a user
    // not in the channel. (Slot not known, as above.)
    virtual comptr<IPropBagWrapper> getUserData(uint64_t uid, int form) = 0;
    // The user's nick as the list shows it; empty for a user not in the channel. (Slot not
    // known, as above.)
    virtual std::wstring getNickText(uint64_t uid) = 0;
    // The own user's records changed (alive for the call). (Slot not known, as above.)
    virtual sigslot::signal1<IPropBagList*>& myUinfoChanged() = 0;
    // The channel tree's feed (slots not known, as above): the table of users, null when
    // the client has none; its change notice for the fields watched (kind 0 added,
    // 1 removed, 2 updated with the rows as they were before; the rows live for the call);
    // moving one user, or every user of a sub-channel, to another sub-channel.
    virtual comptr<Data::ITable> getUserTable() = 0;
    virtual sigslot::signal3<int, Data::IRowSet*, Data::IRowSet*>& userTableChanged(
        const std::vector<NAME_ID>& watched) = 0;
    virtual int moveUser(uint64_t uid, uint32_t fromSid, uint32_t toSid) = 0;
    virtual void moveAllUsers(uint32_t fromSid, uint32_t toSid) = 0;
    // Moving several users: to a sub-channel, from a sub-channel to another, and as a set
    // (its size, the channel's short number, from, to).
    virtual void moveUsers(const std::vector<uint64_t>& uids, uint32_t toSid) = 0;
    virtual void moveUsers(const std::vector<uint64_t>& uids, uint32_t fromSid, uint32_t toSid) = 0;
    virtual void moveUserSet(uint32_t count, uint32_t asid, uint32_t fromSid, uint32_t toSid,
                             const std::set<uint64_t>& uids) = 0;
    // Notices of users whose properties among `ids` changed: each receiver is handed one
    // reference on the list of their records and releases it. (Slot not known, as above.)
    virtual sigslot::signal1<IPropBagList*>& usersPropertyChanged(
        const std::vector<NAME_ID>& ids) = 0;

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

// The channel's permission checker: questions about a subject set first (slot 4), each
// set and read in one sequence; the channel's user list is queried from it.
class ILumoChannelRulerChecker : public IUnk {
public:
    // slot 4: the channel or sub-channel and the user that the next answers are about.
    virtual void setSubject(uint32_t channelId, uint64_t uid) = 0;
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    virtual bool canPushToMultiMai() = 0;    // slot 10: onto the multi-microphone
    virtual bool canKickFromMultiMai() = 0;  // slot 11: off the multi-microphone
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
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
    virtual bool canDropUser() = 0;  // slot 26: the user may be dropped into the channel
    virtual bool canDragUser() = 0;  // slot 27: the user may be dragged
    KZ_UNUSED_SLOT(28)
    virtual bool canDrag() = 0;  // slot 29: the subject may be dragged
    virtual bool canDrop() = 0;  // slot 30: the subject may be dropped
    KZ_UNUSED_SLOT(31)
    KZ_UNUSED_SLOT(32)
    KZ_UNUSED_SLOT(33)
    KZ_UNUSED_SLOT(34)
    KZ_UNUSED_SLOT(35)
    KZ_UNUSED_SLOT(36)
    KZ_UNUSED_SLOT(37)
    KZ_UNUSED_SLOT(38)
    KZ_UNUSED_SLOT(39)
    KZ_UNUSED_SLOT_DECADE(4)  // slots 40 to 49
    KZ_UNUSED_SLOT_DECADE(5)  // slots 50 to 59
    KZ_UNUSED_SLOT_DECADE(6)  // slots 60 to 69
    KZ_UNUSED_SLOT_DECADE(7)  // slots 70 to 79
    KZ_UNUSED_SLOT(80)
    // slot 81: whether users of the sub-channel are limited in seeing and adding friends
    // there (no subject).
    virtual bool isLimitSeeAndAddFriend(uint32_t userCurSid, uint32_t topSid) = 0;
    // Checks answered later (the slots of these operations are not known; they are kept
    // after the known ones): the request text that asks about a set of permission items;
    virtual std::string prepareCheck(const std::set<uint32_t>& items) = 0;
    // a check of that request for the sub-channel and uid, whose answer arrives through
    // checkResult with the caller's cookie;
    virtual void asyncCheck(uint32_t subSid, uint64_t uid, uintptr_t cookie,
                            const std::string& request) = 0;
    // the signal of those answers (the cookie); null where the checker offers none, and
    // its answers are then to be read at once.
    virtual sigslot::signal1<uintptr_t>* checkResult() = 0;
    // Questions about the subject set last (slots not known either): the microphone
    // panel's manager rights and whether the subject may join the microphone queue.
    virtual bool canEditChannelMessage() = 0;
    virtual bool canShowAsManager() = 0;
    virtual bool canDisableQueue() = 0;
    virtual bool canAllowQueue() = 0;
    virtual bool canMuteQueue() = 0;
    virtual bool canUnmuteQueue() = 0;
    virtual bool canJoinQueue() = 0;
    // The sub-channel that the next named questions are about (slot not known either),
    // and whether the own user may change that sub-channel's template.
    virtual void setCurrentChannel(uint32_t subSid) = 0;
    virtual bool mayChangeTemplate() = 0;

    // The own user's speak permission (slots not known either): may the subject speak
    // now, and speak freely without the queue; the signal that free speaking was switched
    // (null where the checker offers none).
    virtual bool canVoice() = 0;
    virtual bool canFreeAudio() = 0;
    virtual sigslot::signal1<bool>* freeAudioEnableChanged() = 0;
    // The bulletin's edit right (slots not known either): the sub-channel that the next
    // bulletin question is about (the two values after it are 0), and whether the own
    // user may edit that sub-channel's bulletin. The checker's channel information
    // (ILumoChannelInfomation) is queried from it.
    virtual void selectChannel(uint32_t subSid, uint32_t reserved1, uint32_t reserved2) = 0;
    virtual bool canEditBulletin() = 0;

protected:
    ~ILumoChannelRulerChecker() = default;
};
KZ_INTERFACE_ID(ILumoChannelRulerChecker)

class ILumoChannelVoiceInfo : public IUnk {
public:
    // slot 4 (its slot is not fixed by what plug-ins rely on): the user's voice is now
    // left unheard here, or heard again.
    virtual void setUserVoiceIgnored(uint64_t uid, bool ignored) = 0;
    // Who speaks now (the slots of these are not known either): the uids, the question
    // for one uid, and the signal with the new uids whenever they change.
    virtual QList<uint64_t> speakingUsers() = 0;
    virtual bool isUserSpeaking(uint64_t uid) = 0;
    virtual sigslot::signal1<QList<uint64_t>>& speakingUsersChanged() = 0;
    // Talking notices (slots not known either): a user stopped talking, and the own user
    // started or stopped talking. The list above is the list of talking users.
    virtual sigslot::signal1<quint64>& userStopTalking() = 0;
    virtual sigslot::signal0& selfStartTalking() = 0;
    virtual sigslot::signal0& selfStopTalking() = 0;
    // Voice levels (slots not known either): two notices of the own user's level (kind,
    // level), of which the client raises the one its audio mode uses, and the notice of
    // another user's level (uid, level).
    virtual sigslot::signal2<int, int>& selfVoiceLevel() = 0;
    virtual sigslot::signal2<int, int>& selfVoiceLevelEx() = 0;
    virtual sigslot::signal2<uint64_t, int>& userVoiceLevel() = 0;
    // Opens the view of the users who spoke in the channel (slot not known either).
    virtual void showSpokenUsersView() = 0;

protected:
    ~ILumoChannelVoiceInfo() = default;
};
KZ_INTERFACE_ID(ILumoChannelVoiceInfo)

// The channel's audio settings as the audio logic hands them out.
struct ChannelAudioSetting {
    double defaultVolume = 1.0;  // how loud users are heard, as a fraction
};

// The own user's audio state as observable values, in the interface's order (they are
// members of the interface, not slots). Numbers are 1 for on and 0 for off unless said.
class IChannelAudioLogic : public IUnk {
public:
    // A notice for the user: code, type, text and parameters (elements 1 and 2 are the
    // ones that carry texts).
    sigslot::signal4<int, int, QString, QVariantList> audioNotice;
    HostProperty<int> accompanyOn;        // 1 playing
    HostProperty<int> recording;          // 1 recording
    HostProperty<int> speakerOn;          // 0 muted
    HostProperty<int> micphoneOn;         // about-to-change receivers may veto
    HostProperty<double> speakerVolume;   // 0.0 to 1.0
    HostProperty<double> micphoneVolume;  // 0.0 to 1.0
    HostProperty<double> micphoneLevel;   // 0.0 to 1.0, as loud as the user is now
    HostProperty<int> talking;            // 1 started, 0 stopped
    HostProperty<std::wstring> speakKey;  // the push-to-talk key's name
    HostProperty<int> speakStyle;         // the client's speaking style code
    HostProperty<std::wstring> recordFileName;
    // 0 a new device found, 1 use it, 2 a device connected, 3 one removed.
    HostProperty<int> deviceEvent;
    HostProperty<int> sysSpeakerOn;
    HostProperty<int> accompanyReady;
    HostProperty<int> voiceChange;
    HostProperty<int> proVad;  // professional voice detection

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

// ---- The channel's home page, slogans and add-on box ----

class ILumoChannelHomePage : public IUnk {
public:
    virtual bool isActive() = 0;  // slot 4: the channel's home page is switched on

protected:
    ~ILumoChannelHomePage() = default;
};
KZ_INTERFACE_ID(ILumoChannelHomePage)

class ILumoChannelSlogan : public IUnk {
public:
    // slot 4: the channel's slogan changed (channel, shown, text).
    virtual sigslot::signal3<uint32_t, bool, const QString&>& sloganUpdated() = 0;

protected:
    ~ILumoChannelSlogan() = default;
};
KZ_INTERFACE_ID(ILumoChannelSlogan)

class GexFrameWindow;

// The channel window's add-on box, where components put buttons of their own (through
// ILumoAddonBoxEx of "com.lumo.channelserviceex").
class ILumoAddonBox : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    // slot 7: the box's frame window; null while it has none.
    virtual GexFrameWindow* boxWindow() = 0;
    // The add-on box's application centre window; null when it has none. (Slot not
    // known.)
    virtual GexFrameWindow* appCenterWindow() = 0;

protected:
    ~ILumoAddonBox() = default;
};
KZ_INTERFACE_ID(ILumoAddonBox)
