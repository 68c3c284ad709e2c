// The stand-in's audio side: the client's observable values, the channel window's
// sub-windows and the checker's asynchronous check.
#include <gtest/gtest.h>

#include <QPointer>

#include "client/testing.h"
#include "gexfw/framewindow.h"

namespace ct = client::testing;

namespace {

// Keeps what a value's signals carry, and may veto.
struct Watcher : sigslot::has_slots {
    // Each value that changed() carried, in order.
    std::vector<double> changes;
    // Each value that aboutToChange() asked about, including the vetoed ones.
    std::vector<double> asked;
    bool veto = false;
    void onChanged(double value) { changes.push_back(value); }
    // Refuses the change whenever veto is set.
    void onAboutToChange(double value, bool& refuse) {
        asked.push_back(value);
        refuse = veto;
    }
};

// A set that the cases treat as staying within the same hundredth (0.57 to 0.579, or 0.0 to 0.009)
// is dropped: the value stays and changed() is not emitted.
TEST(HostPropertyStandIn, DoublesEqualInWholeHundredths) {
    // clang-format off
    const struct { double from; double to; bool changes; } cases[] = {
        {0.5,  0.504, false},
        {0.28, 0.29,  true},   // 0.29 * 100 lies just below 29
        {0.56, 0.57,  true},
        {0.57, 0.579, false},
        {0.0,  0.009, false},
        {0.0,  0.01,  true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        HostProperty<double> value(c.from);
        Watcher w;
        value.changed().connect(&w, &Watcher::onChanged);
        value.set(c.to);
        EXPECT_EQ(w.changes.size(), c.changes ? 1u : 0u);
        // When no change is made, the value stays at the starting value, not at the value passed
        // to set.
        EXPECT_EQ(value.get(), c.changes ? c.to : c.from);
    }
}

// aboutToChange() is asked on every set, but changed() is emitted only for an accepted one, so
// asked holds two entries and changes holds one.
TEST(HostPropertyStandIn, AVetoKeepsTheValueAndTellsNobody) {
    HostProperty<double> value(0.2);
    Watcher w;
    value.aboutToChange().connect(&w, &Watcher::onAboutToChange);
    value.changed().connect(&w, &Watcher::onChanged);
    w.veto = true;
    value.set(0.7);
    EXPECT_EQ(value.get(), 0.2);
    EXPECT_TRUE(w.changes.empty());
    w.veto = false;
    value.set(0.7);
    EXPECT_EQ(value.get(), 0.7);
    EXPECT_EQ(w.asked, (std::vector<double>{0.7, 0.7}));
    EXPECT_EQ(w.changes, std::vector<double>{0.7});
}

TEST(ChannelWindowStandIn, SubWindowsOfKnownKindsGoWithTheWindow) {
    QPointer<GexFrameWindow> window;
    {
        comptr<ct::ChannelWindow> channelWindow = ct::make<ct::ChannelWindow>();
        // The argument map is recorded as key=value after the kind.
        window = channelWindow->createSubWindow(3, {{"recordPath", "/rec/a.mp3"}});
        ASSERT_TRUE(window);
        EXPECT_EQ(window->size(), QSize(300, 200));
        EXPECT_FALSE(window->isVisible());
        // Kind 2 gives no window, but the call is still recorded.
        EXPECT_EQ(channelWindow->createSubWindow(2, {}), nullptr);
        channelWindow->showSettingsPage(2, {});
        EXPECT_EQ(channelWindow->calls.calls(),
                  (QStringList{"createSubWindow(3,recordPath=/rec/a.mp3)", "createSubWindow(2,)",
                               "showSettingsPage(2,)"}));
        // Calls the slot by name through the meta-object system.
        QMetaObject::invokeMethod(window, "updateRecordName");
        EXPECT_EQ(window->recordNameUpdates(), 1);
    }
    // The QPointer is null here, which shows the sub-window was destroyed along with the channel
    // window.
    EXPECT_FALSE(window);
}

TEST(ChannelWindowStandIn, AWindowDeletedByItsHolderIsForgotten) {
    comptr<ct::ChannelWindow> channelWindow = ct::make<ct::ChannelWindow>();
    // Deleting the window directly leaves its guarded entry in subWindows as a null pointer
    // instead of removing it.
    delete channelWindow->createSubWindow(0, {});
    EXPECT_EQ(channelWindow->subWindows.size(), 1);
    EXPECT_FALSE(channelWindow->subWindows.first());
}

TEST(RulerCheckerStandIn, SpeakQuestionsByNameAndTheOptionalFreeAudioSignal) {
    comptr<ct::ChannelRulerChecker> checker = ct::make<ct::ChannelRulerChecker>();
    // Questions without an entry in namedAnswers answer false; every question is recorded as
    // ask(name).
    checker->namedAnswers["canVoice"] = true;
    EXPECT_TRUE(checker->canVoice());
    EXPECT_FALSE(checker->canFreeAudio());
    EXPECT_EQ(checker->calls.calls(), (QStringList{"ask(canVoice)", "ask(canFreeAudio)"}));
    ASSERT_NE(checker->freeAudioEnableChanged(), nullptr);
    // With offersFreeAudioSignal cleared, the checker gives no signal at all rather than one that
    // is never emitted.
    checker->offersFreeAudioSignal = false;
    EXPECT_EQ(checker->freeAudioEnableChanged(), nullptr);
}

TEST(AudioServicesStandIn, InstalledOnTheChannelService) {
    ct::installClient();
    ct::AudioServices services = ct::installAudioServices();
    comptr<IUnk> service;
    comMgr()->getServiceByName("com.lumo.channelservice", service);
    ASSERT_TRUE(service);
    void* raw = nullptr;
    ASSERT_TRUE(service->QueryInterface(kz_interface_id<ILumoChannelAudio>::text(), &raw));
    comptr<ILumoChannelAudio> audio;
    // attach takes over the reference that QueryInterface added, so it is released once.
    audio.attach(static_cast<ILumoChannelAudio*>(raw));
    EXPECT_EQ(audio.get(), static_cast<ILumoChannelAudio*>(services.audio.get()));
    audio->checkAudioPermission();
    EXPECT_EQ(services.audio->calls.calls(), QStringList{"checkAudioPermission"});
}

}  // namespace
