// The overlay controller over what a linked game side sends: any payload, as the link
// server hands it to the controller, from a game registered with one overlay window.
// Input: the payload's bytes.
// Promises: a window message is posted only for a "game.input" payload of kind 100, only
// to the game's overlay window and only when it is a keyboard or mouse message; the
// interception state is reported at most once, only for "game.input.intercept"; nothing
// thrown or nested however deeply escapes.
#include <windows.h>

#include <QCoreApplication>
#include <QObject>
#include <QVariantMap>
#include <string>

#include "common/tinyipc/ipcserver.h"
#include "common/tinyipc/tests/fakeclient.h"
#include "fuzz/support/fuzzing.h"
#include "roomweb/desktop/overlay/lumooverlay.h"
#include "roomweb/desktop/overlay/lumooverlay_p.h"
#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

struct Setup {
    wt::PeerProcess game;
    HWND view = nullptr;
    LumoOverlay* overlay = nullptr;
    tinyipc::testing::FakeClient* link = nullptr;
    int reports = 0;
};

Setup& setup() {
    static Setup* s = [] {
        fuzz::ensureApplication();
        wt::setFakeProcesses(true);
        auto* s = new Setup;
        ShowWindow(s->game.createWindow(L"GameFrame", L"Star Miner", nullptr), SW_SHOW);
        s->view = CreateWindowExW(0, L"STATIC", L"overlay view", 0, 0, 0, 10, 10, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
        s->overlay = new LumoOverlay(nullptr);
        const bool started = s->overlay->startOverlay(
            s->game.pid(), 1,
            {{"windowId", 7}, {"nativeHandle", uint(reinterpret_cast<uintptr_t>(s->view))}});
        FUZZ_CHECK(started, "the game was not registered");
        s->link = new tinyipc::testing::FakeClient(s->game.pid());
        s->overlay->d_func()->onClientConnect(s->link);
        QObject::connect(s->overlay, &LumoOverlay::sigGameInputInterceptChanged,
                         [s](uint, bool) { ++s->reports; });
        return s;
    }();
    return *s;
}

// The payload's kind and topic, read here on their own.
bool hasTopic(const std::string& payload, const std::string& topic) {
    std::string expected;
    OverlayMessage(topic, "").write(expected);
    expected.resize(8 + topic.size());
    return payload.compare(0, expected.size(), expected) == 0;
}

bool isInput(UINT message) {
    return (message >= 0x0100 && message <= 0x0109) || (message >= 0x0200 && message <= 0x020E);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& s = setup();
    const std::string payload(reinterpret_cast<const char*>(data), size);
    s.reports = 0;
    s.overlay->d_func()->onClientMessage(s.link, 1, 0, payload);

    const bool input = hasTopic(payload, "game.input");
    MSG msg;
    int posted = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd != s.view)
            continue;  // the application's own
        ++posted;
        FUZZ_CHECK(input, "posted for " << fuzz::printable(payload));
        FUZZ_CHECK(isInput(msg.message), "posted message " << msg.message);
    }
    FUZZ_CHECK(posted <= 1, posted << " messages posted");
    FUZZ_CHECK(s.reports == 0 || (s.reports == 1 && hasTopic(payload, "game.input.intercept")),
               s.reports << " reports for " << fuzz::printable(payload));
    return 0;
}
