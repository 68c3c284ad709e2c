// Frames: the writers and the reader, the request envelopes and their exact bytes.
#include <gtest/gtest.h>

#include <string>

#include "roomweb/core/brixpack.h"
#include "roomweb/friend/protocol/qes_game_role.pb.h"
#include "roomweb/friend/protocol/qes_user_heartbeat.pb.h"
#include "roomweb/friend/service/protocolbase.h"
#include "roomweb/friend/tests/friendfixture.h"

namespace {

using friendtest::hex;
using friendtest::unhex;
using qes::game::role::QesGameRoleMsg;
using qes::user::heartbeat::QesUserHeartbeatMsg;
using service::ProtocolBase;

// Bytes 0 to 9, so every body byte shows its own position in the hex.
const std::string kTenBytes = unhex("00 01 02 03 04 05 06 07 08 09");

// The header is 12 bytes: total length, uri word, result code, body length. 22 is 12 plus the 10
// body bytes.
TEST(Frames, PackedFrameHasLengthUriWordResultCodeAndBodyLength) {
    const std::string frame = ProtocolBase::packFrame(4444, kTenBytes);
    // 22, then 4444 * 256 + 99 = 1137763, 200, 10, the body.
    EXPECT_EQ(hex(frame), "16 00 00 00 63 5c 11 00 c8 00 0a 00 00 01 02 03 04 05 06 07 08 09");
    // The reader recovers 4444 from the uri word; the body is taken as view and copied here to
    // compare.
    const ProtocolBase::Frame read = ProtocolBase::unpackFrame(frame);
    EXPECT_EQ(read.uri, 4444u);
    EXPECT_EQ(std::string(read.body), kTenBytes);
}

// Frames of 0 and 7 bytes fail on a 32-bit read, 9 and 11 on a 16-bit read. The error text comes
// from the packet code's exception.
TEST(Frames, ShortFramesRaiseThePacketCodesErrors) {
    // clang-format off
    const struct { size_t size; const char* error; } rows[] = {
        {0,  "pop_uint32: not enough data"},
        {7,  "pop_uint32: not enough data"},
        {9,  "pop_uint16: not enough data"},
        {11, "pop_uint16: not enough data"},
    };
    // clang-format on
    const std::string frame = ProtocolBase::packFrame(4444, kTenBytes);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        try {
            ProtocolBase::unpackFrame(std::string_view(frame.data(), row.size));
            ADD_FAILURE() << "no exception";
        } catch (const brix::UnpackError& e) {
            EXPECT_STREQ(e.what(), row.error);
        }
    }
    // The 12-byte header alone reads with an empty body, because the body is whatever follows the
    // header.
    EXPECT_TRUE(ProtocolBase::unpackFrame(std::string_view(frame.data(), 12)).body.empty());
}

// Corrupting the length, the uri word's low byte, the result code and the body length changes
// nothing read. The uri comes from the word's upper three bytes.
TEST(Frames, ReaderLooksAtNothingButTheUriAndTheBody) {
    std::string frame = ProtocolBase::packFrame(4315, kTenBytes);
    frame[0] = 3;                        // the whole length
    frame[4] = 0;                        // the uri word's low byte
    frame[8] = frame[9] = 1;             // the result code
    frame[10] = frame[11] = char(0xff);  // the body's length
    const ProtocolBase::Frame read = ProtocolBase::unpackFrame(frame);
    EXPECT_EQ(read.uri, 4315u);
    EXPECT_EQ(std::string(read.body), kTenBytes);
}

