/*
 * Both calls reach the client's bus helper and do nothing without it: subscribeNamedEvent fetches
 * the helper from the common service itself, while debusHelperInvoke uses whatever helper it is
 * given.
 */
#include "roomweb/host/namedevents.h"

#include <utility>

#include "roomweb/host/comservice.h"

namespace lumo {

bool subscribeNamedEvent(const char* service, const char* event, QObject* receiver,
                         const char* slot) {
    comptr<ILumoDebusHelper> helper = getComService<ILumoDebusHelper>(service::kCommonService);
    if (!helper || !receiver)
        return false;
    helper->subscribe(service, event, receiver, slot);
    return true;
}

}  // namespace lumo

QVariant debusHelperInvoke(ILumoDebusHelper* helper, const char* service, const char* iface,
                           const char* method, QVariantList args) {
    return helper ? helper->invoke(service, iface, method, std::move(args)) : QVariant();
}
