// "ChannelUserSearch" in a huge channel: the client's search, its answers handed to the
// page (codes, the box, ids and records), the refresh, and the client notices.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>

#include "gexfw/messagebox.h"
#include "gexfw/testing.h"
#include "roomweb/channeltree/tests/searchfixture.h"
#include "tests/support/realclock.h"

namespace ct = client::testing;

namespace {

// Three members recorded in the client's user table: kA with role 100 and nick "z", kB with role
// 25 and nick "b", and kC with role 25, nick "a" and a red name.
class HugeSearchTest : public UserSearchTest {
protected:
    static constexpr quint64 kA = 50003;
    static constexpr quint64 kB = 50001;
    static constexpr quint64 kC = 50002;

    HugeSearchTest() {
        member(kA, L"z").setUInt32(L"dwRole", 100);
        member(kB, L"b").setUInt32(L"dwRole", 25);
        member(kC, L"a").setUInt32(L"dwRole", 25).setBool(L"bVipChannelRedName", true);
    }

    // Delivers the client's answer for `keyword` with result code `code`, as the client's
    // search-result notice would.
    void answer(std::vector<uint64_t> uids, const std::wstring& keyword, uint8_t code) {
        client.channel->searchResult()(std::move(uids), keyword, code);
    }
    static QVariantMap hit(quint64 uid, const QString& nick, int role, bool red = false,
                           int speaking = 0) {
        return {{"uid", uid},        {"pid", quint64(kSubSid)},   {"role", role},
                {"gender", 0},       {"speakingState", speaking}, {"nick", nick},
                {"needRedName", red}};
    }
    // The hand-off's ids are 16 hex digits per uid, one uid after another. Its records come as a
    // list, and its code as a number.
    QByteArray lastIds() const { return huge.last().at(0).toByteArray(); }
    QVariantList lastData() const { return huge.last().at(1).toList(); }
    quint32 lastCode() const { return huge.last().at(2).toUInt(); }
};

TEST_F(HugeSearchTest, AsksTheClientAndHandsOutItsAnswerSortedByRoleThenNick) {
    search.hugeChannelSearch("kw");
    EXPECT_EQ(client.channel->calls.calls(), QStringList({"searchHugeChannelUsers(kw)"}));
    EXPECT_TRUE(log.contains("hugeChannelSearch, keyword =kw"));

    answer({kA, kB, kC}, L"kw", 0);
    EXPECT_TRUE(log.contains("onSearchResult, keyword =kw, results.size =3, res =0"));
    handOff();
    ASSERT_EQ(huge.count(), 1);
    // The ids are ordered by role, highest first, then by nick: kA (100), then kC ("a"), then kB
    // ("b"). Three uids take 3 × 16 = 48 digits.
    EXPECT_EQ(lastIds(), idsOf({kA, kC, kB}));
    EXPECT_EQ(lastIds().size(), 48);
    // The records keep the order of the answer, not the order of the ids.
    EXPECT_EQ(lastData(),
              QVariantList({hit(kA, "z", 100), hit(kB, "b", 25), hit(kC, "a", 25, true)}));
    EXPECT_EQ(lastCode(), 0u);
    // One call per hit, each with 1.
    EXPECT_EQ(client.users->subSidFlags.calls(), std::vector<int>({1, 1, 1}));

    // More of the same search continues after the largest uid found.
    search.hugeChannelSearchMore();
    // The continuation passes the largest uid handed out so far: 50003, which is kA.
    EXPECT_EQ(client.channel->calls.calls().last(), "searchMore(kw,50003)");
    EXPECT_TRUE(log.contains("hugeChannelSearchMore, keyword =kw"));

    // Members already handed out come once; a new one joins in order.
    member(50004, L"c").setUInt32(L"dwRole", 25);
    // kB was already handed out, and 50004 is repeated within one answer and again in the next.
    // Only one record of 50004 comes. The code is taken from the last answer.
    answer({kB, 50004, 50004}, L"kw", 15);
    answer({50004}, L"kw", 15);
    handOff();
    ASSERT_EQ(huge.count(), 2);
    EXPECT_EQ(lastIds(), idsOf({kA, kC, kB, 50004}));
    EXPECT_EQ(lastData(), QVariantList({hit(50004, "c", 25)}));
    EXPECT_EQ(lastCode(), 15u);

    // An accepted answer with nothing new hands out the ids alone.
    handOff();
    EXPECT_EQ(lastIds(), idsOf({kA, kC, kB, 50004}));
    EXPECT_TRUE(lastData().isEmpty());
}

TEST_F(HugeSearchTest, ReadsEachHitFromTheClient) {
    const uint64_t far = (uint64_t(1) << 40) + 9;
    // An empty nick is shown as the translated "Lumo_User" text, and btSex 1 becomes gender 1.
    member(far, L"").setUInt32(L"dwRole", 50).setByte(L"btSex", 1);
    client.users->users[kB]->setBool(L"bIsTextDisable", true);
    // A member who is speaking gets speakingState 1. A member whose text is disabled gets 2.
    client.voice->speaking = {kC};
    client.users->users[kA]->setBool(L"bVipChannelRedName", false);
    search.hugeChannelSearch("kw");
    answer({far, kA, kB, kC}, L"kw", 0);
    handOff();
    ASSERT_EQ(huge.count(), 1);
    const QString lumoUser = QCoreApplication::translate("lumoutils", "Lumo_User");
    QVariantMap farHit = hit(far, lumoUser, 50);
    farHit["gender"] = 1;
    EXPECT_EQ(lastData(), QVariantList({farHit, hit(kA, "z", 100), hit(kB, "b", 25, false, 2),
                                        hit(kC, "a", 25, true, 1)}));
    // Role 100 goes first: hex c353 is 50003, which is kA. The uid 2^40 + 9 with role 50 comes
    // second.
    EXPECT_EQ(lastIds().left(16), "000000000000c353");  // role 100 first
    EXPECT_EQ(lastIds().mid(16, 16), "0000010000000009");
}

TEST_F(HugeSearchTest, RejectsCodesWithTheirBoxAndKeepsWhatIsPending) {
    const QString visitor = "Only user whose role beyond visitor can search user in huge channel!";
    const struct {
        uint8_t code;
        QString text;  // empty: no box
    } cases[] = {
        {1, visitor},
        {2, visitor},
        {3, "Only user whose role beyond tmpvip can search user in huge channel!"},
        {9, "Only user whose role beyond vice owner can search user in huge channel!"},
        {13, "Only user whose role beyond sa can search user in huge channel!"},
        {255, "Servers are busy, please try again later!"},
        {200, ""},
        {17, ""},
    };
    search.hugeChannelSearch("kw");
    // Every rejected answer hands out the ids "0", no records and kRejected. Codes 200 and 17 show
    // no box; the others show an Ok information box with the title "Notice".
    for (const auto& c : cases) {
        const int boxes = gexfw::testing::shownBoxes().size();
        answer({kA}, L"kw", c.code);
        handOff();
        EXPECT_EQ(lastIds(), "0") << int(c.code);
        EXPECT_TRUE(lastData().isEmpty()) << int(c.code);
        EXPECT_EQ(lastCode(), LumoChannelUserSearch::kRejected) << int(c.code);
        const QList<gexfw::testing::ShownBox> shown = gexfw::testing::shownBoxes();
        ASSERT_EQ(shown.size(), boxes + (c.text.isEmpty() ? 0 : 1)) << int(c.code);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(shown.last().kind, "information");
            EXPECT_EQ(shown.last().parent, nullptr);
            EXPECT_EQ(shown.last().title, "Notice");
            EXPECT_EQ(shown.last().text, c.text);
            EXPECT_EQ(shown.last().buttons, int(GexMessageBox::Ok));
        }
    }
    // The member stayed pending through every rejection.
    answer({}, L"kw", 14);
    handOff();
    EXPECT_EQ(lastIds(), idsOf({kA}));
    EXPECT_EQ(lastCode(), 14u);
}

