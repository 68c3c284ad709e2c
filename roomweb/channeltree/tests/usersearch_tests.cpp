// "ChannelUserSearch": its place in the channel, the local search by nick, pinyin and
// number, and locating a member.
#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QStringList>

#include "roomweb/channeltree/lumochanneltreenewview.h"
#include "roomweb/channeltree/tests/searchfixture.h"
#include "roomweb/host/nameids.h"

namespace ct = client::testing;

namespace {

// Builds the record one found member is expected as, with the uid as a double and role and gender
// 0 unless given.
QVariantMap foundRecord(quint64 uid, const QString& nick, int role = 0, int gender = 0) {
    return {{"uid", double(uid)}, {"role", role}, {"gender", gender}, {"nick", nick}};
}

// The search has to be reachable from the channel both as a child of that name and as a property
// holding its pointer, and its data object caps results at 6.
TEST_F(UserSearchTest, IsTheChannelsChildWithItsNameAndMembersInOrder) {
    EXPECT_EQ(search.objectName(), "ChannelUserSearch");
    EXPECT_EQ(channel.property("ChannelUserSearch").value<QObject*>(), &search);
    auto* data = search.findChild<LumoChannelUserSearchData*>();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->property("maxResultCount").toUInt(), 6u);

    const QMetaObject* meta = search.metaObject();
    QStringList own;
    // Starting at methodOffset leaves out the base classes' methods. The list is compared in
    // order, so moving a signal or slot in the class shifts the meta indexes this test pins.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        own << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(
        own,
        QStringList({"searchFinished(QVariantList)",
                     "hugeChannelSearchFinished(QByteArray,QVariantList,uint)", "resultNoChanged()",
                     "on_search_finished(QList<LumoSearchResultInfoData>)", "on_delayHandResult()",
                     "on_updateUsers()", "searchByKeyword(QString)", "hugeChannelSearch(QString)",
                     "hugeChannelSearchMore()", "locateUser(double)"}));
}

TEST_F(UserSearchTest, RanksEqualNicksThenContainingNicksThenPinyin) {
    member(50011, L"xzhang").setUInt32(L"dwRole", 25).setByte(L"btSex", 1);
    member(50012, L"ZHANG").setUInt32(L"dwRole", 100);
    member(50013, L"张大");
    member(50014, L"q").setUInt64(L"dwLumoId", 512345);
    member(50015, L"Li Si");

    // ZHANG equals the keyword ignoring case and ranks first, xzhang only contains it, and 张大
    // matches by pinyin alone. Neither q nor Li Si matches. Role and gender come from dwRole and
    // btSex.
    search.searchByKeyword("zhang");
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toList(),
              QVariantList({foundRecord(50012, "ZHANG", 100), foundRecord(50011, "xzhang", 25, 1),
                            foundRecord(50013, "张大")}));
    EXPECT_EQ(unchanged.count(), 0);

    // The same result again is only said to be unchanged.
    search.searchByKeyword("zhang");
    // Asking the same keyword again must not add a second full answer; only the unchanged count
    // grows.
    EXPECT_EQ(found.count(), 1);
    EXPECT_EQ(unchanged.count(), 1);

    // Digits find public numbers (and never pinyin); the nick is shown.
    search.searchByKeyword("2345");
    // 2345 lies inside member 50014's number 512345, and its record still carries the nick q.
    ASSERT_EQ(found.count(), 2);
    EXPECT_EQ(found.at(1).at(0).toList(), QVariantList({foundRecord(50014, "q")}));

    // An empty keyword does nothing.
    search.searchByKeyword("");
    // An empty keyword adds neither a full answer nor an unchanged notice.
    EXPECT_EQ(found.count(), 2);
    EXPECT_EQ(unchanged.count(), 1);
}

TEST_F(UserSearchTest, MatchesFullWidthFormsAsTheirAsciiForms) {
    const struct {
        std::wstring nick;
        QString keyword;
        bool found;
    } cases[] = {
        {L"\xFF3A\xFF28\xFF21\xFF2E\xFF27", "zhang", true},     // ＺＨＡＮＧ
        {L"zhang", QString::fromUtf16(u"\xFF5A\xFF48"), true},  // ｚｈ
        {L"a\x3000"
         L"b",
         "a b", true},  // the ideographic space
        // Only U+FF01..U+FF5E shift: U+FFE7 is not "ć", U+FF61 not "\x81".
        {L"\xFFE7", QString::fromUtf16(u"\x0107"), false},
        {L"\xFF61", QString(QChar(0x81)), false},
        {L"\xFFE7x", QString::fromUtf16(u"\xFFE7"), true},
    };
    // The full-width shift is 0xFEE0, so U+FF3A minus 0xFEE0 is U+005A, Z. Applied to U+FFE7 the
    // same shift would give U+0107, which the search must not match.
    uint64_t uid = 50100;
    for (const auto& c : cases) {
        // The table is emptied for every case, so only the one new member can be found.
        client.users->users.clear();
        member(++uid, c.nick);
        search.searchByKeyword(c.keyword);
        EXPECT_EQ(foundUids().contains(uid), c.found) << c.keyword.toStdString();
    }
}

