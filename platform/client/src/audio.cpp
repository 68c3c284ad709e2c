// The stand-in client's audio services on the channel service.
#include "client/testing.h"

namespace client::testing {

AudioServices installAudioServices() {
    AudioServices s;
    s.logic = make<ChannelAudioLogic>();
    s.audio = make<ChannelAudio>();
    s.channelWindow = make<ChannelWindow>();
    const std::string channelService = "com.lumo.channelservice";
    setServiceInterface<IChannelAudioLogic>(channelService, s.logic);
    setServiceInterface<ILumoChannelAudio>(channelService, s.audio);
    setServiceInterface<ILumoChannelWindow>(channelService, s.channelWindow);
    return s;
}

}  // namespace client::testing
