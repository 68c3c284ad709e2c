// The client's named events and its late-bound calls, both through ILumoDebusHelper of
// the common service.
#pragma once

#include <QVariant>
#include <QVariantList>

#include "client/commonservice.h"

class QObject;

namespace lumo {
// The service of every named event this library subscribes to.
inline constexpr char kChannelServiceEvents[] = "ChannelService";

// Has the client invoke `receiver`'s slot named `slot` (a bare method name, no argument
// list) on the GUI thread whenever `event` of `service` fires. The subscription lasts as
// long as the receiver; false when the client has no bus helper.
bool subscribeNamedEvent(const char* service, const char* event, QObject* receiver,
                         const char* slot);
}  // namespace lumo

// The helper's late-bound call: `method` of `iface` on `service` with `args`; its answer,
// or a null QVariant without a helper.
QVariant debusHelperInvoke(ILumoDebusHelper* helper, const char* service, const char* iface,
                           const char* method, QVariantList args);
