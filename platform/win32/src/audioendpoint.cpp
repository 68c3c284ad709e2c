// COM classes of the stand-in: the audio device enumerator with its one output device,
// whose level and mute state live here for tests to set and read. Every object counts
// itself while alive, so that tests see what was never released.
#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <wbemidl.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "com.h"
#include "platform/recorder.h"
#include "resets.h"
#include "win32/testing.h"

using win32::testing::AudioStep;

namespace {

// Answered by GetDefaultAudioEndpoint for a known flow other than render, since the only device is
// an output one.
constexpr HRESULT kNotFound = (HRESULT)0x80070490L;

// State shared by every object below and by the test hooks. level, muted and failing are read and
// written only under mutex; live is atomic, and calls is used without the lock.
struct AudioState {
    std::mutex mutex;
    // Starting level, which resetAudio restores. SetMasterVolumeLevelScalar keeps it within [0,
    // 1], but setAudioVolume stores any value.
    float level = 0.6f;
    bool muted = false;
    std::set<AudioStep> failing;
    std::atomic<int> live{0};
    platform::Recorder<std::string> calls;
};

AudioState& audio() {
    // Allocated once and never deleted, so the state stays usable by objects released while the
    // program exits.
    static auto* s = new AudioState;
    return *s;
}

// Runs `f` on the state under its lock.
template <typename F>
auto withAudio(F&& f) {
    AudioState& s = audio();
    std::lock_guard<std::mutex> lock(s.mutex);
    return f(s);
}

// Records the call; false when tests made its step fail.
bool step(AudioStep which, const std::string& call) {
    // The call is recorded before the failure check, so a step that tests made fail still shows up
    // in audioCalls.
    audio().calls.record(call);
    return withAudio([&](AudioState& s) { return s.failing.count(which) == 0; });
}

std::string number(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

// Reference counting and QueryInterface for one interface `I` with id `iid`.
template <typename I>
class Object : public I {
public:
    // Every object adds itself to live here and takes itself off in the destructor, so
    // liveAudioObjects counts whatever has not been released down to zero.
    explicit Object(const IID& iid) : m_iid(iid) { ++audio().live; }
    virtual ~Object() { --audio().live; }

    // Answers only this object's own interface id or IID_IUnknown, and adds a reference on each
    // success. On any failure after the null check, *object is left null.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != m_iid && iid != IID_IUnknown)
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<I*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        // Deletes the object when the count reaches zero; the value returned is the count after
        // the decrement.
        if (left == 0)
            delete this;
        return left;
    }

private:
    // A reference, not a copy: each subclass passes one of the namespace-scope IID constants
    // defined below, which outlive every object.
    const IID& m_iid;
    // Starts at 1, because whoever creates the object owns the first reference and has to Release
    // it.
    std::atomic<ULONG> m_refs{1};
};

class EndpointVolume final : public Object<IAudioEndpointVolume> {
public:
    EndpointVolume() : Object(IID_IAudioEndpointVolume) {}

    HRESULT SetMasterVolumeLevelScalar(float level, LPCGUID) override {
        // The step comes first, so a failing SetVolume still records its level (for example
        // "SetMasterVolumeLevelScalar 0.25") while the stored level stays unchanged.
        if (!step(AudioStep::SetVolume, "SetMasterVolumeLevelScalar " + number(level)))
            return E_FAIL;
        // Written as a negated range test so that NaN is rejected too, since both of its
        // comparisons are false.
        if (!(level >= 0.0f && level <= 1.0f))
            return E_INVALIDARG;
        withAudio([&](AudioState& s) { s.level = level; });
        return S_OK;
    }
    HRESULT GetMasterVolumeLevelScalar(float* level) override {
        if (!step(AudioStep::GetVolume, "GetMasterVolumeLevelScalar"))
            return E_FAIL;
        // The step runs before the null check, so a call with a null pointer is still recorded.
        if (!level)
            return E_POINTER;
        *level = withAudio([](AudioState& s) { return s.level; });
        return S_OK;
    }
    HRESULT SetMute(BOOL mute, LPCGUID) override {
        if (!step(AudioStep::SetMute, "SetMute " + std::to_string(mute ? 1 : 0)))
            return E_FAIL;
        // Any nonzero BOOL counts as muted; 2 stores true, just as 1 does.
        withAudio([&](AudioState& s) { s.muted = mute != FALSE; });
        return S_OK;
    }
};

class AudioClient final : public Object<IAudioClient> {
public:
    // Offers reference counting and QueryInterface only; none of the client's own methods is
    // overridden here.
    AudioClient() : Object(IID_IAudioClient) {}
};

class Device final : public Object<IMMDevice> {
public:
    Device() : Object(IID_IMMDevice) {}

