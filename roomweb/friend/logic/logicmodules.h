// The friend module's logic modules, in the order of their list (mf::logicModules): the
// image factory, the leave-channel proxy and the broadcaster bridge. Their holders live in
// logicmodules.cpp, one source for the list's order.
#pragma once

class LumoAnchorLogic;

namespace logic {

class LeaveChannelProxy;

// The modules that others reach; each throws std::runtime_error "Referenced Module Is
// Invalid!" (after logging it) while it does not exist. The image factory has no
// accessor: nothing refers to it.
LeaveChannelProxy& leaveChannelProxy();
LumoAnchorLogic& anchorLogic();

}  // namespace logic
