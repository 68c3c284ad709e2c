// What pages are shown of a channel member's client record: the display nick and
// signature, the VIP and official marks of member rows, the level icon, the nick colour,
// and the member's speaker volume and local mute. Used by the user objects, the member
// lists, the tree rows, the utility object and the web menu.
//
// GUI thread only; nothing is kept between calls, and a missing client service gives the
// stated default. Functions that take a member's record (`bag`) expect it not null:
// callers look the record up first.
#pragma once

#include <QFont>
#include <QString>
#include <QVariantList>
#include <cstdint>

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/commonservice.h"
#include "client/propbag.h"
#include "kzbase/unk.h"

// ---- Names ----

// The nick as pages show it: filtered by the display-name filter where it needs it; the
// fallback when that leaves nothing visible (empty, or of width 0 in the application's
// font). An empty fallback never replaces the nick. A null nick counts as empty.
QString displayNickname(const wchar_t* nick, const QString& fallback);
// The same, measured in `font` (the application's font, looked up once by the caller).
QString displayNickname(const wchar_t* nick, const QString& fallback, const QFont& font);
// Whether a nick as displayNickname filtered it shows nothing in `font` (empty, or of
// width 0): the case in which the fallback takes its place.
bool nickShowsNothing(const QString& text, const QFont& font);
// The signature as pages show it: formatted as the UI framework formats names, with each
// tag of one to three word characters in square brackets ("[ab]") dropped where the
// client has a VIP signature picture for it and kept otherwise.
QString displaySignature(const wchar_t* signature);
// QFontMetricsF(font).horizontalAdvance(text).
double textWidth(const QString& text, const QFont& font);

// ---- Marks of member rows ----

// Whether the member gets the marks that let it handle others: an official uid, VIP,
// the super-VIP name, a sort-tips type from 2 to 5, SVIP or an official number.
bool userCanHandle(uint64_t uid, const comptr<IPropBagWrapper>& bag);
// The same with the official-account check at hand (null: no check).
bool userCanHandle(ILumoCheckOfficialUser* official, uint64_t uid,
                   const comptr<IPropBagWrapper>& bag);
// 7 from VIP level 9 on, 6 at VIP level 8, else the low byte of "dwSortTipsType".
uint8_t sortTipsType(const comptr<IPropBagWrapper>& bag);
bool isAnnualVip(const comptr<IPropBagWrapper>& bag);
bool isSuperVipName2(const comptr<IPropBagWrapper>& bag);
bool isSvip(const comptr<IPropBagWrapper>& bag);
uint32_t svipLevel(const comptr<IPropBagWrapper>& bag);
// The client's official-account test of the uid; false without it. The record is not
// read.
bool isOfficialUid(uint64_t uid, const comptr<IPropBagWrapper>& bag);
// The client's official-number test of the member's pretty number ("dwVipLiangNumber")
// when it has a non-zero one, else of its public number ("dwLumoId").
bool isOfficialLumoNumber(const comptr<IPropBagWrapper>& bag);
// The two tests above with the official-account check at hand (null: false).
bool isOfficialUid(ILumoCheckOfficialUser* official, uint64_t uid);
bool isOfficialLumoNumber(ILumoCheckOfficialUser* official, const comptr<IPropBagWrapper>& bag);
// The client's official-account check, from the common service of the component root;
// null without the root or the service.
comptr<ILumoCheckOfficialUser> officialUserService();

// The icon of a user level: with the level in base 4, 3 x (its digit count) + (its first
// digit) - 4, so that the icon changes at each level written as 1, 2 or 3 followed by
// zeros; -1 for level 0. The one form of this rule (a level from points goes through the
// client's level first).
int levelIconIndex(uint32_t level);

// The colour the channel window gives the member's nick for `purpose` (0 the microphone
// queue, 1 the manager list, 2 the channel tree), as "#rrggbb"; "#000000" when the window
// gives none.
QString userNickColor(uint64_t uid, int purpose);
// The same with the channel window at hand (null: "#000000").
QString userNickColor(ILumoChannelWindow* window, uint64_t uid, int purpose);
// userNickColor for many members, from one channel window (null: none) for one purpose,
// the request's arguments made once.
class NickColours {
public:
    NickColours(ILumoChannelWindow* window, int purpose);
    NickColours(const NickColours&) = delete;
    NickColours& operator=(const NickColours&) = delete;

    QString of(uint64_t uid);
    // The same, `known` (may be null) when it spells that colour: a colour asked again
    // unchanged is not made into a new text.
    QString of(uint64_t uid, const QString* known);
    // The window's answer as a number: `untouched` when it writes none (or there is none).
    uint32_t value(uint64_t uid, uint32_t untouched);

private:
    ILumoChannelWindow* const m_window;
    uint32_t m_colour = 0;  // what the window writes through the request's address
    QVariantList m_args;
};
// The channel window's answer to a nick-colour request about the member for `purpose`:
// `colour` as the window leaves it (it may write another).
uint32_t requestNickColour(ILumoChannelWindow* window, uint64_t uid, int purpose, uint32_t colour);

// ---- Voice ----

// Whether the member speaks now, as the channel's voice information says; false without it.
bool isUserSpeaking(uint64_t uid);
// The same with the voice information at hand (null: false).
bool isUserSpeaking(ILumoChannelVoiceInfo* voice, uint64_t uid);
// The channel's user list, as the channel service's permission checker hands it out.
comptr<ILumoChannelUserList> rulerUserList();

// The member's own speaker volume kept in the record, else the channel's default volume
// (a fraction) times 100, rounded down (0.29 gives 29); 0 without the channel's audio
// settings.
uint32_t userSpeakerVolume(const comptr<IPropBagWrapper>& bag);
// The same with the channel's audio settings at hand (null: none).
uint32_t userSpeakerVolume(IChannelAudioLogic* audio, const comptr<IPropBagWrapper>& bag);
// userSpeakerVolume of the member's record; 100 when there is no record.
uint32_t userSpeakerVolumeByUid(uint64_t uid);
// Keeps the volume in the member's record and tells the client; nothing without a record.
void setUserSpeakerVolume(uint64_t uid, uint32_t volume);
// Mutes the member locally when it is heard, and the other way round; nothing without a
// record.
void toggleUserVoiceIgnore(uint64_t uid);
