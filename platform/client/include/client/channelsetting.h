// The channel's settings as the channel service hands them out
// ("com.lumo.channelservice").
#pragma once

#include <cstdint>

#include "kzbase/unk.h"

class ILumoChannelSetting : public IUnk {
public:
    // Whether the channel recommends the sub-channel. (The slot of this operation is not
    // known.)
    virtual bool isRecommended(uint32_t sid) = 0;

protected:
    ~ILumoChannelSetting() = default;
};
KZ_INTERFACE_ID(ILumoChannelSetting)
