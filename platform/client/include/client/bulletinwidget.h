// The channel window's bulletin widget ("com.lumo.channelservice"): the bulletin text it
// shows and its edit frame.
#pragma once

#include <QString>

#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

// (The slots of these operations are not fixed by what plug-ins rely on.)
class ILumoChannelBulletinWidget : public IUnk {
public:
    // The bulletin of the own user's sub-channel changed; read it with bulletinText.
    virtual sigslot::signal0& bulletinChanged() = 0;
    virtual QString bulletinText() = 0;
    // Opens the frame in which the user edits the bulletin.
    virtual void showEditFrame() = 0;

protected:
    ~ILumoChannelBulletinWidget() = default;
};
KZ_INTERFACE_ID(ILumoChannelBulletinWidget)
