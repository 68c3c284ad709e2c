// The volume interface of an audio endpoint (see mmdeviceapi.h).
#pragma once

#include <objbase.h>

struct IAudioEndpointVolume : IUnknown {
    // `level` from 0.0 to 1.0.
    virtual HRESULT SetMasterVolumeLevelScalar(float level, LPCGUID eventContext) = 0;
    virtual HRESULT GetMasterVolumeLevelScalar(float* level) = 0;
    virtual HRESULT SetMute(BOOL mute, LPCGUID eventContext) = 0;

protected:
    ~IAudioEndpointVolume() = default;
};

extern "C" {
extern const IID IID_IAudioEndpointVolume;
}