TEST_F(UserSearchTest, TakesTheFirstSixPlacesByRankThenTableOrder) {
    // Table order is uid order: 1..8 hold "ab", 9 equals it, 10 by pinyin only.
    for (uint64_t uid = 1; uid <= 8; ++uid)
        member(uid, L"xab" + std::to_wstring(uid));
    member(9, L"AB");
    member(10, L"阿b").setUInt64(L"dwLumoId", 7);
    // Nine nicks hold ab but only six places exist. Member 9 equals the keyword and ranks first,
    // then 1..5 follow in table order. Members 6, 7 and 8 are left out, and so is 10, which
    // matches by pinyin only.
    search.searchByKeyword("ab");
    EXPECT_EQ(foundUids(), QList<quint64>({9, 1, 2, 3, 4, 5}));

    // A member found by nick and by number takes one place.
    client.users->users.clear();
    member(1, L"12").setUInt64(L"dwLumoId", 123);
    member(2, L"x").setUInt64(L"dwLumoId", 9123);
    // Member 1 matches both by nick 12 and by number 123 yet is listed once; member 2 matches only
    // by its number 9123.
    search.searchByKeyword("12");
    EXPECT_EQ(foundUids(), QList<quint64>({1, 2}));
}

TEST_F(UserSearchTest, ShowsNicksAsPagesAreShownThem) {
    member(1,
           L"ab\x202E"
           L"cd");
    member(2, L"").setUInt64(L"dwLumoId", 7123);
    client.users->addUser(3).setUInt64(L"dwLumoId", 8123);
    client.users->addUser(uint64_t(1) << 40 | 5).setString(L"strNickname", L"abx");
    // The U+202E in member 1's nick is shown as a space, and the member whose uid is above 32 bits
    // is found with its uid whole.
    search.searchByKeyword("ab");
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found.at(0).at(0).toList(),
              QVariantList({foundRecord(1, "ab cd"), foundRecord(uint64_t(1) << 40 | 5, "abx")}));

    // An empty nick is expected as six U+FFE7 characters. Member 3, added with no nick field at
    // all, is shown by its number 8123.
    search.searchByKeyword("123");
    ASSERT_EQ(found.count(), 2);
    EXPECT_EQ(found.at(1).at(0).toList(),
              QVariantList({foundRecord(2, QString(6, QChar(0xFFE7))), foundRecord(3, "8123")}));
}

TEST_F(UserSearchTest, AnswersAnEmptyListWithoutTheTableOrAMatch) {
    member(1, L"ab");
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"no match", [] {}},
        {"no table", [this] { client.users->offersUserTable = false; }},
        {"no user list", [this] { client.channel->userList = nullptr; }},
    };
    for (const auto& c : cases) {
        // Each turn restores the table and user list, then gets a nonempty answer for ab. The
        // empty answer that follows therefore differs from the last one handed out, and must come
        // as a full answer, not as unchanged.
        client.users->offersUserTable = true;
        client.channel->userList = client.users;
        search.searchByKeyword("ab");  // the result handed out last
        found.clear();
        unchanged.clear();
        c.change();
        search.searchByKeyword("zz");
        ASSERT_EQ(found.count(), 1) << c.what;
        EXPECT_TRUE(found.at(0).at(0).toList().isEmpty()) << c.what;
        EXPECT_EQ(unchanged.count(), 0) << c.what;
    }
}

