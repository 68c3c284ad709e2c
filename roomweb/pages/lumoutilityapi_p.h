// What the files of the Utility object share: the client's interfaces reached through
// the app's component root. Only those files include this.
#pragma once

#include <QString>
#include <QtGlobal>
#include <string>

#include "kzbase/commgr.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/comservice.h"

namespace utility_detail {

inline constexpr char kTag[] = "LumoUtilityApi";

// The app's component root with a reference; null without an app or a root. The app is
// never made here.
inline comptr<IKZComRoot> appComRoot() {
    lumo::AppContext* app = lumo::AppContext::current();
    return app ? app->comRoot() : comptr<IKZComRoot>();
}

// T of the service `name` of the app's component root, looked up afresh; null when the
// app, the root, the service or the interface is missing.
template <typename T>
comptr<T> clientInterface(const char* name) {
    return getServiceInterface<T>(appComRoot(), name);
}

// The JSON of a user-information reply as pages get it: the text (UTF-8) unchanged when it
// parses as JSON; otherwise un-escaped once, every pair of backslashes made one, then every
// backslash before a double quote dropped.
QString userInfoForPage(const std::string& json);

}  // namespace utility_detail
