// The new tree view's window in a huge channel: virtual rows, the pages of users asked
// for what the window shows, and the client's answers positioning the window.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <vector>

#include "roomweb/channeltree/tests/treefeedfixture.h"

namespace {

constexpr uint64_t kNoUid = 0xFFFFFFFFull;

// A huge channel: Lobby (collapsed), Room expanded with 100 users of which the client
// has handed out ranks 1 to 40 (the usual three first), and Hall (collapsed, 5 users, none
// handed out). Virtual rows: Lobby 0, Room 1, its users 2 to 101, Hall 102; model rows:
// Lobby 0, Room 1, its loaded users 2 to 41, Hall 42. The window shows 10 rows.
class TreePaging : public TreeFeedTest {
protected:
    TreePaging() {
        client.channel->current = client::testing::make<PropBag>();
        client.channel->current->setSide(L"bHugeChannel", 1);
        channel(kSubSid)->setUInt32(L"dwInnerUserCount", 100);
        channelRow(kHall, kSid, L"Hall").setUInt32(L"dwInnerUserCount", 5);
        uint32_t rank = 1;
        for (uint64_t uid : {kMyUid, kOtherUid, kThirdUid})
            user(uid)->setUInt32(L"dwRank", rank++);
        for (uint64_t uid = 60001; rank <= 40; ++uid) {
            wchar_t nick[16];
            std::swprintf(nick, 16, L"user%02u", rank);
            userRow(uid, kSubSid, nick).setUInt32(L"dwRank", rank++);
        }
        start();
        d->setViewCount(10);
        d->model().expandFolder(kSubSid);
        d->clampBegin();
        requests().clear();
        d->setBigFolder(kNoTreeId);
    }