// The search keeps what it read of each row of the user table for the next keystroke. A
// search that has run before answers as one that never ran, whatever changed between, once
// the table told of the change.
TEST_F(UserSearchTest, AnswersAfterChangesAsASearchThatNeverRan) {
    const QString keywords[] = {"zhang", "zs", "ab", "li", "123", "x"};
    // The connection lives only for this one call, so search must emit searchFinished before it
    // returns for the result to be caught. The disconnect keeps later emissions from writing to a
    // gone local.
    const auto answer = [](LumoChannelUserSearchData& data, const QString& keyword) {
        QList<LumoSearchResultInfoData> result;
        QObject::connect(&data, &LumoChannelUserSearchData::searchFinished, &data,
                         [&](const QList<LumoSearchResultInfoData>& r) { result = r; });
        data.search(keyword);
        QObject::disconnect(&data, &LumoChannelUserSearchData::searchFinished, &data, nullptr);
        return result;
    };
    const auto answers = [&](LumoChannelUserSearchData& data) {
        QList<QList<LumoSearchResultInfoData>> all;
        for (const QString& keyword : keywords)
            all << answer(data, keyword);
        return all;
    };
    auto* kept = search.findChild<LumoChannelUserSearchData*>();
    ASSERT_TRUE(kept);
    // A cap of 1000 keeps truncation from hiding a row the kept and fresh answers disagree on.
    kept->setMaxResultCount(1000);
    member(10, L"张三");
    member(20, L"ab12");
    member(30, L"李四");
    member(40, L"xab").setUInt64(L"dwLumoId", 51234);
    member(50, L"张大");
    // This first round fills what the kept search stores, so every case below meets a search that
    // has run before.
    answers(*kept);

    // A code point beyond U+FFFF as the client's wide text holds it.
    const auto wide = [](char32_t point) {
        // With a 4-byte wchar_t the code point fits in one unit; otherwise it is stored as a
        // UTF-16 surrogate pair, e.g. U+1F600 as D83D DE00.
        if (sizeof(wchar_t) == 4)
            return std::wstring(1, wchar_t(point));
        return std::wstring{wchar_t(QChar::highSurrogate(point)),
                            wchar_t(QChar::lowSurrogate(point))};
    };
    // Returns a closure, so the nick changes only when its case runs, after the cases before it.
    const auto setNick = [this](uint64_t uid, const std::wstring& nick) {
        return [this, uid, nick] { client.users->addUser(uid).setString(L"strNickname", nick); };
    };
    // Each change stays for the cases after it; `keyword` finds `uids` once it is made.
    const struct {
        const char* what;
        std::function<void()> change;
        QString keyword;
        QList<quint64> uids;
    } cases[] = {
        {"a nick of the same length changed in place", setNick(50, L"李大"), "li", {30, 50}},
        {"a nick grown at its end", setNick(30, L"李四x"), "x", {30, 40}},
        {"a nick cut short", setNick(30, L"李"), "x", {40}},
        {"a nick changed to its full-width form",
         setNick(20, L"\xFF41\xFF42\xFF11\xFF12"),
         "ab",
         {20, 40}},
        {"the full-width form changed in place",
         setNick(20, L"\xFF41\xFF43\xFF11\xFF12"),
         "ab",
         {40}},
        {"a member gone, the rows after it moved up",
         [&] { client.users->removeUser(10); },
         "zs",
         {}},
        {"a member come before all", [&] { member(5, L"张山"); }, "zs", {5}},
        {"another member at a row with the same nick",
         [&] {
             client.users->removeUser(5);
             member(6, L"张山");
         },
         "zs",
         {6}},
        {"a nick gone", [&] { client.users->addUser(6).remove(L"strNickname"); }, "zs", {}},
        {"a nick with a unit beyond U+FFFF",
         [&] { member(7, L"xab" + wide(0x1F600)); },
         "ab",
         {7, 40}},
        {"that unit changed", [&] { member(7, L"x" + wide(0x1F601) + L"b"); }, "ab", {40}},
        {"every nick changed, many times over",
         [&] {
             // Four rounds rewrite the nicks of uids 100..399 with 40-unit tails, alternating
             // between q and U+4E09. Each round is searched so the kept state passes through every
             // step. Only uid 399's nick starts with zhang.
             for (int round = 0; round < 4; ++round) {
                 for (uint64_t uid = 100; uid < 400; ++uid) {
                     const std::wstring tail(40, round % 2 ? L'\x4E09' : L'q');
                     member(uid, (uid == 399 ? L"zhang" : L"w") + tail);
                 }
                 answers(*kept);
             }
         },
         "zhang",
         {399}},
    };
    for (const auto& c : cases) {
        c.change();
        // The table's notice is what lets the kept search see the change. A fresh search, built
        // after it, is the reference for every keyword.
        tableChanged(2);
        const QList<QList<LumoSearchResultInfoData>> keptAnswers = answers(*kept);
        LumoChannelUserSearchData fresh(root.get(), nullptr);
        fresh.setMaxResultCount(1000);
        EXPECT_EQ(keptAnswers, answers(fresh)) << c.what;
        QList<quint64> uids;
        // Besides agreeing with the fresh search, the case's own keyword must find exactly the
        // listed uids, in rank order.
        for (const LumoSearchResultInfoData& record : answer(*kept, c.keyword))
            uids << record.uid;
        EXPECT_EQ(uids, c.uids) << c.what;
    }
}

