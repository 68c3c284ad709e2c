// The channel service's channel information, as objects that hand it out by query find it.
#pragma once

#include "kzbase/unk.h"

namespace client::testing {

// The channel information put on "com.lumo.channelservice", with a reference added for
// the caller; null when there is none.
IUnk* channelServiceInfo();

}  // namespace client::testing
