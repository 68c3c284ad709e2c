// The channel service's audio side ("com.lumo.channelservice") beside the audio logic's
// values: accompaniment, the limited-user notice, the audio-permission check and who may
// speak in a sub-channel.
#pragma once

#include <QtGlobal>
#include <cstdint>
#include <set>

#include "client/uid.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

// (The slots of these operations are not fixed by what plug-ins rely on.)
class ILumoChannelAudio : public IUnk {
public:
    virtual void startAccompany() = 0;
    virtual void stopAccompany() = 0;
    // The own user is limited and was switched off the microphone.
    virtual void notifyUserLimited() = 0;
    // Asks for the own user's audio permission; the answer comes as audioPermissionResult.
    virtual void checkAudioPermission() = 0;
    // A manager let the users speak or stopped them: (enable, sub-channel, the manager's
    // uid, the users).
    virtual sigslot::signal4<bool, uint32_t, UID_T, std::set<UID_T>>& speakableUsersChanged() = 0;
    // The answer of checkAudioPermission: bit 0 set, banned in the channel; bit 1 set,
    // banned otherwise.
    virtual sigslot::signal1<quint64>& audioPermissionResult() = 0;
    // The client's audio mode flag, which says on which of the voice information's two
    // own-level notices the own user's level comes (false: the second).
    virtual bool audioModeFlag() = 0;

protected:
    ~ILumoChannelAudio() = default;
};
KZ_INTERFACE_ID(ILumoChannelAudio)
