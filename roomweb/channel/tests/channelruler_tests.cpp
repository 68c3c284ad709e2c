// The permission questions of "ChannelRuler", with and without the client's checker.
#include <gtest/gtest.h>

#include <QVariantList>
#include <functional>
#include <map>
#include <tuple>

#include "roomweb/channel/lumochannelruler.h"
#include "roomweb/channel/tests/channelfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

// A sub-channel id apart from the fixture's own; the expected "limit(88003,...)" calls in
// SeeingAndAddingFriends echo it, so a new value means new expected strings there.
constexpr uint32_t kOtherSub = 88003;

class ChannelRuler : public ChannelTest {
protected:
    // Finds the ruler among the channel's children by the object name "ChannelRuler"; LogsItsLife
    // asserts that the lookup finds one.
    LumoChannelRuler* ruler() { return child<LumoChannelRuler>("ChannelRuler"); }
};

// One row of the table: the call to make, what the fake checker answers, and the exact calls it
// must record.
struct Question {
    const char* name;
    // Calls one ruler method; the users 50001 and 50002 stand for the own user and another one,
    // going by the rows that skip the checker.
    std::function<bool(LumoChannelRuler*)> ask;
    // Answers per question code whatever the subject; a code missing here is refused, as
    // DragOtherRefused shows with an empty map.
    std::map<int, bool> answers;
    // Answers per (code, subject pair), taking precedence over answers: in DragUsersFirstRefusal
    // code 29 is true in general but false for (5,2), and the call fails.
    std::map<std::tuple<int, uint32_t, uint64_t>, bool> subjectAnswers;
    bool expected;
    // The checker's log in order: each "subject(a,b)" sets the subject that the following
    // "ask(code)" is about.
    QStringList calls;
};

// Moves of the own user pass without asking. Dropping asks 27 (drag) before 26 and stops at the
// first refusal, as DropNotDraggable shows with one ask only. User lists ask 29 or 30 per user and
// stop at the first refusal, and an empty list passes with no call. A channel drag tries 29 on
// (5,0), then 27 on (88002,50001). A channel drop sets the subject once for two asks.
TEST_F(ChannelRuler, QuestionsGoToTheCheckerSubjectFirst) {
    using R = LumoChannelRuler;
    // clang-format off
    const Question questions[] = {
        {"DragSelf",              [](R* r) { return r->canDragUser(5, 50001); }, {}, {}, true, {}},
        {"DragOther",             [](R* r) { return r->canDragUser(5, 50002); }, {{27, true}}, {}, true, {"subject(5,50002)", "ask(27)"}},
        {"DragOtherRefused",      [](R* r) { return r->canDragUser(5, 50002); }, {}, {}, false, {"subject(5,50002)", "ask(27)"}},
        {"DropSelf",              [](R* r) { return r->canDropUser(5, 50001, 6); }, {}, {}, true, {}},
        {"DropNotDraggable",      [](R* r) { return r->canDropUser(5, 50002, 6); }, {{26, true}}, {}, false, {"subject(5,50002)", "ask(27)"}},
        {"DropBoth",              [](R* r) { return r->canDropUser(5, 50002, 6); }, {{27, true}, {26, true}}, {}, true, {"subject(5,50002)", "ask(27)", "subject(5,50002)", "ask(26)"}},
        {"DropNotDroppable",      [](R* r) { return r->canDropUser(5, 50002, 6); }, {{27, true}}, {}, false, {"subject(5,50002)", "ask(27)", "subject(5,50002)", "ask(26)"}},
        {"DragUsersAll",          [](R* r) { return r->canDragUsers(5, {1, 2.0}); }, {{29, true}}, {}, true, {"subject(5,1)", "ask(29)", "subject(5,2)", "ask(29)"}},
        {"DragUsersFirstRefusal", [](R* r) { return r->canDragUsers(5, {1, 2, 3}); }, {{29, true}}, {{{29, 5, 2}, false}}, false, {"subject(5,1)", "ask(29)", "subject(5,2)", "ask(29)"}},
        {"DragUsersEmpty",        [](R* r) { return r->canDragUsers(5, {}); }, {}, {}, true, {}},
        {"DropUsers",             [](R* r) { return r->canDropUsers(5, {3}, 6); }, {{30, true}}, {}, true, {"subject(5,3)", "ask(30)"}},
        {"DropUsersRefused",      [](R* r) { return r->canDropUsers(5, {3, 4}, 6); }, {{29, true}}, {}, false, {"subject(5,3)", "ask(30)"}},
        {"DragChannel",           [](R* r) { return r->canDragChannel(5); }, {{29, true}}, {}, true, {"subject(5,0)", "ask(29)"}},
        {"DragChannelAsSelf",     [](R* r) { return r->canDragChannel(5); }, {}, {{{27, 88002, 50001}, true}}, true, {"subject(5,0)", "ask(29)", "subject(88002,50001)", "ask(27)"}},
        {"DragChannelRefused",    [](R* r) { return r->canDragChannel(5); }, {}, {}, false, {"subject(5,0)", "ask(29)", "subject(88002,50001)", "ask(27)"}},
        {"DropChannel",           [](R* r) { return r->canDropChannel(5); }, {{29, true}, {30, true}}, {}, true, {"subject(5,50001)", "ask(29)", "ask(30)"}},
        {"DropChannelNotDropped", [](R* r) { return r->canDropChannel(5); }, {{29, true}}, {}, false, {"subject(5,50001)", "ask(29)", "ask(30)"}},
        {"PushToMultiMai",        [](R* r) { return r->canPush2MutiMai(); }, {{10, true}}, {}, true, {"subject(88002,50001)", "ask(10)"}},
        {"KickFromMultiMai",      [](R* r) { return r->canKickFromMutiMai(); }, {{10, true}}, {}, false, {"subject(88002,50001)", "ask(11)"}},
    };
    // clang-format on
    for (const Question& q : questions) {
        SCOPED_TRACE(q.name);
        // The fake keeps its log across rows; without clearing, each row would see the calls of
        // the rows before it.
        client.ruler->calls.clear();
        // Both maps are replaced whole, so no answer from an earlier row leaks into this one.
        client.ruler->answers = q.answers;
        client.ruler->subjectAnswers = q.subjectAnswers;
        EXPECT_EQ(q.ask(ruler()), q.expected);
        // Compares the whole list, so both the order and the number of checker calls are part of
        // the contract.
        EXPECT_EQ(client.ruler->calls.calls(), q.calls);
    }
}

