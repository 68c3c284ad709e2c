// The receiver base of the client's native signals, under the name the friend module uses.
#pragma once

#include "kzbase/sigslot.h"

namespace xsignals {
using trackable = sigslot::has_slots;
}