// 70000 does not fit the 16-bit length, so the field wraps to 4464 while the 32-bit total is
// 70012. The reader still returns all of the body. The i*7 pattern makes misplaced bytes show.
TEST(Frames, BodyOver64KiBKeepsItsLowLengthBitsAndReadsWhole) {
    std::string body(70000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    const std::string frame = ProtocolBase::packFrame(4313, body);
    ASSERT_EQ(frame.size(), 70012u);
    EXPECT_EQ(hex(frame.substr(0, 12)),
              "7c 11 01 00 63 d9 10 00 c8 00 70 11");  // 70000 & 0xFFFF = 4464
    EXPECT_EQ(std::string(ProtocolBase::unpackFrame(frame).body), body);
}

// 10000 guests push the serialised message past 65535 bytes, so the envelope path is checked with
// a wrapped length too.
TEST(Frames, EnvelopeFrameIsThePackedFrameOfItsSerialisedForm) {
    QesGameRoleMsg msg;
    msg.set_version(1);
    msg.set_uri(4313);
    auto* info = msg.mutable_get_game_guest_resp()->mutable_game_guest_info();
    for (int i = 0; i < 10000; ++i) {
        auto* guest = info->add_game_guest();
        guest->set_uid(1000000000 + i);
        guest->set_charm_delta(-i);
    }
    ASSERT_GT(msg.ByteSizeLong(), 65535u);
    EXPECT_EQ(ProtocolBase::encodeFrame(4313, msg),
              ProtocolBase::packFrame(4313, msg.SerializeAsString()));
}

class RequestTest : public FriendTest {};

// Only version 1, the uri, the sub-channel from the channel service and "from" (platform, channel,
// version) are set. context, timestamp and the body stay absent.
TEST_F(RequestTest, NewRequestSetsTheHeadFieldsAndNothingElse) {
    auto request = ProtocolBase::newRequest<QesGameRoleMsg>(4314);
    EXPECT_EQ(request->version(), 1u);
    EXPECT_EQ(request->uri(), 4314u);
    EXPECT_EQ(request->subchannel(), kSubSid);
    ASSERT_TRUE(request->has_from());
    EXPECT_EQ(request->from().platform(), qes::common::kPlatformPC);
    EXPECT_EQ(request->from().channel(), "1000");
    EXPECT_EQ(request->from().version(), 80001u);
    EXPECT_FALSE(request->from().has_system_info());
    EXPECT_FALSE(request->has_context());
    EXPECT_FALSE(request->has_timestamp());
    EXPECT_FALSE(request->has_get_my_game_role_req());

    auto heartbeat = ProtocolBase::newRequest<QesUserHeartbeatMsg>(4444);
    EXPECT_EQ(heartbeat->uri(), 4444u);
    EXPECT_EQ(heartbeat->subchannel(), kSubSid);
}

// The sub-channel is still written, with the value 0, when no channel service exists.
TEST_F(RequestTest, WithoutTheChannelServiceTheSubChannelIsZero) {
    client::testing::removeService("com.lumo.channelservice");
    auto request = ProtocolBase::newRequest<QesUserHeartbeatMsg>(4444);
    EXPECT_TRUE(request->has_subchannel());
    EXPECT_EQ(request->subchannel(), 0u);
}

// The two requests of the role heartbeat, byte for byte, in sub-channel 0.
TEST_F(RequestTest, RoleAndHeartbeatRequestFrames) {
    // Sub-channel 0 keeps the expected bytes fixed.
    client.channel->subSid = 0;
    auto role = ProtocolBase::newRequest<QesGameRoleMsg>(4314);
    // Creating the empty request makes it present in the encoding.
    role->mutable_get_my_game_role_req();
    EXPECT_EQ(hex(ProtocolBase::encodeFrame(role->uri(), *role)),
              "23 00 00 00 63 da 10 00 c8 00 17 00 "
              "08 01 10 da 21 18 00 2a 0c 08 01 1a 04 31 30 30 30 20 81 f1 04 72 00");
    auto heartbeat = ProtocolBase::newRequest<QesUserHeartbeatMsg>(4444);
    heartbeat->mutable_user_heartbeat_req()->set_role(qes::common::kUser);
    EXPECT_EQ(hex(ProtocolBase::encodeFrame(heartbeat->uri(), *heartbeat)),
              "25 00 00 00 63 5c 11 00 c8 00 19 00 "
              "08 01 10 dc 22 18 00 2a 0c 08 01 1a 04 31 30 30 30 20 81 f1 04 5a 02 08 04");
}

}  // namespace