// What was kept answers until the client's user table tells of a change or holds another
// number of rows. The table is watched once for each search, for as long as it lives.
TEST_F(UserSearchTest, ReadsTheTableAgainAfterItsNoticeOrAnotherRowCount) {
    member(10, L"ab");
    member(20, L"cd");
    search.searchByKeyword("ab");
    EXPECT_EQ(foundUids(), QList<quint64>({10}));
    // One receiver is registered on the user table for this search, and its last watch asks for
    // uid, nick and public number.
    EXPECT_EQ(client.users->userTableReceivers(), 1u);
    EXPECT_EQ(client.users->watchedFields.calls().back(),
              std::vector<NAME_ID>({nameid::dwUid, nameid::strNickname, nameid::dwLumoId}));

    // A change the table does not tell of is not seen...
    client.users->addUser(20).setString(L"strNickname", L"xab");
    // Searching a and then ab again still answers from the rows kept, so uid 20's new nick xab is
    // missed.
    search.searchByKeyword("a");
    search.searchByKeyword("ab");
    EXPECT_EQ(foundUids(), QList<quint64>({10}));
    // ...until it does.
    tableChanged(2);
    search.searchByKeyword("ab");
    EXPECT_EQ(foundUids(), QList<quint64>({10, 20}));
    // Another number of rows is read whether told of or not.
    client.users->addUser(30).setString(L"strNickname", L"abc").setUInt32(L"dwPid", kSubSid);
    search.searchByKeyword("ab");
    EXPECT_EQ(foundUids(), QList<quint64>({10, 20, 30}));
    // Public numbers are read by the first search for digits after the rows were read.
    client.users->addUser(20).setUInt64(L"dwLumoId", 24680);
    search.searchByKeyword("468");
    EXPECT_EQ(foundUids(), QList<quint64>({20}));

    {
        // A second search registers its own receiver, bringing the count to 2, and removes it when
        // destroyed at the end of the block.
        LumoChannelUserSearchData other(root.get(), nullptr);
        other.search("ab");
        other.search("cd");
        EXPECT_EQ(client.users->userTableReceivers(), 2u);
    }
    EXPECT_EQ(client.users->userTableReceivers(), 1u);
}

class UserSearchLocateTest : public UserSearchTest {
protected:
    // Keeps only the log text written from LumoChannelTreeNewView::locateUser, which is how a call
    // reaching the tree view shows.
    std::vector<std::string> viewLines() const {
        std::vector<std::string> out;
        for (const auto& line : log.lines()) {
            if (line.function == "LumoChannelTreeNewView::locateUser")
                out.push_back(line.textUtf8());
        }
        return out;
    }
};

TEST_F(UserSearchLocateTest, ScrollsTheTreeToAMemberOrAsksTheClientForOthers) {
    // 2^40 + 3 is below 2^53, so passing the uid as a double loses nothing.
    const uint64_t far = (uint64_t(1) << 40) + 3;
    member(far, L"far");
    // The tree view is created as a child of the channel, and the member's uid must reach it
    // there.
    LumoChannelTreeNewView view(&channel);
    search.locateUser(double(far));
    ASSERT_EQ(viewLines().size(), 1u);
    EXPECT_NE(viewLines()[0].find(std::to_string(far)), std::string::npos);
    EXPECT_TRUE(log.contains("locateUser, uid =" + std::to_string(far)));
    EXPECT_TRUE(client.channel->calls.calls().isEmpty());

    // 50077 is not a member, so the client is asked to locate it and the view gets no second call.
    search.locateUser(50077);
    EXPECT_EQ(client.channel->calls.calls(), QStringList({"locateUserNotInChannel(50077)"}));
    EXPECT_EQ(viewLines().size(), 1u);
}

TEST_F(UserSearchLocateTest, CallsNothingOnAChildOfAnotherClass) {
    member(50002, L"owl");
    // A plain QObject carrying the tree view's object name must not be called as the view.
    QObject other(&channel);
    other.setObjectName("ChannelTreeNewView");
    search.locateUser(50002);
    EXPECT_TRUE(viewLines().empty());
    EXPECT_TRUE(client.channel->calls.calls().isEmpty());

    // Without the channel information nothing happens at all.
    ct::removeService("com.lumo.channelservice");
    // With the channel service gone, even a uid that is not a member makes no call on the client.
    search.locateUser(50099);
    EXPECT_TRUE(client.channel->calls.calls().isEmpty());
}

}  // namespace
