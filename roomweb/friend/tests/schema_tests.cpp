// The generated schemas as the module finds and uses them.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include "roomweb/friend/protocol/qes_game_role.pb.h"
#include "roomweb/friend/protocol/qes_user_heartbeat.pb.h"
#include "roomweb/friend/tests/friendfixture.h"

namespace {

using friendtest::hex;
using google::protobuf::DescriptorPool;

// Every check goes through name lookups in the generated descriptor pool. Each listed file must be
// present and declared proto2. The rank message is expected to be absent, which the services
// manager test for the rank service relies on.
TEST(Schemas, FilesAndEnvelopesAreInTheGeneratedPoolByTheirNames) {
    const DescriptorPool* pool = DescriptorPool::generated_pool();
    for (const char* file :
         {"friend_common.proto", "qes_game_role.proto", "qes_user_heartbeat.proto"}) {
        SCOPED_TRACE(file);
        // ASSERT rather than EXPECT, because the next check dereferences the file descriptor.
        ASSERT_TRUE(pool->FindFileByName(file));
        EXPECT_EQ(pool->FindFileByName(file)->syntax(),
                  google::protobuf::FileDescriptor::SYNTAX_PROTO2);
    }
    EXPECT_TRUE(pool->FindMessageTypeByName("qes.game.role.QesGameRoleMsg"));
    EXPECT_TRUE(pool->FindMessageTypeByName("qes.user.heartbeat.QesUserHeartbeatMsg"));
    EXPECT_TRUE(pool->FindMessageTypeByName("qes.common.DistinguishedGuest"));
    EXPECT_FALSE(pool->FindMessageTypeByName("qes.rank.QesRankMsg"));
}

// A parse must fail when either envelope field is unset, so both version and uri behave as proto2
// required fields.
TEST(Schemas, EnvelopesNeedVersionAndUri) {
    // clang-format off
    const struct { const char* name; bool version; bool uri; bool parses; } rows[] = {
        {"both",       true,  true,  true},
        {"no version", false, true,  false},
        {"no uri",     true,  false, false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qes::user::heartbeat::QesUserHeartbeatMsg msg;
        if (row.version)
            msg.set_version(1);
        if (row.uri)
            msg.set_uri(4445);
        // The body is the same on every row, so only the two envelope fields decide the outcome.
        msg.mutable_user_heartbeat_resp()->set_heartbeat_interval(30000);
        qes::user::heartbeat::QesUserHeartbeatMsg parsed;
        // SerializePartialAsString skips the initialization check, so an envelope that is missing
        // a required field can still be written and then rejected by ParseFromString.
        EXPECT_EQ(parsed.ParseFromString(msg.SerializePartialAsString()), row.parses);
    }
}

// Setting an empty body through its mutable accessor still marks the field present.
TEST(Schemas, EmptyRequestBodiesAreEmptyLengthDelimitedFields) {
    qes::game::role::QesGameRoleMsg msg;
    msg.mutable_get_my_game_role_req();
    // The field serializes as its one-byte key followed by a zero length, not as nothing.
    EXPECT_EQ(hex(msg.SerializePartialAsString()), "72 00");
    msg.Clear();
    msg.mutable_get_game_guest_req();
    EXPECT_EQ(hex(msg.SerializePartialAsString()), "62 00");
}

}  // namespace
