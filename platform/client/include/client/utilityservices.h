// Interfaces of the client's common and channel services that the page services ask
// about users, levels, pretty numbers, URLs and text ("com.lumo.commonservice" and
// "com.lumo.channelservice", as each says).
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "client/propbag.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

// ---- The common service -------------------------------------------------------------

// The client's user card.
class ILumoUserInfoFrameManagerEx : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    // slot 7: shows the card of the user; `flags` is 0 for the plain card.
    virtual void showUserInfoFrame(uint64_t uid, int flags) = 0;

protected:
    ~ILumoUserInfoFrameManagerEx() = default;
};
KZ_INTERFACE_ID(ILumoUserInfoFrameManagerEx)

class ILumoUtility : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    virtual uint32_t levelFromPoints(uint32_t points) = 0;  // slot 8: 0 is no level

protected:
    ~ILumoUtility() = default;
};
KZ_INTERFACE_ID(ILumoUtility)

// The client's protection against fraud reports.
class IKzInnerAntiCom2 : public IUnk {
public:
    virtual void sendReportRequest() = 0;  // slot 4

protected:
    ~IKzInnerAntiCom2() = default;
};
KZ_INTERFACE_ID(IKzInnerAntiCom2)

// What the client knows of one pretty number.
class ILumoPrettyNumInfo : public IUnk {
public:
    // slot 4: the text under `key` ("tipsUrl", "width", "height"), owned by the object;
    // null when it holds none.
    virtual const wchar_t* text(const std::wstring& key) = 0;

protected:
    ~ILumoPrettyNumInfo() = default;
};
KZ_INTERFACE_ID(ILumoPrettyNumInfo)

class ILumoVipMisc : public IUnk {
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
    // slot 30: a text of a VIP decoration of `kind` (6: pretty numbers) for `number` by
    // `key` ("icon14", "clickUrl", "tooltip"); empty when the client has none.
    virtual void getPrettyNumText(std::wstring& out, int kind, uint32_t number,
                                  const std::wstring& key) = 0;
    // slot 31: the number's info object; `out` stays null when the client has none.
    virtual void getPrettyNumInfo(comptr<ILumoPrettyNumInfo>& out, uint32_t number) = 0;
    // A user's VIP information (slots not known): asks for the information of `kind`,
    // whose answer (uid, flag) comes on vipInfoResult; and the own user's offline points
    // changed (the score).
    virtual void queryVipInfo(uint64_t uid, int kind) = 0;
    virtual sigslot::signal2<uint64_t, bool>& vipInfoResult() = 0;
    virtual sigslot::signal1<int>& offlinePointsChanged() = 0;

protected:
    ~ILumoVipMisc() = default;
};
KZ_INTERFACE_ID(ILumoVipMisc)

// The client's URL-safety checker: every rating it makes comes on one signal, whoever
// asked.
class ILumoCheckUrlStatus : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    virtual void checkUrl(const std::wstring& url) = 0;  // slot 7: rated later
    // slot 8: the ratings (URL, status), on the GUI thread.
    virtual sigslot::signal2<const QString&, int>& urlChecked() = 0;

protected:
    ~ILumoCheckUrlStatus() = default;
};
KZ_INTERFACE_ID(ILumoCheckUrlStatus)

// Queries of users' information from the client's web database.
class ILumoImQueryUserInfo : public IUnk {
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
    KZ_UNUSED_SLOT(20)
    KZ_UNUSED_SLOT(21)
    KZ_UNUSED_SLOT(22)
    KZ_UNUSED_SLOT(23)
    KZ_UNUSED_SLOT(24)
    KZ_UNUSED_SLOT(25)
    // slot 26: asks for the properties of the users (all of them when `all`); the
    // answer comes on the reply signal with `context` unchanged.
    virtual void queryUsersInfo(const std::vector<uint64_t>& uids, bool all,
                                const std::vector<std::string>& properties,
                                const std::string& context) = 0;
    // slot 27: replies (result, JSON text, context), on the GUI thread.
    virtual sigslot::signal3<uint32_t, const std::string&, const std::string&>&
    userInfoReplied() = 0;
    // slots 28 and 29 (not fixed by what plug-ins rely on): a user's custom, or dynamic,
    // head picture finished downloading into the client's cache (uid), on the GUI thread.
    virtual sigslot::signal1<uint64_t>& customHeadImageDownloaded() = 0;
    virtual sigslot::signal1<uint64_t>& dynamicHeadImageDownloaded() = 0;

protected:
    ~ILumoImQueryUserInfo() = default;
};
KZ_INTERFACE_ID(ILumoImQueryUserInfo)

// ---- The channel service ------------------------------------------------------------

// Which channel's bag the channel manager hands out.
struct ChannelBagKey {
    uint32_t sid = 0;
    uint32_t subSid = 0;  // 0: the top channel itself
    uint32_t scope = 0;
};

// The channel's management: channels' bags, roles, style and sub-channels.
class ILumoChannelManager : public IUnk {
public:
    // slot 4: the channel's bag; `out` stays null for a channel the client does not know.
    virtual void getChannelBag(comptr<IPropBagWrapper>& out, const ChannelBagKey& key) = 0;
    KZ_UNUSED_SLOT(5)
    // slot 6: gives the user the role in that channel.
    virtual void changeUserRole(uint64_t uid, uint32_t role, uint32_t sid) = 0;
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    virtual void makeUserAs(uint64_t uid, uint32_t role) = 0;  // slot 10
    // slot 11: applies the settings of the bag's texts to the channel or sub-channel.
    virtual void applySettings(uint32_t channelId, IPropBagWriter* bag) = 0;
    virtual void setChannelStyle(uint32_t sid, int style) = 0;  // slot 12
    // slot 13: a new sub-channel under `parentId`, described by the bag's texts.
    virtual void createSubChannel(uint32_t parentId, IPropBagWriter* bag) = 0;
    virtual void destroySubChannel(uint32_t subSid) = 0;  // slot 14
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
    // The channel's keyboard (speaking) mode: slot 25 switches it on or off, slot 26 sets
    // its kind.
    virtual void setKeyboardSwitch(uint32_t sid, bool on) = 0;
    virtual void setKeyboardMode(uint32_t sid, int mode) = 0;
    // Sets the bulletin text of the sub-channel (slot not known). The manager's channel
    // information (ILumoChannelInfomation) is queried from it.
    virtual void setBulletin(uint32_t subSid, const std::wstring& text) = 0;

protected:
    ~ILumoChannelManager() = default;
};
KZ_INTERFACE_ID(ILumoChannelManager)

// A text with its kind, as the keyword filter takes and gives it.
struct KeywordText {
    int kind = 0;  // 8: chat text
    std::wstring text;
};

class ILumoChannelKeywordFilter : public IUnk {
public:
    // slot 4: `out` gets the text with the channel's banned words masked.
    virtual void filter(const std::wstring& purpose, const KeywordText& in, KeywordText& out) = 0;

protected:
    ~ILumoChannelKeywordFilter() = default;
};
KZ_INTERFACE_ID(ILumoChannelKeywordFilter)
