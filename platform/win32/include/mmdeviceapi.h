// The multimedia device enumerator: the default audio endpoint and its interfaces. The
// stand-in has one output device, an in-process fake that tests drive through
// win32/testing.h (section "Audio endpoint").
#pragma once

#include <objbase.h>

enum EDataFlow { eRender, eCapture, eAll };
enum ERole { eConsole, eMultimedia, eCommunications };

struct PROPVARIANT;

struct IMMDevice : IUnknown {
    // Activates an interface of the device: IAudioEndpointVolume or IAudioClient.
    virtual HRESULT Activate(REFIID iid, DWORD context, PROPVARIANT* activationParams,
                             void** object) = 0;

protected:
    ~IMMDevice() = default;
};

struct IMMDeviceEnumerator : IUnknown {
    virtual HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** endpoint) = 0;

protected:
    ~IMMDeviceEnumerator() = default;
};

extern "C" {
extern const CLSID CLSID_MMDeviceEnumerator;
extern const IID IID_IMMDeviceEnumerator;
extern const IID IID_IMMDevice;
}