TEST_F(HugeSearchTest, KeepsAnswersToTheCurrentKeywordOnly) {
    // Answers carry their keyword, and only those for the current one are kept.
    search.hugeChannelSearch("one");
    answer({kA}, L"one", 0);
    // A new search drops what the last one found, pending or handed out.
    search.hugeChannelSearch("two");
    answer({kB}, L"one", 0);
    answer({kC}, L"two", 0);
    handOff();
    ASSERT_EQ(huge.count(), 1);
    EXPECT_EQ(lastIds(), idsOf({kC}));

    // A local search changes the keyword too.
    search.searchByKeyword("three");
    // After the local search, the late answer to "two" adds nothing. The ids handed out still hold
    // kC, but no records come.
    answer({kB}, L"two", 0);
    handOff();
    EXPECT_EQ(lastIds(), idsOf({kC}));
    EXPECT_TRUE(lastData().isEmpty());

    // An empty keyword does nothing; "more" without a hit sends nothing.
    const int calls = client.channel->calls.calls().size();
    // An empty keyword sends no call. "More" sends nothing while the search for "four" has no
    // hits.
    search.hugeChannelSearch("");
    search.hugeChannelSearch("four");
    search.hugeChannelSearchMore();
    EXPECT_EQ(client.channel->calls.calls().mid(calls),
              QStringList({"searchHugeChannelUsers(four)"}));
}

