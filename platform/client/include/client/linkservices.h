// The client's web window and its chat logic's link notices: the URL helper of the
// common service ("com.lumo.commonservice") and the message logic of the channel service
// ("com.lumo.channelservice").
#pragma once

#include <QString>
#include <string>

#include "kzbase/sigslot.h"
#include "kzbase/unk.h"

class ILumoUrlhelper : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    KZ_UNUSED_SLOT(18)
    KZ_UNUSED_SLOT(19)
    // slot 20: opens the (URL-encoded) address in the client's web window; the two
    // numbers choose the window's kind and flags, 0 for the plain one.
    virtual void openWebPage(const std::wstring& encodedUrl, int kind, int flags) = 0;

protected:
    ~ILumoUrlhelper() = default;
};
KZ_INTERFACE_ID(ILumoUrlhelper)

class ILumoChannelMessageLogic : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    KZ_UNUSED_SLOT(18)
    // slot 19: the chat logic's link notices; whoever emits it hands a link value to
    // every part of the client connected to it, at once.
    virtual sigslot::signal1<const QString&>& extraInfoSignal() = 0;

protected:
    ~ILumoChannelMessageLogic() = default;
};
KZ_INTERFACE_ID(ILumoChannelMessageLogic)
