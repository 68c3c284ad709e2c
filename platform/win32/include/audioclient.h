// The audio client interface of an endpoint (see mmdeviceapi.h); the system only
// activates it, so it has no methods of its own here.
#pragma once

#include <objbase.h>

struct IAudioClient : IUnknown {
protected:
    ~IAudioClient() = default;
};

extern "C" {
extern const IID IID_IAudioClient;
}
