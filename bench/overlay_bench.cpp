// The overlay link's hot paths: receiving a 200-byte "game.input" payload (reading the
// message, the topic lookup, the parse and the member reads; the input is of a kind that
// is not posted) next to Json::Reader::parse of the same body alone; and building a
// frame notice's payload (toJson, toStyledString, write) next to toStyledString of the
// same value alone. Log lines are off, with the module log set as at start-up: a dropped
// input's line costs its level queries.
#include <benchmark/benchmark.h>

#include <json/json.h>
#include <windows.h>

#include <string>

#include "bench/nulllog.h"
#include "bench/qtapplication.h"
#include "bench/sidebyside.h"
#include "common/tinyipc/ipcserver.h"
#include "common/tinyipc/tests/fakeclient.h"
#include "kzbase/testing.h"
#include "roomweb/desktop/overlay/lumooverlay.h"
#include "roomweb/desktop/overlay/lumooverlay_p.h"
#include "win32/testing.h"

namespace {

namespace wt = win32::testing;

// A "game.input" body padded so that its payload is 200 bytes.
std::string inputBody(uint32_t window) {
    std::string body = "{\"windowId\": " + std::to_string(window) +
                       ", \"msg\": 16, \"wparam\": 65, \"lparam\": 1048577, \"pad\": \"";
    const size_t fixed = 4 + 4 + 10 + 4 + body.size() + 2;
    body.append(200 - fixed, 'x');
    return body + "\"}";
}

void BM_GameInputReceive_vsParse(benchmark::State& state) {
    bench::ensureApplication();  // for the link server's windows
    bench::disabledModuleLog();
    wt::setFakeProcesses(true);
    wt::PeerProcess game;
    ShowWindow(game.createWindow(L"GameFrame", L"Star Miner", nullptr), SW_SHOW);
    LumoOverlay overlay(nullptr);
    overlay.startOverlay(game.pid(), 1, {{"windowId", 7}});
    tinyipc::testing::FakeClient link(game.pid());
    LumoOverlayPrivate* d = overlay.d_func();
    d->onClientConnect(&link);

    const std::string body = inputBody(7);
    std::string payload;
    OverlayMessage("game.input", body).write(payload);
    if (payload.size() != 200)
        state.SkipWithError("the payload is not 200 bytes");
    bench::sideBySide(
        state, 200, [&] { d->onClientMessage(&link, 1, 0, payload); },
        [&] {
            Json::Value value;
            Json::Reader reader;
            benchmark::DoNotOptimize(reader.parse(body, value, true));
        });
    overlay.stopOverlay(game.pid());
    wt::reset();
    kzbase::testing::setLogLevelEnabled(1, true);
}
BENCHMARK(BM_GameInputReceive_vsParse)->UseManualTime();

void BM_FrameNoticePayload_vsStyledString(benchmark::State& state) {
    OverlayFrameBufferCommand command;
    command.windowId = 7;
    const Json::Value value = command.toJson();
    bench::sideBySide(
        state, 200,
        [&] {
            std::string payload;
            OverlayMessage::command(command).write(payload);
            benchmark::DoNotOptimize(payload.data());
        },
        [&] {
            std::string text = value.toStyledString();
            benchmark::DoNotOptimize(text.data());
        });
}
BENCHMARK(BM_FrameNoticePayload_vsStyledString)->UseManualTime();

}  // namespace
