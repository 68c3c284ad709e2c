#include "roomweb/friend/logic/logicmodules.h"

#include "roomweb/friend/logic/imagefactory.h"
#include "roomweb/friend/logic/leavechannelproxy.h"
#include "roomweb/friend/logic/lumoanchorlogic.h"
#include "roomweb/friend/module/moduleinstantiation.h"

namespace {

template <typename M>
using Holder = lib::ModuleInstantiation<M, mf::ModuleCommander>;

// In list order: the bridge comes last, so that a missing ticket service, which stops the
// list's load at the bridge, still leaves the other two.
Holder<logic::ImageFactory> g_imageFactory(&mf::logicModules);
Holder<logic::LeaveChannelProxy> g_leaveChannelProxy(&mf::logicModules);
Holder<LumoAnchorLogic> g_anchorLogic(&mf::logicModules);

}  // namespace

namespace logic {

LeaveChannelProxy& leaveChannelProxy() {
    return Holder<LeaveChannelProxy>::module();
}

LumoAnchorLogic& anchorLogic() {
    return Holder<LumoAnchorLogic>::module();
}

}  // namespace logic