TEST_F(ChannelRuler, WithoutTheCheckerOnlySelfMovesAreAllowed) {
    // Puts an empty pointer in the checker's place under the service name, so that, as the test
    // name says, the ruler has no checker to ask.
    ct::setServiceInterface<ILumoChannelRulerChecker>("com.lumo.channelservice",
                                                      comptr<ct::ChannelRulerChecker>());
    LumoChannelRuler* r = ruler();
    EXPECT_TRUE(r->canDragUser(5, 50001));
    EXPECT_TRUE(r->canDropUser(5, 50001, 6));
    EXPECT_FALSE(r->canDragUser(5, 50002));
    EXPECT_FALSE(r->canDropUser(5, 50002, 6));
    // An empty list is refused here, while with a checker it passes (DragUsersEmpty).
    EXPECT_FALSE(r->canDragUsers(5, {}));
    EXPECT_FALSE(r->canDropUsers(5, {}, 6));
    EXPECT_FALSE(r->canDragChannel(5));
    EXPECT_FALSE(r->canDropChannel(5));
    EXPECT_FALSE(r->canPush2MutiMai());
    EXPECT_FALSE(r->canKickFromMutiMai());
    // Without a checker no one is limited in seeing and adding friends.
    EXPECT_FALSE(r->isLimitSeeNAddFriend(kOtherSub, kSid, 50002));
}

// A user who manages the sub-channel is never limited; others while the client says so
// and the own user does not manage there (in the own sub-channel for channel 0).
TEST_F(ChannelRuler, SeeingAndAddingFriends) {
    // One row: the roles set for the user and for the own user, the client's answer to code 81,
    // and the expected result and calls.
    struct Case {
        const char* name;
        uint32_t userCurSid;
        int userRole;  // in userCurSid
        int myRole;    // in userCurSid, or the own sub-channel for 0
        // The answer of the client's checker to code 81 in this row.
        bool clientLimits;
        bool limited;
        QStringList calls;
    };
    // clang-format off
    const Case cases[] = {
        {"ManagerNeverLimited",     kOtherSub, 150, 0,   true,  false, {}},
        {"LimitedWhileILowRank",    kOtherSub, 25,  100, true,  true,  {"limit(88003,88001)"}},
        {"NotLimitedWhereIManage",  kOtherSub, 25,  150, true,  false, {"limit(88003,88001)"}},
        {"ClientDoesNotLimit",      kOtherSub, 25,  100, false, false, {"limit(88003,88001)"}},
        {"ChannelZeroLimited",      0,         0,   100, true,  true,  {"limit(0,88001)"}},
        {"ChannelZeroIManageMine",  0,         0,   150, true,  false, {"limit(0,88001)"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the roles of the previous row so that a role left there cannot decide this one.
        client.users->roles.clear();
        client.users->setRole(50002, c.userCurSid, c.userRole);
        client.users->setRole(kMyUid, c.userCurSid != 0 ? c.userCurSid : kSubSid, c.myRole);
        // Only code 81 is answered, so any other question the ruler asked here would be refused.
        client.ruler->answers = {{81, c.clientLimits}};
        client.ruler->calls.clear();
        // A user with role 150 returns false before the client is asked (no calls). Otherwise the
        // client is asked first: with the user at 25, my role 100 and the client saying yes, the
        // result is limited; my role 150 lifts it even though the call was made.
        EXPECT_EQ(ruler()->isLimitSeeNAddFriend(c.userCurSid, kSid, 50002), c.limited);
        EXPECT_EQ(client.ruler->calls.calls(), c.calls);
    }
}

TEST_F(ChannelRuler, LogsItsLife) {
    // Other channel objects log their own lives too.
    const auto linesOfRuler = [&](const char* text) {
        // Counts only the matching lines tagged "ChannelRuler", since the other channel objects
        // log "construct" too.
        size_t n = 0;
        for (const auto& line : log.find(text))
            n += line.tag == "ChannelRuler" ? 1 : 0;
        return n;
    };
    ASSERT_NE(ruler(), nullptr);
    EXPECT_EQ(linesOfRuler("construct"), 1u);
    // Destroying the parent takes the ruler child with it, which must log its end exactly once.
    parent.reset();
    EXPECT_EQ(linesOfRuler("deConstruct"), 1u);
}

}  // namespace
