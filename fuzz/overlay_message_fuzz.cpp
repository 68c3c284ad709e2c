// The overlay controller over what a linked game side sends: any payload, as the link
// server hands it to the controller, from a game registered with one overlay window.
// Input: the payload's bytes.
// Promises: a window message is posted only for a "game.input" payload of kind 100, only
// to the game's overlay window and only when it is a keyboard or mouse message; the
// interception state is reported at most once, only for "game.input.intercept"; a body
// reaches its topic's handler exactly when the topic is known and the body is JSON nested
// no deeper than 256 arrays and objects; nothing thrown or nested however deeply escapes.
#include <windows.h>

#include <json/reader.h>
#include <json/value.h>

#include <QCoreApplication>
#include <QObject>
#include <QVariantMap>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/tinyipc/ipcserver.h"
#include "common/tinyipc/tests/fakeclient.h"
#include "fuzz/support/fuzzing.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/desktop/overlay/lumooverlay.h"
#include "roomweb/desktop/overlay/lumooverlay_p.h"
#include "win32/testing.h"

namespace wt = win32::testing;

namespace {

// Counts the bodies handed on: the controller sets the send timeout of a link once a
// body is read, right before the topic's handler takes it.
class CountingClient : public tinyipc::testing::FakeClient {
public:
    using FakeClient::FakeClient;
    void setSendTimeout(bool) override { ++handed; }
    int handed = 0;
};

struct Setup {
    wt::PeerProcess game;
    HWND view = nullptr;
    LumoOverlay* overlay = nullptr;
    CountingClient* link = nullptr;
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
        s->link = new CountingClient(s->game.pid());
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

// Whether the payload names a topic the controller handles and holds a body that JsonCpp
// reads (without a limit of its own on the nesting) with arrays and objects nested no
// deeper than outside JSON may be.
bool isReadableMessage(const std::string& payload) {
    static const std::vector<std::string> topics = {
        overlaytopic::kGameProcess,          overlaytopic::kGameInput,
        overlaytopic::kGameInputIntercept,   overlaytopic::kGraphicsWindow,
        overlaytopic::kGraphicsWindowResize, overlaytopic::kGraphicsWindowFocus,
        overlaytopic::kGraphicsFps,          overlaytopic::kGameHotkeyDown,
        overlaytopic::kGameWindowFocused};
    tinyipc::MessageReader in(payload);
    OverlayMessageView message;
    if (!message.read(in) || message.kind != OverlayMessage::kKind ||
        std::find(topics.begin(), topics.end(), message.topic) == topics.end())
        return false;
    static const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["allowTrailingCommas"] = false;
        builder["skipBom"] = false;
        builder["stackLimit"] = 1 << 20;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value value;
    if (!reader->parse(message.body.data(), message.body.data() + message.body.size(), &value,
                       nullptr))
        return false;
    unsigned deepest = 0;
    std::vector<std::pair<const Json::Value*, unsigned>> open{{&value, 0u}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        if (node->isArray() || node->isObject()) {
            deepest = std::max(deepest, depth + 1);
            for (const Json::Value& member : *node)
                open.emplace_back(&member, depth + 1);
        }
    }
    return deepest <= lumo::kJsonMaxDepth;
}

bool isInput(UINT message) {
    return (message >= 0x0100 && message <= 0x0109) || (message >= 0x0200 && message <= 0x020E);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& s = setup();
    const std::string payload(reinterpret_cast<const char*>(data), size);
    s.reports = 0;
    s.link->handed = 0;
    s.overlay->d_func()->onClientMessage(s.link, 1, 0, payload);
    FUZZ_CHECK(s.link->handed == (isReadableMessage(payload) ? 1 : 0),
               "handed " << s.link->handed << " times: " << fuzz::printable(payload));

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
