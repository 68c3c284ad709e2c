// The channel service's join logic ("com.lumo.channelservice").
#pragma once

#include <QMap>
#include <QVariant>

#include "kzbase/unk.h"

class ILumoChannelLogic : public IUnk {
public:
    // slot 4: what the current join carries, by key (key 3: the feature that asked for
    // the join, "enableAi" for the AI feature).
    virtual QMap<int, QVariant> getJoinInfo() = 0;

protected:
    ~ILumoChannelLogic() = default;
};
KZ_INTERFACE_ID(ILumoChannelLogic)