TEST_F(HugeSearchTest, RefreshesChangedMembersWithCode99) {
    search.hugeChannelSearch("kw");
    answer({kA, kB}, L"kw", 0);
    handOff();
    // The refresh sends only members whose record changed since the last hand-off, with empty ids
    // and kRefreshed. A member removed from the table is not sent.
    refresh();
    EXPECT_EQ(huge.count(), 1);  // nothing changed

    client.users->users[kB]->setString(L"strNickname", L"bee");
    client.users->removeUser(kA);  // keeps its last record, not sent again
    refresh();
    ASSERT_EQ(huge.count(), 2);
    EXPECT_TRUE(lastIds().isEmpty());
    EXPECT_EQ(lastData(), QVariantList({hit(kB, "bee", 25)}));
    EXPECT_EQ(lastCode(), LumoChannelUserSearch::kRefreshed);
    refresh();
    EXPECT_EQ(huge.count(), 2);

    // The hand-off sends what changed since, with the new members.
    client.users->users[kB]->setUInt32(L"dwRole", 30);
    answer({kC}, L"kw", 0);
    handOff();
    EXPECT_EQ(lastData(), QVariantList({hit(kB, "bee", 30), hit(kC, "a", 25, true)}));
}

TEST_F(HugeSearchTest, HandsOffOnce500msAfterTheFirstAnswer) {
    search.hugeChannelSearch("kw");
    const QElapsedTimer clock = realclock::startPastAHalfSecond();
    // Both answers reach the page in a single hand-off, no earlier than 500 ms after the first
    // answer.
    answer({kA}, L"kw", 0);
    answer({kB}, L"kw", 0);
    ASSERT_TRUE(huge.wait(3000));
    EXPECT_GE(clock.elapsed(), 500);
    EXPECT_EQ(lastIds(), idsOf({kA, kB}));
    // The refresh runs every 500 ms.
    client.users->users[kA]->setString(L"strNickname", L"zed");
    ASSERT_TRUE(huge.wait(3000));
    EXPECT_EQ(lastCode(), LumoChannelUserSearch::kRefreshed);
    EXPECT_EQ(huge.count(), 2);
}

TEST_F(HugeSearchTest, SubscribesTheClientsNoticesOnce) {
    // The property watch is registered once, at construction, for the six properties listed. A
    // search adds no further watches.
    EXPECT_EQ(client.users->propertyWatches.calls(),
              QStringList({"watch(strNickname,dwRole,bIsIgnoreText,bIsIgnoreVoice,"
                           "bIsTextDisable,bIsVoiceDisable)"}));
    EXPECT_EQ(client.users->usersPropertyReceivers(), 1u);
    search.hugeChannelSearch("kw");
    EXPECT_EQ(client.channel->searchResult().connectionCount(), 1u);
    EXPECT_EQ(client.channel->searchNotice().connectionCount(), 1u);

    // The notices it ignores: each given back.
    comptr<ct::PropBagList> changed = ct::make<ct::PropBagList>();
    changed->add().setUInt64(L"dwUid", kA);
    client.users->deliverUsersPropertyChanged(changed.get());
    // The reference count returns to 1, so the search keeps no reference to the delivered list. A
    // search notice causes no hand-off.
    EXPECT_EQ(changed->refCount(), 1u);
    client.channel->searchNotice()();
    EXPECT_EQ(huge.count(), 0);
}

TEST_F(HugeSearchTest, SubscribesOnceTheChannelInformationIsThere) {
    comptr<ct::ChannelInfo> info = client.channel;
    // With no channel information service at construction, this search subscribes nothing and its
    // search sends no call. Once the service is there, its first search subscribes and its second
    // does not subscribe again.
    ct::setServiceInterface("com.lumo.channelservice", "ILumoChannelInfomation_UUID", nullptr);
    LumoChannelUserSearch early(&channel, root.get());
    EXPECT_EQ(info->searchResult().connectionCount(), 1u);  // the fixture's search only
    early.hugeChannelSearch("kw");
    EXPECT_EQ(info->calls.calls(), QStringList());

    ct::setServiceInterface<ILumoChannelInfomation>("com.lumo.channelservice", info);
    early.hugeChannelSearch("kw");
    early.hugeChannelSearch("kw");
    EXPECT_EQ(info->searchResult().connectionCount(), 2u);
    EXPECT_EQ(client.users->usersPropertyReceivers(), 2u);
}

}  // namespace