    platform::Recorder<std::vector<UserPageRequest>>& requests() {
        return client.channel->pageRequests;
    }
    static UserPageRequest page(uint32_t sid, UID_T anchor, int position, uint32_t size,
                                uint8_t locate = 0, std::vector<uint64_t> uids = {}) {
        UserPageRequest r;
        r.sid = sid;
        r.anchorUid = anchor;
        r.position = position;
        r.pageSize = size;
        r.first = 1;
        r.locate = locate;
        r.uids = std::move(uids);
        return r;
    }
    // The uids of the loaded users of ranks first..last.
    static std::vector<uint64_t> ranks(uint32_t first, uint32_t last) {
        std::vector<uint64_t> out;
        for (uint32_t rank = first; rank <= last; ++rank)
            out.push_back(rank <= 3 ? kMyUid + rank - 1 : 60001 + rank - 4);
        return out;
    }
    std::vector<UserPageRequest> lastRequests() {
        const auto all = requests().calls();
        return all.empty() ? std::vector<UserPageRequest>() : all.back();
    }
};

TEST_F(TreePaging, VirtualRowsCountTheUsersOfExpandedFolders) {
    EXPECT_TRUE(d->bigChannel());
    EXPECT_TRUE(d->model().rankOrder());
    EXPECT_EQ(d->model().rowCount(), 43);
    EXPECT_EQ(d->total(), 103);
    EXPECT_EQ(d->innerUserCount(kSubSid), 100u);

    // begin -> the model row at the top.
    // begin -> the model row at the top; a user not handed out keeps the row last found.
    const std::vector<std::pair<int, int>> rows = {{0, 0},   {1, 1},   {2, 2},  {26, 26},
                                                   {41, 41}, {60, 41}, {93, 41}};
    for (const auto& [begin, top] : rows) {
        d->setBegin(begin);
        ASSERT_EQ(d->begin(), begin);
        EXPECT_EQ(d->topIndex(), top) << "begin " << begin;
    }
    d->setViewCount(1);
    d->setBegin(102);
    EXPECT_EQ(d->topIndex(), 42) << "Hall's row";
    d->setViewCount(10);
    EXPECT_EQ(d->begin(), 93) << "clamped to the taller window";
    d->setBegin(103);
    EXPECT_EQ(d->begin(), 93) << "past the end: ignored";
    d->setBegin(100);
    EXPECT_EQ(d->begin(), 93) << "the window filled from the end";
}

TEST_F(TreePaging, AScrollAboveTheTopStopsAtRowZeroAndAsksForThePagesShown) {
    d->setBegin(2);
    d->setScrollInfo(-5, 0, false);
    EXPECT_EQ(d->begin(), 0);
    EXPECT_EQ(lastRequests(), std::vector<UserPageRequest>{page(kSubSid, kMyUid, 1, 10)});

    d->setScrollInfo(0, 0, false);
    EXPECT_EQ(requests().calls().size(), 1u) << "no rows scrolled: nothing";
    d->setScrollInfo(95, 0, false);
    EXPECT_EQ(d->begin(), 93) << "clamped to the last window";
    // Room from its 92nd user (none handed out: no anchor), then Hall's row.
    EXPECT_EQ(lastRequests(), std::vector<UserPageRequest>{page(kSubSid, 0, 92, 10)});
}

TEST_F(TreePaging, TheWindowAsksForEveryExpandedFolderItCrossesAndNoMore) {
    d->model().expandFolder(kHall);
    d->setBegin(95);
    d->requestBigPages();
    EXPECT_EQ(lastRequests(),
              (std::vector<UserPageRequest>{page(kSubSid, 0, 94, 10), page(kHall, 0, 1, 10)}));

    // A window that starts on Room's row and is filled by its users leaves Hall alone.
    d->setBegin(1);
    d->requestBigPages();
    EXPECT_EQ(lastRequests(), std::vector<UserPageRequest>{page(kSubSid, kMyUid, 1, 10)});
}

TEST_F(TreePaging, TheWindowsModelRowsAskForTheirUsersPages) {
    d->setBegin(0);
    d->refreshBigWindow();
    // Room's row is shown: its users are asked for from the first.
    EXPECT_EQ(lastRequests(),
              std::vector<UserPageRequest>{page(kSubSid, kMyUid, 1, 10, 0, ranks(1, 8))});

    d->setBegin(26);  // model rows 26 to 35: ranks 25 to 34, the folder not shown
    d->refreshBigWindow();
    EXPECT_EQ(lastRequests(), std::vector<UserPageRequest>{
                                  page(kSubSid, ranks(25, 25)[0], 25, 10, 0, ranks(25, 34))});

    // An expanded folder without handed-out users as the last row asks for its first page.
    d->model().expandFolder(kHall);
    d->setBegin(33);  // model rows 33 to 42: ranks 32 to 40, then Hall
    d->refreshBigWindow();
    EXPECT_EQ(lastRequests(), (std::vector<UserPageRequest>{
                                  page(kSubSid, ranks(32, 32)[0], 32, 10, 0, ranks(32, 40)),
                                  page(kHall, kNoTreeId, 1, 10)}));
}

TEST_F(TreePaging, TheSameRequestsForTheSameWindowAreSentOnce) {
    d->setBegin(26);
    d->refreshBigWindow();
    d->refreshBigWindow();
    EXPECT_EQ(requests().calls().size(), 1u);
    users(2, {user(kOtherUid)});  // a batch that changes no row
    EXPECT_EQ(requests().calls().size(), 1u);

    d->setBegin(27);
    d->setBegin(26);
    d->refreshBigWindow();
    EXPECT_EQ(requests().calls().size(), 1u) << "the same window again";
    userRow(60100, kSubSid, L"late").setUInt32(L"dwRank", 41);
    users(0, {user(60100)});  // a row more
    EXPECT_EQ(requests().calls().size(), 2u);
}

TEST_F(TreePaging, ScrollingToTheCurrentUserGoesToItsVirtualRow) {
    d->model().setCurrentUser(ranks(30, 30)[0]);  // model row 31, virtual row 31
    d->scrollToCurrent(true);
    EXPECT_EQ(d->begin(), 31);
    EXPECT_EQ(d->topIndex(), 31);
    d->setBegin(0);
    d->scrollToCurrent(false);
    EXPECT_EQ(d->begin(), 22) << "the last row of the window";
    EXPECT_EQ(lastRequests().front().position, 21) << "the window's pages follow it";
}

TEST_F(TreePaging, LocatingAUserPositionsTheWindowByItsRankAndAsksForItsPage) {
    d->model().collapseFolder(kSubSid);
    d->locateUserItem(ranks(30, 30)[0]);
    d->afterBigLocate();
    EXPECT_EQ(d->begin(), 31) << "Lobby's row, then the user's rank";
    EXPECT_EQ(lastRequests(),
              std::vector<UserPageRequest>{page(kSubSid, ranks(30, 30)[0], 1, 10, 1)});
    EXPECT_EQ(d->bigFolder(), kNoTreeId);
}

// The client's answers: kind 0 positions, then a kind 1 notice positions the window.
struct AnswerCase {
    const char* name;
    uint32_t viewCount;
    std::vector<UserPageAnswer> answers;
    uint64_t uid;
    int begin;       // after the notice (from begin 0)
    bool asks;       // page requests follow
    int currentRow;  // the model's current row afterwards
};

class TreePagingAnswers : public TreePaging, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TreePagingAnswers, TheNoticePositionsTheWindowFromTheAnswers) {
    const AnswerCase& c = GetParam();
    d->setViewCount(c.viewCount);
    d->setBegin(0);
    requests().clear();
    client.channel->deliverUserPages(0, c.answers, 0);
    EXPECT_EQ(d->begin(), 0) << "answers alone move nothing";
    client.channel->deliverUserPages(1, {}, c.uid);
    EXPECT_EQ(d->begin(), c.begin);
    EXPECT_EQ(!requests().calls().empty(), c.asks);
    EXPECT_EQ(d->model().currentRow(), c.currentRow);

