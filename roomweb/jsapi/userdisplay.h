// What pages are shown of a channel member's client record. GUI thread only; nothing is
// kept between calls, and a missing client service gives the stated default.
#pragma once

#include <cstdint>

#include "client/channelservice.h"
#include "client/propbag.h"
#include "kzbase/unk.h"

// The channel's user list, as the channel service's permission checker hands it out.
comptr<ILumoChannelUserList> rulerUserList();

// The member's own speaker volume kept in the record, else the channel's default volume
// (a fraction) times 100, truncated; 0 without the channel's audio settings. `bag` is
// not null.
uint32_t userSpeakerVolume(const comptr<IPropBagWrapper>& bag);
// userSpeakerVolume of the member's record; 100 when there is no record.
uint32_t userSpeakerVolumeByUid(uint64_t uid);
// Keeps the volume in the member's record and tells the client; nothing without a record.
void setUserSpeakerVolume(uint64_t uid, uint32_t volume);
// The icon of a user level: with the level in base 4, 3 x (its digit count) + (its first
// digit) - 4, so that the icon changes at each level written as 1, 2 or 3 followed by
// zeros; -1 for level 0.
int levelIconIndex(uint32_t level);
