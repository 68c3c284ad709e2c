// The channel service's window side ("com.lumo.channelservice"): the channel's frame
// window and the channel template's properties.
#pragma once

#include <QVariant>

#include "kzbase/unk.h"

class GexFrameWindow;

class ILumoChannelWindow : public IUnk {
public:
    // slot 4: the channel's frame window; null while the channel shows none.
    virtual GexFrameWindow* getChannelFrameWindow() = 0;

protected:
    ~ILumoChannelWindow() = default;
};
KZ_INTERFACE_ID(ILumoChannelWindow)

class IChannelTemplate : public IUnk {
public:
    // slot 4: sets a named property of the channel's native template UI
    // ("showLeftAreaSwitcher": whether the left area's switch shows).
    virtual void setTemplateProperty(const char* name, const QVariant& value) = 0;

protected:
    ~IChannelTemplate() = default;
};
KZ_INTERFACE_ID(IChannelTemplate)