    // The answers were used up.
    d->setBegin(0);
    client.channel->deliverUserPages(1, {}, kNoUid);
    EXPECT_EQ(d->begin(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TreePagingAnswers,
    ::testing::Values(
        // Lobby's row, Room's row, then 25 users: begin 26.
        AnswerCase{"PositionInAFolder", 10, {{kRoom, 50002, 25}}, kNoUid, 26, false, -1},
        // Fewer loaded rows than the window below the top: pulled back up, pages asked.
        AnswerCase{"PulledUpWhenFewRowsFollow", 30, {{kRoom, 50002, 25}}, kNoUid, 14, true, -1},
        AnswerCase{"WithTheLocatedUser", 10, {{kRoom, 50002, 25}}, 50002, 26, true, 3},
        AnswerCase{"UnknownSubChannel", 10, {{99999, 50002, 25}}, kNoUid, 0, false, -1},
        AnswerCase{"NegativePosition", 10, {{kRoom, 50002, -4}}, kNoUid, 0, false, -1},
        AnswerCase{"NoUserNamed", 10, {}, kNoUid, 0, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreePaging, AnswersPositionOnTheRememberedFolder) {
    d->setBigFolder(kHall);
    client.channel->deliverUserPages(0, {{kSubSid, kOtherUid, 25}}, 0);
    client.channel->deliverUserPages(1, {}, kNoUid);
    EXPECT_EQ(d->begin(), 93) << "Hall's rows, as far as the window fills";
}

TEST_F(TreePaging, UnknownAnswerKindsAreIgnored) {
    client.channel->deliverUserPages(7, {{kSubSid, kOtherUid, 25}}, kOtherUid);
    client.channel->deliverUserPages(1, {}, kNoUid);
    EXPECT_EQ(d->begin(), 0);
    EXPECT_EQ(d->model().currentRow(), -1);
}

// Two thousand expanded sub-channels: a scroll, and a batch with its page requests, read
// each sub-channel's data at most once.
class TreePagingManyFolders : public TreeFeedTest {
protected:
    TreePagingManyFolders() {
        client.channel->current = client::testing::make<PropBag>();
        client.channel->current->setSide(L"bHugeChannel", 1);
        for (uint32_t sid = 90000; sid < 92000; ++sid)
            channelRow(sid, kSid, L"Folder").setUInt32(L"dwInnerUserCount", 50);
        start();
        for (uint32_t sid = 90000; sid < 92000; ++sid)
            d->model().expandFolder(sid);
    }
    // The most reads of one sub-channel's data since the last clear.
    int mostReads() const {
        std::map<uint32_t, int> count;
        for (uint32_t sid : client.channel->subChannelReads.calls())
            ++count[sid];
        int most = 0;
        for (const auto& entry : count)
            most = std::max(most, entry.second);
        return most;
    }
};

TEST_F(TreePagingManyFolders, EachFolderIsReadOncePerScrollOrBatch) {
    client.channel->pageRequests.clear();
    client.channel->subChannelReads.clear();
    d->setScrollInfo(3000, 0, false);
    EXPECT_EQ(mostReads(), 1);
    EXPECT_EQ(client.channel->pageRequests.calls().size(), 1u);

    client.channel->subChannelReads.clear();
    users(0, {comptr<PropBag>(&userRow(7, 90500, L"Kite"))});
    EXPECT_EQ(mostReads(), 1);
    EXPECT_EQ(client.channel->pageRequests.calls().size(), 2u);
}

}  // namespace
