// The channel's add-ons: the add-on panel of the channel window, which lists the
// channel's bulletin add-ons and has buttons of its own. The handler is queried on the
// plain interface of the channel service ("com.lumo.channelservice").
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "kzbase/unk.h"

// The panel, kept by its handler. (The slots of these operations are not fixed by what
// plug-ins rely on.)
class IChannelAddonPanel {
public:
    // The ids of the channel's bulletin add-ons, in the order the panel lists them,
    // appended to `ids`.
    virtual void getBulletinIds(QList<quint32>& ids) = 0;
    // Acts as if the panel's button of that name ("settingButton") were pressed; nothing
    // for a name it has no button of.
    virtual void actOnButton(const QString& name) = 0;

protected:
    ~IChannelAddonPanel() = default;
};

class IChannelAddonHandler : public IUnk {
public:
    // The add-on panel; null while the channel window has none.
    virtual IChannelAddonPanel* addonPanel() = 0;

protected:
    ~IChannelAddonHandler() = default;
};
KZ_INTERFACE_ID(IChannelAddonHandler)
