// What the files of LumoChannelAudio share: the log tag and the client interfaces, each
// looked up afresh through the component manager (null when missing).
#pragma once

#include "client/channelaudio.h"
#include "client/channelmessage.h"
#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/maixulist.h"
#include "roomweb/host/comservice.h"

namespace lumo::audio {

inline constexpr char kTag[] = "ChannelAudio";

template <typename T>
comptr<T> channelService() {
    return getComService<T>(lumo::service::kChannelService);
}
inline comptr<IChannelAudioLogic> logic() {
    return channelService<IChannelAudioLogic>();
}

// Sets a value of the audio logic; false without the logic.
inline bool setValue(HostProperty<int> IChannelAudioLogic::*value, int to) {
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio)
        return false;
    ((*audio).*value).set(to);
    return true;
}
// Whether a value of the audio logic is 1; false without the logic.
inline bool valueIsOne(HostProperty<int> IChannelAudioLogic::*value) {
    comptr<IChannelAudioLogic> audio = logic();
    return audio && ((*audio).*value).get() == 1;
}

// Toggles a value of the audio logic: 1 becomes 0, anything else 1.
inline void toggle(HostProperty<int>& value) {
    value.set(value.get() == 1 ? 0 : 1);
}

}  // namespace lumo::audio
