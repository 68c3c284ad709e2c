// "MaixuList": each request passed to the client's queue once with whole uids, the
// answers without the queue, and the nineteen relayed signals, connected once.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <memory>

#include "roomweb/channel/lumochannelmaixlist.h"
#include "roomweb/channel/tests/microphonefixture.h"

namespace ct = client::testing;

namespace {

// Adds two things to the microphone base: a queue-list object that is made on first use, and a way
// to fire the channel join. No app exists here to do the join, and the join is when that object
// connects to the client's queue.
class MaixuList : public MicrophoneTest {
protected:
    // The object as the channel makes it before the join.
    LumoChannelMaixList* list() {
        // Made at most once per test with the channel as parent, so it is destroyed along with the
        // channel in the base destructor and not here.
        if (!m_list)
            m_list = new LumoChannelMaixList(channel.get(), ::getComRoot());
        return m_list;
    }
    // Each call fires the join once more; ASecondJoinAddsNoConnection relies on being able to call
    // it twice.
    void join() { ct::fireChannelJoined(*client.debus, kSid, 0); }

private:
    LumoChannelMaixList* m_list = nullptr;  // the channel's child
};

// 2^32 = 4294967296 lies past any 32-bit value, so a uid narrowed to 32 bits on the way would be
// recorded as 0 instead.
const UID_T k2p32 = UID_T(1) << 32;
// 2^53 + 2 = 9007199254740994 is even, so a double holds it exactly although it lies past 2^53.
// Passing it as qreal and seeing it recorded whole checks that the conversion neither rounds nor
// truncates.
const UID_T k2p53p2 = (UID_T(1) << 53) + 2;

TEST_F(MaixuList, EachRequestReachesTheQueueOnceWithWholeUids) {
    // Pairs one request made through the object with the single line the queue must record for it.
    struct Case {
        std::function<void(LumoChannelMaixList&)> call;
        const char* recorded;
    };
    // clang-format off
    const Case cases[] = {
        {[](auto& l) { l.pushToMaixu(qreal(k2p32)); },             "pushToMaixu(4294967296)"},
        {[](auto& l) { l.canPushToMaixu(7); },                     "canPushToMaixu(7)"},
        {[](auto& l) { l.canMove2TopMaixu(7); },                   "canMove2TopMaixu(7)"},
        {[](auto& l) { l.move2TopMaixu(7); },                      "move2TopMaixu(7)"},
        {[](auto& l) { l.canJoinMaixu(); },                        "canJoinMaixu()"},
        {[](auto& l) { l.joinMaixu(); },                           "joinMaixu()"},
        {[](auto& l) { l.kongMai(); },                             "kongMai()"},
        {[](auto& l) { l.fangMai(); },                             "fangMai()"},
        {[](auto& l) { l.channgeMaixuStype(7); },                  "channgeMaixuStype(7)"},
        {[](auto& l) { l.push2MutiMai(qreal(k2p53p2)); },          "push2MutiMai(9007199254740994)"},
        {[](auto& l) { l.kickFromMutiMai(7); },                    "kickFromMutiMai(7)"},
        {[](auto& l) { l.leaveMaixu(); },                          "leaveMaixu()"},
        {[](auto& l) { l.forbidMaixu(); },                         "forbidMaixu()"},
        {[](auto& l) { l.allowMaixu(); },                          "allowMaixu()"},
        {[](auto& l) { l.invite2MultiMai(7); },                    "invite2MultiMai(7)"},
        {[](auto& l) { l.kickFromInvitedMultiMaixu(7); },          "kickFromInvitedMultiMaixu(7)"},
        {[](auto& l) { l.replyMultiMaiInvite(7, true); },          "replyMultiMaiInvite(7,1)"},
        {[](auto& l) { l.doubleTimeMaixu(); },                     "doubleTimeMaixu()"},
        {[](auto& l) { l.clearMaixu(); },                          "clearMaixu()"},
        {[](auto& l) { l.maixuMoveUp(7); },                        "maixuMoveUp(7)"},
        {[](auto& l) { l.maixuMoveDown(7); },                      "maixuMoveDown(7)"},
        {[](auto& l) { l.canNotifySecondMaixu(); },                "canNotifySecondMaixu()"},
        {[](auto& l) { l.notifySecondMaixu(); },                   "notifySecondMaixu()"},
        {[](auto& l) { l.canInviteToMutiMaiByTopMai(7); },         "canInviteToMutiMaiByTopMai(7)"},
        {[](auto& l) { l.canKickFromMutiMaiByTopMai(7); },         "canKickFromMutiMaiByTopMai(7)"},
        {[](auto& l) { l.mutiMaiInvite(qreal(k2p53p2), false); },  "mutiMaiInvite(9007199254740994,0)"},
        {[](auto& l) { l.replyMutiMaiInvite(7, false); },          "replyMutiMaiInvite(7,0)"},
        {[](auto& l) { l.refresh(); },                             "refresh()"},
        {[](auto& l) { l.removeFromMaixu(7); },                    "removeFromMaixu(7)"},
        {[](auto& l) { l.doubleTimeMaixu2(7); },                   "doubleTimeMaixu2(7)"},
        {[](auto& l) { l.setTopMaixuTime(30); },                   "setTopMaixuTime(30)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names the failing request in the output, since all cases run inside one test.
        SCOPED_TRACE(c.recorded);
        // Cleared for each case so the expectation sees only this request's recording. A request
        // that reached the queue twice, or reached another queue method, fails here.
        maiXu->calls.clear();
        c.call(*list());
        // The recorded line prints uids as integers and booleans as 1 or 0. For example,
        // qreal(2^32) gives "pushToMaixu(4294967296)" and true gives "replyMultiMaiInvite(7,1)".
        EXPECT_EQ(maiXu->calls.calls(), QStringList{c.recorded});
    }
}

// Answers are read straight from the queue without any join: every getter here is called and
// join() is never fired.
TEST_F(MaixuList, AnswersAreTheQueuesInThePagesForm) {
    maiXu->currentSpeaker = k2p53p2;
    // The repeated 7 stays repeated: the list is handed over in order and unchanged, only
    // converted to qreal.
    maiXu->queue = {7, k2p32, 7};
    maiXu->multiMai = {k2p53p2};
    maiXu->style = 2;
    maiXu->maixuTime = 90;
    maiXu->firstUserTime = 30;
    maiXu->controlled = true;
    maiXu->joiningAllowed = true;
    // The named answers make canJoinMaixu and canPushToMaixu return true. canNotifySecondMaixu,
    // absent from the map, gives false.
    maiXu->answers = {{"canJoinMaixu", true}, {"canPushToMaixu", true}};
    EXPECT_EQ(list()->getCurrentSpeaker(), qreal(k2p53p2));
    EXPECT_EQ(list()->getMaiXuList(), (QList<qreal>{7, qreal(k2p32), 7}));
    EXPECT_EQ(list()->getMultiMaiList(), (QList<qreal>{qreal(k2p53p2)}));
    EXPECT_EQ(list()->getMaiXuStyle(), 2u);
    EXPECT_EQ(list()->getMaixuTime(), 90u);
    EXPECT_EQ(list()->getFirstUserTime(), 30u);
    EXPECT_TRUE(list()->isKongMai());
    EXPECT_TRUE(list()->isAllowMaixu());
    EXPECT_TRUE(list()->canJoinMaixu());
    EXPECT_TRUE(list()->canPushToMaixu(7));
    EXPECT_FALSE(list()->canNotifySecondMaixu());
    // 2^53 + 2 is found and 2^53 is not. Both are exact doubles, so a match on the second would
    // mean the uid was not carried whole.
    EXPECT_TRUE(list()->isInMutiMai(qreal(k2p53p2)));
    EXPECT_FALSE(list()->isInMutiMai(qreal(k2p53p2 - 2)));
}

// The queue values are set first to show they are never read once the channel service offers no
// queue interface.
TEST_F(MaixuList, WithoutTheQueueEveryRequestIsQuietAndAnswersNothing) {
    maiXu->queue = {7};
    // An empty pointer is registered under the channel service name: the service exists but hands
    // out no queue list.
    ct::setServiceInterface<ILumoChannelMaiXuList>("com.lumo.channelservice",
                                                   comptr<ct::ChannelMaiXuList>());
    EXPECT_TRUE(list()->getMaiXuList().isEmpty());
    EXPECT_FALSE(list()->canJoinMaixu());
    EXPECT_EQ(list()->getMaixuTime(), 0u);
    // Getters fall back to an empty list, false and zero.
    EXPECT_EQ(list()->getCurrentSpeaker(), 0);
    list()->joinMaixu();
    list()->pushToMaixu(7);
    // The requests return without reaching the queue, which therefore records nothing.
    EXPECT_TRUE(maiXu->calls.calls().isEmpty());
    // Joining still runs the object's initialization, which logs that it found no queue instead of
    // connecting.
    join();
    EXPECT_TRUE(log.contains("LumoChannelMaixList _initialize: no microphone queue"));
}

// Each relayed signal must fire once per client emission with the same arguments, with uids turned
// into qreal and other integers kept as they are.
TEST_F(MaixuList, TheNineteenSignalsReachPagesWithUidsAsNumbers) {
    // Made before the join so that the join connects it; an object made later would miss the
    // connection.
    list();
    join();
    using L = LumoChannelMaixList;
    using Q = ct::ChannelMaiXuList;
    const qreal big = qreal(k2p53p2);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QSignalSpy>(L*)> spy;
        std::function<void(Q&)> fire;
        QList<QVariant> expected;
    };
// Builds a spy factory per case so each spy is made fresh inside the loop and counts only its own
// case's emission.
#define SPY(signal) [](L* l) { return std::make_unique<QSignalSpy>(l, &L::signal); }
    // clang-format off
    const Case cases[] = {
        {"style",         SPY(maixuStyleChanged),     [](Q& q) { emit q.maixuStyleChanged(2); },                  {2}},
        {"remove all",    SPY(maixuRemoveAll),        [](Q& q) { emit q.maixuRemoveAll(); },                      {}},
        {"over max",      SPY(maixuOverMax),          [](Q& q) { emit q.maixuOverMax(); },                        {}},
        {"multi overed",  SPY(multiMaiNumberOvered),  [](Q& q) { emit q.multiMaiNumberOvered(); },                {}},
        {"add",           SPY(maixuAdd),              [](Q& q) { emit q.maixuAdd({7, 3, 7}); },                   {QVariant::fromValue(QList<qreal>{7, 3, 7})}},
        {"remove",        SPY(maixuRemove),           [](Q& q) { emit q.maixuRemove({k2p53p2}); },                {QVariant::fromValue(QList<qreal>{big})}},
        {"moved",         SPY(maixuMoved),            [](Q& q) { emit q.maixuMoved(k2p32, 7); },                  {qreal(k2p32), qreal(7)}},
        {"mai turn",      SPY(maixuMaiTurn),          [](Q& q) { emit q.maixuMaiTurn(7, 60); },                   {qreal(7), 60u}},
        {"reset time",    SPY(maixuResetMaiTime),     [](Q& q) { emit q.maixuResetMaiTime(1, 7, 60); },           {qreal(1), qreal(7), 60u}},
        {"time changed",  SPY(maixuTimeChanged),      [](Q& q) { emit q.maixuTimeChanged(1, 90); },               {qreal(1), 90u}},
        {"multi changed", SPY(multiMaiChanged),       [](Q& q) { emit q.multiMaiChanged(1, k2p53p2, true); },     {qreal(1), big, true}},
        {"multi finished",SPY(multiMaiFinished),      [](Q& q) { emit q.multiMaiFinished(7); },                   {qreal(7)}},
        {"invited",       SPY(multiMaiInvited),       [](Q& q) { emit q.multiMaiInvited(k2p53p2); },              {big}},
        {"replied",       SPY(multiMaiInviteReplyed), [](Q& q) { emit q.multiMaiInviteReplyed(7, false); },       {qreal(7), false}},
        {"controlled",    SPY(maixuControlled),       [](Q& q) { emit q.maixuControlled(1); },                    {qreal(1)}},
        {"released",      SPY(maixuReleased),         [](Q& q) { emit q.maixuReleased(1); },                      {qreal(1)}},
        {"forbade",       SPY(maixuForbade),          [](Q& q) { emit q.maixuForbade(1); },                       {qreal(1)}},
        {"allowed",       SPY(maixuAllowed),          [](Q& q) { emit q.maixuAllowed(1); },                       {qreal(1)}},
        {"add2",          SPY(maixuAdd2),             [](Q& q) { emit q.maixuAdd2({1}, -3); },                    {QVariant::fromValue(QList<qreal>{1}), -3}},
    };
    // clang-format on
#undef SPY
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spy is attached after the join, so it sees only the emission fired on the next line.
        std::unique_ptr<QSignalSpy> spy = c.spy(list());
        c.fire(*maiXu);
        // Exactly one: a relayed signal connected twice would give two.
        ASSERT_EQ(spy->count(), 1);
        ASSERT_EQ(spy->at(0).size(), c.expected.size());
        for (int i = 0; i < c.expected.size(); ++i) {
            // List arguments are compared after taking them out as QList<qreal>, element by
            // element. Scalar arguments are compared as variants, so 60u must arrive as an
            // unsigned and 2 as an int.
            if (c.expected[i].userType() == qMetaTypeId<QList<qreal>>())
                EXPECT_EQ(spy->at(0)[i].value<QList<qreal>>(), c.expected[i].value<QList<qreal>>());
            else
                EXPECT_EQ(spy->at(0)[i], c.expected[i]) << i;
        }
    }
}

// Joining twice must leave a single connection per client signal.
TEST_F(MaixuList, ASecondJoinAddsNoConnection) {
    list();
    join();
    join();
    QSignalSpy added(list(), &LumoChannelMaixList::maixuAdd);
    // One emission from the queue after two joins still reaches the object only once.
    emit maiXu->maixuAdd({7});
    EXPECT_EQ(added.count(), 1);
    // The strings carry the leading "2" that Qt's SIGNAL macro puts in front of a signal
    // signature, the form in which receivers are counted.
    EXPECT_EQ(maiXu->receiversOf("2maixuAdd(QList<UID_T>)"), 1);
    EXPECT_EQ(maiXu->receiversOf("2maixuStyleChanged(int)"), 1);
}

}  // namespace
