// The friend module's frames: encoding (serialise and frame) and decoding (unframe and
// parse) a heartbeat request and a game-guest answer with 1,000 guests, next to bare
// SerializeAsString and ParseFromString of the same envelope. Log lines are off.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/sidebyside.h"
#include "roomweb/friend/protocol/qes_game_role.pb.h"
#include "roomweb/friend/protocol/qes_user_heartbeat.pb.h"
#include "roomweb/friend/service/protocolbase.h"

namespace {

using qes::game::role::QesGameRoleMsg;
using qes::user::heartbeat::QesUserHeartbeatMsg;
using service::ProtocolBase;

// A request as the role heartbeat sends it.
QesUserHeartbeatMsg heartbeatRequest() {
    QesUserHeartbeatMsg msg;
    msg.set_version(1);
    msg.set_uri(qes::user::heartbeat::kUserHeartBeatReq);
    msg.set_subchannel(88002);
    auto* from = msg.mutable_from();
    from->set_platform(qes::common::kPlatformPC);
    from->set_channel("1000");
    from->set_version(80001);
    msg.mutable_user_heartbeat_req()->set_role(qes::common::kUser);
    return msg;
}

QesGameRoleMsg guestAnswer() {
    QesGameRoleMsg msg;
    msg.set_version(1);
    msg.set_uri(qes::game::role::kGetGameGuestResp);
    msg.set_subchannel(88002);
    auto* resp = msg.mutable_get_game_guest_resp();
    resp->mutable_response()->set_resp_code(0);
    resp->set_layout(2);
    auto* info = resp->mutable_game_guest_info();
    info->set_layout(2);
    for (int i = 0; i < 1000; ++i) {
        auto* guest = info->add_game_guest();
        guest->set_uid(50000000000LL + i * 7919);
        guest->set_charm_delta((i % 13) * 1000 - 4000);
        guest->set_sid(88001);
        guest->set_ssid(88002 + i % 5);
    }
    return msg;
}

template <typename Envelope>
void encode(benchmark::State& state, const Envelope& msg) {
    bench::sideBySide(
        state, 16, [&] { benchmark::DoNotOptimize(ProtocolBase::encodeFrame(msg.uri(), msg)); },
        [&] { benchmark::DoNotOptimize(msg.SerializeAsString()); });
    state.SetBytesProcessed(int64_t(state.iterations()) * 16 * int64_t(msg.ByteSizeLong()));
}

// Unframes and parses into a new envelope, as every arrival does; the bound parses the
// same body into a new envelope.
template <typename Envelope>
void decode(benchmark::State& state, const Envelope& msg) {
    const std::string frame = ProtocolBase::encodeFrame(msg.uri(), msg);
    const std::string body = msg.SerializeAsString();
    const Envelope& prototype = Envelope::default_instance();
    bench::sideBySide(
        state, 16,
        [&] {
            ProtocolBase::ParseArena arena;  // as every arrival
            benchmark::DoNotOptimize(ProtocolBase::parseBody(
                prototype, ProtocolBase::unpackFrame(frame), arena.arena()));
        },
        [&] {
            Envelope parsed;
            benchmark::DoNotOptimize(parsed.ParseFromString(body));
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * 16 * int64_t(body.size()));
}

void BM_EncodeHeartbeat_vsSerializeAsString(benchmark::State& state) {
    encode(state, heartbeatRequest());
}
BENCHMARK(BM_EncodeHeartbeat_vsSerializeAsString)->UseManualTime();

void BM_EncodeGuests1000_vsSerializeAsString(benchmark::State& state) {
    encode(state, guestAnswer());
}
BENCHMARK(BM_EncodeGuests1000_vsSerializeAsString)->UseManualTime();

void BM_DecodeHeartbeat_vsParseFromString(benchmark::State& state) {
    decode(state, heartbeatRequest());
}
BENCHMARK(BM_DecodeHeartbeat_vsParseFromString)->UseManualTime();

void BM_DecodeGuests1000_vsParseFromString(benchmark::State& state) {
    decode(state, guestAnswer());
}
BENCHMARK(BM_DecodeGuests1000_vsParseFromString)->UseManualTime();

}  // namespace
