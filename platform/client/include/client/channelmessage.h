// The channel service's message list ("com.lumo.channelservice"): the lines of the
// channel window's public chat.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "kzbase/unk.h"

// An echo line: a notice that the client shows locally in the public chat.
struct LumoEchoMessage {
    int kind = 0;
    QString text;
};
Q_DECLARE_METATYPE(LumoEchoMessage)

class ILumoChannelMessageList : public IUnk {
public:
    // slot 4 (the late-bound call; its slot is not fixed by what plug-ins rely on): the
    // list's operation `method` with `args`; its answer, null for an unknown operation.
    // "appendEchoMessage" takes one LumoEchoMessage.
    virtual QVariant callByName(const char* method, const QVariantList& args) = 0;

protected:
    ~ILumoChannelMessageList() = default;
};
KZ_INTERFACE_ID(ILumoChannelMessageList)