    // Each successful activation makes a new object whose single reference goes to the caller. Ids
    // other than the two handled here answer E_NOINTERFACE without being recorded.
    HRESULT Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IAudioEndpointVolume) {
            if (!step(AudioStep::ActivateVolume, "Activate IAudioEndpointVolume"))
                return E_FAIL;
            *object = static_cast<IAudioEndpointVolume*>(new EndpointVolume);
            return S_OK;
        }
        if (iid == IID_IAudioClient) {
            if (!step(AudioStep::ActivateClient, "Activate IAudioClient"))
                return E_FAIL;
            *object = static_cast<IAudioClient*>(new AudioClient);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
};

class Enumerator final : public Object<IMMDeviceEnumerator> {
public:
    Enumerator() : Object(IID_IMMDeviceEnumerator) {}

    // Partly emulated: one output device serves every role; there is no capture device.
    HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** endpoint) override {
        // Indexed by the enum values; the known check keeps flow and role within the range that
        // starts at eRender and eConsole.
        static const char* const flows[] = {"render", "capture", "all"};
        static const char* const roles[] = {"console", "multimedia", "communications"};
        const bool known =
            flow >= eRender && flow <= eAll && role >= eConsole && role <= eCommunications;
        // The call text is built before the null check, and an out-of-range flow or role is
        // recorded as "GetDefaultAudioEndpoint ?" before the method answers E_INVALIDARG.
        const std::string call =
            known ? std::string("GetDefaultAudioEndpoint ") + flows[flow] + " " + roles[role]
                  : std::string("GetDefaultAudioEndpoint ?");
        // A null out pointer returns before step, so unlike the calls that pass this check it
        // leaves nothing in the record.
        if (!endpoint)
            return E_POINTER;
        *endpoint = nullptr;
        if (!step(AudioStep::DefaultEndpoint, call))
            return E_FAIL;
        if (!known)
            return E_INVALIDARG;
        // For example, eCapture with eConsole records "GetDefaultAudioEndpoint capture console"
        // and then answers kNotFound. The render flow serves all three roles.
        if (flow != eRender)
            return kNotFound;
        *endpoint = new Device;
        return S_OK;
    }
};

}  // namespace

extern "C" {

const IID IID_IUnknown = {0x4c756d6f, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}};
const CLSID CLSID_MMDeviceEnumerator = {0x4c756d6f, 0x0001, 0x0000, {0, 0, 0, 0, 0, 0, 0, 1}};
const IID IID_IMMDeviceEnumerator = {0x4c756d6f, 0x0001, 0x0001, {0, 0, 0, 0, 0, 0, 0, 2}};
const IID IID_IMMDevice = {0x4c756d6f, 0x0001, 0x0002, {0, 0, 0, 0, 0, 0, 0, 3}};
const IID IID_IAudioEndpointVolume = {0x4c756d6f, 0x0001, 0x0003, {0, 0, 0, 0, 0, 0, 0, 4}};
const IID IID_IAudioClient = {0x4c756d6f, 0x0001, 0x0004, {0, 0, 0, 0, 0, 0, 0, 5}};

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The WMI locator is handed off before the checks below, so its own rules on outer and context
    // apply to it.
    if (clsid == CLSID_WbemAdministrativeLocator)
        return win32::detail::createWmiLocator(outer, context, iid, object);
    // Only the enumerator, and only in process. Anything else answers REGDB_E_CLASSNOTREG without
    // being recorded.
    if (clsid != CLSID_MMDeviceEnumerator || !(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    if (outer)
        return E_INVALIDARG;
    if (!step(AudioStep::CreateEnumerator, "CoCreateInstance MMDeviceEnumerator"))
        return E_FAIL;
    auto* enumerator = new Enumerator;
    // QueryInterface adds the caller's reference and Release drops the one from creation. On
    // success the count goes 1 to 2 to 1, held by the caller; on E_NOINTERFACE it goes 1 to 0 and
    // the enumerator is deleted here.
    const HRESULT hr = enumerator->QueryInterface(iid, object);
    enumerator->Release();
    return hr;
}

}  // extern "C"

namespace win32::detail {

// Live objects stay with whoever holds them.
void resetAudio() {
    // live is not zeroed here: objects still held keep taking themselves off it when they are
    // released.
    audio().calls.reset();
    withAudio([](AudioState& s) {
        s.level = 0.6f;
        s.muted = false;
        s.failing.clear();
    });
}

}  // namespace win32::detail

namespace win32::testing {

// Neither range-checked nor recorded, unlike SetMasterVolumeLevelScalar.
void setAudioVolume(float level) {
    withAudio([&](AudioState& s) { s.level = level; });
}

float audioVolume() {
    return withAudio([](AudioState& s) { return s.level; });
}

void setAudioMuted(bool muted) {
    withAudio([&](AudioState& s) { s.muted = muted; });
}

bool audioMuted() {
    return withAudio([](AudioState& s) { return s.muted; });
}

void failAudioStep(AudioStep which) {
    // Failing steps add up; only resetAudio clears them, and it clears all of them at once.
    withAudio([&](AudioState& s) { s.failing.insert(which); });
}

std::vector<std::string> audioCalls() {
    return audio().calls.calls();
}

int liveAudioObjects() {
    // Nonzero at the end of a test means that some object made here was never released.
    return audio().live;
}

}  // namespace win32::testing
