// The channel service's settings ("com.lumo.channelservice"): the chat's fonts and colours
// that the user chose, and the sub-channels the channel recommends. (The slots of these
// operations are not fixed by what plug-ins rely on.)
#pragma once

#include <cstdint>

#include "kzbase/unk.h"

class QColor;
class QFont;

class ILumoChannelSetting : public IUnk {
public:
    virtual void getInputFont(QFont& font) = 0;     // slot 4: the chat input's font
    virtual void getInputColor(QColor& color) = 0;  // slot 5: the chat input's colour
    // slots 6 and 7: the font and the colour for a purpose (1 chat, 2 broadcast, 3 bubble
    // chat; the client answers its default for any other number).
    virtual void getFont(QFont& font, int purpose) = 0;
    virtual void getColor(QColor& color, int purpose) = 0;
    // Whether the channel recommends the sub-channel. (The slot of this operation is not
    // known.)
    virtual bool isRecommended(uint32_t sid) = 0;

protected:
    ~ILumoChannelSetting() = default;
};
KZ_INTERFACE_ID(ILumoChannelSetting)
