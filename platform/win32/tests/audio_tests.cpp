/*
 * Checks the default output's volume control as reached through COM: the enumerator class, the
 * default render endpoint, and its IAudioEndpointVolume. win32::testing sets the starting level,
 * can fail one step, and reports live objects, the recorded calls, and the final level and mute.
 * Endpoint acquires the three interfaces in its constructor and releases them in its destructor,
 * so each test checks counts both inside and after its scope.
 */
#include <gtest/gtest.h>

#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <string>
#include <vector>

#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// The device's two interfaces, reached as the system reaches them.
struct Endpoint {
    // Each step runs only when the one before produced its interface. A failed step leaves its
    // field and every later one null, which is how the failure rows see volume as nullptr.
    Endpoint() {
        CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                         reinterpret_cast<void**>(&enumerator));
        if (enumerator)
            enumerator->GetDefaultAudioEndpoint(eRender, eMultimedia, &device);
        if (device)
            device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr,
                             reinterpret_cast<void**>(&volume));
    }
    ~Endpoint() {
        // Releases in reverse order of acquisition, volume first, and skips nulls; the braced list
        // converts each derived pointer to IUnknown*.
        for (IUnknown* i : std::vector<IUnknown*>{volume, device, enumerator}) {
            if (i)
                i->Release();
        }
    }
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    IAudioEndpointVolume* volume = nullptr;
};

TEST(Win32Audio, LevelAndMuteOfTheDefaultOutput) {
    wt::setAudioVolume(0.25f);
    {
        Endpoint e;
        ASSERT_NE(e.volume, nullptr);
        float level = 0;
        EXPECT_EQ(e.volume->GetMasterVolumeLevelScalar(&level), S_OK);
        EXPECT_FLOAT_EQ(level, 0.25f);
        EXPECT_EQ(e.volume->SetMasterVolumeLevelScalar(0.5f, nullptr), S_OK);
        // 1.5 lies outside the 0..1 scalar range, so it is refused and the level stays 0.5, but
        // the call is still recorded below.
        EXPECT_EQ(e.volume->SetMasterVolumeLevelScalar(1.5f, nullptr), E_INVALIDARG);
        EXPECT_EQ(e.volume->SetMute(TRUE, nullptr), S_OK);
        // The three live objects are the enumerator, the device and the volume interface; all
        // three go at the end of the scope.
        EXPECT_EQ(wt::liveAudioObjects(), 3);
    }
    EXPECT_EQ(wt::liveAudioObjects(), 0);
    EXPECT_FLOAT_EQ(wt::audioVolume(), 0.5f);
    EXPECT_TRUE(wt::audioMuted());
    EXPECT_EQ(
        wt::audioCalls(),
        (std::vector<std::string>{
            "CoCreateInstance MMDeviceEnumerator", "GetDefaultAudioEndpoint render multimedia",
            "Activate IAudioEndpointVolume", "GetMasterVolumeLevelScalar",
            "SetMasterVolumeLevelScalar 0.5", "SetMasterVolumeLevelScalar 1.5", "SetMute 1"}));
}

struct FailingStep {
    const char* name;
    wt::AudioStep step;
    bool reached;  // the volume interface is still reached
};

class Win32AudioFailure : public ::testing::TestWithParam<FailingStep> {};

// Only a failure at SetVolume still yields the interface, and that failing set returns E_FAIL. In
// every row the level stays 0.6, the level a test starts with, since this one sets none.
TEST_P(Win32AudioFailure, FailsAndChangesNothing) {
    wt::failAudioStep(GetParam().step);
    Endpoint e;
    EXPECT_EQ(e.volume != nullptr, GetParam().reached);
    if (e.volume) {
        EXPECT_EQ(e.volume->SetMasterVolumeLevelScalar(0.9f, nullptr), E_FAIL);
    }
    EXPECT_FLOAT_EQ(wt::audioVolume(), 0.6f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Steps, Win32AudioFailure, ::testing::Values(
    FailingStep{"CreateEnumerator", wt::AudioStep::CreateEnumerator, false},
    FailingStep{"DefaultEndpoint", wt::AudioStep::DefaultEndpoint, false},
    FailingStep{"ActivateVolume", wt::AudioStep::ActivateVolume, false},
    FailingStep{"SetVolume", wt::AudioStep::SetVolume, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Win32Audio, OnlyTheEnumeratorClassIsKnown) {
    void* object = nullptr;
    // IID_IAudioClient used as a class id is no registered class; the enumerator class asked for
    // an interface it lacks gives E_NOINTERFACE and leaves object null.
    EXPECT_EQ(CoCreateInstance(IID_IAudioClient, nullptr, CLSCTX_ALL, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(
        CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IAudioClient, &object),
        E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(wt::liveAudioObjects(), 0);
}

}  // namespace
