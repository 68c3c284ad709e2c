// "ChannelAdmin": the entries' maps, the display order, the client's manager-list kinds,
// who speaks, the window with the rows beside it, the postponed publication with its
// one forced emission, and the refresh of the window's rows.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <memory>
#include <string>

#include "platform/testing.h"
#include "roomweb/channel/base/variantconvertor.h"
#include "roomweb/channel/lumochanneladmin.h"
#include "roomweb/channel/tests/userfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

// The forced emission is counted over the process: each test starts from a fresh count.
const platform::testing::ResetRegistration g_forcedEmissionReset(
    &LumoChannelAdmin::resetForcedEmission);

// One manager for managers(): the uid goes into the list entry, while the role and nick are
// written onto that uid's user record, so the admin has to join the two to build a row.
struct Manager {
    uint64_t uid;
    uint32_t role;
    std::wstring nick;
};

// Fixture over UserTest, whose fake client, user records, services and log the tests fill before
// or after the admin exists.
class ChannelAdmin : public UserTest {
protected:
    // Deleting parent deletes the admin, its child, while the UserTest base and its fake client
    // are still alive, since base parts are torn down only after this body.
    ~ChannelAdmin() override { parent.reset(); }

    // The list as the channel makes it, before the join.
    LumoChannelAdmin* admin() {
        // Created on first use, so a test can fill client.channel->managers first and choose
        // whether the admin exists before or after join().
        if (!m_admin)
            m_admin = new LumoChannelAdmin(parent.get(), ::getComRoot());
        return m_admin;
    }
    // The channel is joined: lists made by then start.
    void join() { ct::fireChannelJoined(*client.debus, kSid, 0); }

    // A list of the managers, whose records get their role and nick.
    comptr<ct::PropBagList> managers(const std::vector<Manager>& list) {
        // E.g. {{2, 255, L"x"}} writes dwRole 255 and strNickname "x" onto user 2, and adds a list
        // entry that holds only dwUid 2.
        comptr<ct::PropBagList> out = ct::make<ct::PropBagList>();
        for (const Manager& m : list) {
            user(m.uid).setUInt32(L"dwRole", m.role).setString(L"strNickname", m.nick);
            out->add().setUInt64(L"dwUid", m.uid);
        }
        return out;
    }
    // The channel's current managers are 1001 to 1000 + count, in that order.
    void hundredManagers(uint64_t count = 100) {
        // Replaces any list set before; roles are left unset, so the order falls to the nick.
        client.channel->managers = ct::make<ct::PropBagList>();
        for (uint64_t uid = 1001; uid <= 1000 + count; ++uid) {
            // The nick is "n" plus the uid in four digits, e.g. uid 1001 gives "n1001", so sorting
            // by nick keeps uid order.
            user(uid).setString(L"strNickname",
                                QString::asprintf("n%04d", int(uid)).toStdWString());
            client.channel->managers->add().setUInt64(L"dwUid", uid);
        }
    }
    // The window's rows, published now.
    QList<QVariant> window() {
        // The spy is attached before the forced publication; if nothing is emitted, value(0)
        // yields an empty QVariant and an empty list comes back instead of a failure.
        QSignalSpy views(admin(), &LumoChannelAdmin::viewChanged);
        // Publishes at once instead of waiting for the postponed timer.
        admin()->om_emitSignalTimeout();
        // Argument 3 of viewChanged is the row list; arguments 0 to 2 are begin, count and total,
        // as the range tests check.
        return views.value(0).value(3).value<QList<QVariant>>();
    }
    std::vector<uint64_t> order() {
        // 1000 rows is more than any list here holds, so the window is the whole sorted list.
        admin()->setRange(0, 1000);
        return uidsOf(window());
    }

    std::unique_ptr<QObject> parent = std::make_unique<QObject>();

private:
    // Owned by parent and never deleted here.
    LumoChannelAdmin* m_admin = nullptr;  // the parent's child
};

// The uid is beyond 32 bits and comes back as a double; enableText was never set on info and comes
// out true.
TEST(AdminInfoConvertor, GivesTheEightFieldsAndTheObjectName) {
    AdminInfo info;
    info.uid = 9000000001ull;
    info.voiceState = 1;
    info.role = 150;
    info.nickName = "Lark";
    info.nickColor = "#102030";
    info.gender = 1;
    info.enableVoice = false;
    const QVariantMap map = AdminInfo::VariantConvertor::toVariantMap(info);
    const QVariantMap expected{{"objectName", QString("")},
                               {"uid", 9000000001.0},
                               {"nickName", "Lark"},
                               {"nickColor", "#102030"},
                               {"voiceState", 1},
                               {"role", 150},
                               {"gender", 1},
                               {"enableVoice", false},
                               {"enableText", true}};
    EXPECT_EQ(map, expected);
    // The type is checked apart from the map equality above.
    EXPECT_EQ(map.value("objectName").userType(), QMetaType::QString);
    QObject plain;
    // A plain QObject gives only objectName.
    EXPECT_EQ(convertorToVariantMap(plain), (QVariantMap{{"objectName", QString("")}}));
}

// Roles descend, then nicks compare by UTF-16 code unit, then uids ascend. In the third case "B"
// (0x42) < "a" (0x61) < "b" (0x62) < "É" (0xC9), giving 2, 4, 1, 3; in the fourth an empty nick
// sorts as "Lumo_User", ahead of "Lumo_Z" and "M".
TEST_F(ChannelAdmin, OrderIsRoleThenNickThenUid) {
    const struct {
        const char* name;
        std::vector<Manager> list;
        std::vector<uint64_t> order;
    } cases[] = {
        // clang-format off
        {"role first",             {{1, 100, L"b"}, {2, 255, L"x"}, {3, 100, L"a"}},             {2, 3, 1}},
        {"the smaller uid first",  {{5, 100, L"a"}, {4, 100, L"a"}, {6, 100, L"a"}},             {4, 5, 6}},
        {"nicks by UTF-16 units",  {{1, 0, L"b"}, {2, 0, L"B"}, {3, 0, L"\u00C9"}, {4, 0, L"a"}}, {2, 4, 1, 3}},
        {"no nick: the default",   {{1, 0, L""}, {2, 0, L"M"}, {3, 0, L"Lumo_Z"}},                {1, 3, 2}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh parent and list for each case, so no entries carry over between cases.
        parent = std::make_unique<QObject>();
        LumoChannelAdmin list(parent.get(), ::getComRoot());
        // The list exists before the join, so the join starts it and the kind-0 delivery below
        // adds the entries.
        join();
        comptr<ct::PropBagList> list0 = managers(c.list);
        client.channel->deliverManagerListChanged(0, list0.get(), nullptr);
        list.setRange(0, 10);
        QSignalSpy views(&list, &LumoChannelAdmin::viewChanged);
        list.om_emitSignalTimeout();
        EXPECT_EQ(uidsOf(views.value(0).value(3).value<QList<QVariant>>()), c.order);
    }
}

TEST_F(ChannelAdmin, EntriesComeFromTheUserListAndTheWindow) {
    // Roles 200, 150 and 0 give the order 8, 7, 9. User 8's nick is a zero-width space and user
    // 7's is empty; both are expected as "Lumo_User".
    client.channel->managers = managers({{7, 150, L""}, {8, 200, L"\u200B"}, {9, 0, L"Jay"}});
    // These show on Jay's row as gender 1, enableVoice false and enableText false.
    user(9).setByte(L"btSex", 1).setBool(L"bIsVoiceDisable", true).setBool(L"bIsIgnoreText", true);
    // Expected as "#0000ff": the top byte of the value is left out of the colour string.
    services.channelWindow->nickColours[{1, 9}] = 0xFF0000FFu;
    // Being in the speaking set gives voiceState 1.
    client.voice->speaking = {9};
    admin();
    join();
    const QList<QVariant> rows = window();
    // Without setRange there are no rows, although three managers are known.
    ASSERT_EQ(uidsOf(rows), (std::vector<uint64_t>{}))
        << "the window is empty until the page sets one";
    admin()->setRange(0, 3);
    const QList<QVariant> shown = window();
    ASSERT_EQ(uidsOf(shown), (std::vector<uint64_t>{8, 7, 9}));
    const QVariantMap jay = shown[2].toMap();
    EXPECT_EQ(jay.value("nickName"), "Jay");
    EXPECT_EQ(jay.value("nickColor"), "#0000ff");
    EXPECT_EQ(jay.value("voiceState"), 1);
    EXPECT_EQ(jay.value("gender"), 1);
    EXPECT_EQ(jay.value("enableVoice"), false);
    EXPECT_EQ(jay.value("enableText"), false);
    EXPECT_EQ(shown[0].toMap().value("nickName"), "Lumo_User") << "a nick of no width";
    EXPECT_EQ(shown[1].toMap().value("nickName"), "Lumo_User") << "an empty nick";
    EXPECT_EQ(shown[1].toMap().value("enableVoice"), true);
    // Uid 7 has no colour entry, which gives "#000000".
    EXPECT_EQ(shown[1].toMap().value("nickColor"), "#000000");
    // Every user-data request the admin made used form 1.
    const std::vector<int> forms = client.users->userDataForms.calls();
    EXPECT_FALSE(forms.empty());
    EXPECT_EQ(forms, std::vector<int>(forms.size(), 1)) << "records in the first form";
}

TEST_F(ChannelAdmin, TheClientsKindsAddRemoveChangeAndReset) {
    // The expected orders below show the kinds: 0 adds, 1 removes, 2 changes, 3 resets; any other
    // kind is ignored.
    client.channel->managers = managers({{1, 100, L"a"}, {2, 100, L"b"}, {3, 100, L"c"}});
    admin()->setRange(0, 10);
    join();
    EXPECT_EQ(order(), (std::vector<uint64_t>{1, 2, 3}));
    // The join registered exactly one receiver for manager-list events.
    EXPECT_EQ(client.channel->managerListReceivers(), 1u);

    comptr<ct::PropBagList> changed = managers({{3, 300, L"c"}});
    comptr<ct::PropBagList> further = ct::make<ct::PropBagList>();
    // Only the first list carries an entry; the second is empty. Uid 3's role rising to 300 moves
    // it first.
    client.channel->deliverManagerListChanged(2, changed.get(), further.get());
    EXPECT_EQ(order(), (std::vector<uint64_t>{3, 1, 2}));
    comptr<ct::PropBagList> removed = managers({{1, 100, L"a"}, {77, 0, L"not one"}});
    // Uid 77 is not in the list and this entry has no uid; both are skipped, and only uid 1 goes.
    removed->add();  // an entry without a uid
    client.channel->deliverManagerListChanged(1, removed.get(), nullptr);
    EXPECT_EQ(order(), (std::vector<uint64_t>{3, 2}));
    comptr<ct::PropBagList> added = managers({{4, 0, L"z"}});
    // An entry with uid 0 is not added; only uid 4 joins, last with role 0.
    added->add().setUInt64(L"dwUid", 0);
    client.channel->deliverManagerListChanged(0, added.get(), nullptr);
    EXPECT_EQ(order(), (std::vector<uint64_t>{3, 2, 4}));
    client.channel->deliverManagerListChanged(7, added.get(), nullptr);
    EXPECT_EQ(order(), (std::vector<uint64_t>{3, 2, 4})) << "another kind changes nothing";

    QSignalSpy views(admin(), &LumoChannelAdmin::viewChanged);
    // A reset carries no lists, and its publication comes through the timer, hence the wait.
    client.channel->deliverManagerListChanged(3, nullptr, nullptr);
    ASSERT_TRUE(views.wait(1000));
    EXPECT_EQ(views[0][0].toUInt(), 0u) << "the window is reset";
    EXPECT_EQ(views[0][1].toUInt(), 0u);
    EXPECT_EQ(views[0][2].toUInt(), 0u);
    EXPECT_EQ(views.size(), 1);

    // After the deliveries only the test's own reference remains on each list.
    for (ct::PropBagList* list : {changed.get(), further.get(), removed.get(), added.get()})
        EXPECT_EQ(list->refCount(), 1u) << "every reference handed over is given back";
    for (const char* line : {"on_managerList_add", "on_managerList_del", "on_managerList_change",
                             "on_managerList_reset"})
        EXPECT_TRUE(log.contains(line)) << line;
    // The join's initial list is logged as an add too.
    EXPECT_EQ(log.find("on_managerList_add").size(), 2u) << "the first list and one more";
}

TEST_F(ChannelAdmin, RangesSendTheRowsBesideAtOnceAndTheWindowLater) {
    // Uids 1001 to 1100 at rows 0 to 99.
    hundredManagers();
    admin();
    join();
    QSignalSpy views(admin(), &LumoChannelAdmin::viewChanged);
    QSignalSpy besides(admin(), &LumoChannelAdmin::additionalViewChanged);
    // The join's first publication is cleared, so each case counts from zero.
    ASSERT_TRUE(views.wait(1000)) << "the first list";
    views.clear();
    struct Beside {
        uint begin;
        std::vector<uint64_t> uids;
    };
    // Each setRange sends at once up to two blocks beside the window: up to 50 rows before begin
    // and 50 from begin+count, clipped to the 100 rows; uidRange's end is exclusive. E.g. begin
    // 20, count 20: rows 0 to 19 before, rows 40 to 89 after; begin 120 gives only rows 70 to 99,
    // and begin 4294967295 only an empty block at 4294967245, 50 below.
    const struct {
        const char* name;
        uint begin;
        uint count;
        std::vector<Beside> besides;
        std::vector<uint64_t> window;
    } cases[] = {
        // clang-format off
        {"the start",         0,          20, {{20, uidRange(1021, 1071)}},                         uidRange(1001, 1021)},
        {"past the end",      120,        20, {{70, uidRange(1071, 1101)}},                         {}},
        {"near the start",    20,         20, {{0, uidRange(1001, 1021)}, {40, uidRange(1041, 1091)}}, uidRange(1021, 1041)},
        {"the last begin",    4294967295u, 2, {{4294967245u, {}}},                                  {}},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        besides.clear();
        views.clear();
        admin()->setRange(c.begin, c.count);
        // Only the window is postponed; the blocks beside are already out.
        EXPECT_TRUE(views.isEmpty()) << "the window is postponed";
        ASSERT_EQ(besides.size(), int(c.besides.size()));
        for (size_t i = 0; i < c.besides.size(); ++i) {
            EXPECT_EQ(besides[int(i)][0].toUInt(), c.besides[i].begin);
            EXPECT_EQ(uidsOf(besides[int(i)][1].value<QList<QVariant>>()), c.besides[i].uids);
        }
        ASSERT_TRUE(views.wait(1000));
        ASSERT_EQ(views.size(), 1);
        EXPECT_EQ(views[0][0].toUInt(), c.begin);
        EXPECT_EQ(views[0][1].toUInt(), c.count);
        // The total is the whole list's 100, whatever the range.
        EXPECT_EQ(views[0][2].toUInt(), 100u);
        EXPECT_EQ(uidsOf(views[0][3].value<QList<QVariant>>()), c.window);
    }
    besides.clear();
    views.clear();
    // The same range as the last case: no block beside and no window.
    admin()->setRange(4294967295u, 2);
    EXPECT_FALSE(views.wait(300)) << "the same window again sends nothing";
    EXPECT_TRUE(besides.isEmpty());
}

TEST_F(ChannelAdmin, BeforeTheJoinTheListIsEmpty) {
    QSignalSpy views(admin(), &LumoChannelAdmin::viewChanged);
    QSignalSpy besides(admin(), &LumoChannelAdmin::additionalViewChanged);
    // Begin 10 less 50 clips to 0; with no entries the block is empty.
    admin()->setRange(10, 5);
    ASSERT_EQ(besides.size(), 1);
    EXPECT_EQ(besides[0][0].toUInt(), 0u);
    EXPECT_TRUE(besides[0][1].value<QList<QVariant>>().isEmpty());
    ASSERT_TRUE(views.wait(1000));
    EXPECT_EQ(views[0][2].toUInt(), 0u);
    EXPECT_TRUE(views[0][3].value<QList<QVariant>>().isEmpty());
    // Without the join the admin has not registered for manager-list events.
    EXPECT_EQ(client.channel->managerListReceivers(), 0u);
}

// 60 requests in a row, the first of the process: the 51st is published at once; the
// rest, and every later burst, only through the timer.
TEST_F(ChannelAdmin, TheFiftyFirstRequestOfTheProcessIsPublishedAtOnceOnce) {
    hundredManagers(5);
    QSignalSpy views(admin(), &LumoChannelAdmin::viewChanged);
    // Requests 1 to 50 publish nothing at once, request 51 publishes immediately, and 52 to 60 add
    // no immediate emission.
    for (uint i = 1; i <= 60; ++i) {
        admin()->setRange(i, 1);
        EXPECT_EQ(views.size(), i <= 50 ? 0 : 1) << "request " << i;
    }
    // The immediate emission carries request 51's begin.
    EXPECT_EQ(views.value(0).value(0).toUInt(), 51u);
    // The timer then publishes once more, with the latest request, 60.
    ASSERT_TRUE(views.wait(1000));
    EXPECT_EQ(views.size(), 2);
    EXPECT_EQ(views[1][0].toUInt(), 60u);

    // A second admin in the same process gets no immediate emission because the forced one is
    // spent; g_forcedEmissionReset restores it only between tests.
    LumoChannelAdmin another(parent.get(), ::getComRoot());
    QSignalSpy others(&another, &LumoChannelAdmin::viewChanged);
    for (uint i = 1; i <= 60; ++i)
        another.setRange(i, 1);
    EXPECT_TRUE(others.isEmpty()) << "the forced emission happened for the process";
    ASSERT_TRUE(others.wait(1000));
    EXPECT_EQ(others.size(), 1);
    EXPECT_EQ(log.find("channel admin must emit signal to js").size(), 1u);
}

// Requests less than 100 ms apart give one emission, so the window never comes sooner
// than 100 ms after a request, by the real clock (only the lower bound: the machines
// running the tests are shared).
TEST_F(ChannelAdmin, TheWindowComesNoSoonerThan100MsAfterTheLastRequest) {
    hundredManagers(5);
    QSignalSpy views(admin(), &LumoChannelAdmin::viewChanged);
    // Each round waits for its emission before the next request, so every round measures one
    // postponement.
    for (uint round = 1; round <= 10; ++round) {
        SCOPED_TRACE(round);
        QElapsedTimer clock;
        clock.start();
        admin()->setRange(round, 1);
        ASSERT_TRUE(views.wait(1000));
        EXPECT_GE(clock.elapsed(), 100);
    }
}

TEST_F(ChannelAdmin, SpeakingChangesTheVoiceStateAndRereadsTheRights) {
    client.channel->managers = managers({{1, 100, L"a"}, {2, 100, L"b"}, {3, 100, L"c"}});
    // Uid 1 speaks at first, giving states 1, 0, 0.
    client.voice->speaking = {1};
    admin()->setRange(0, 3);
    join();
    auto voiceStates = [this] {
        std::vector<int> states;
        for (const QVariant& row : window())
            states.push_back(row.toMap().value("voiceState").toInt());
        return states;
    };
    EXPECT_EQ(voiceStates(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(client.voice->speakingReceivers(), 1u);

    // Voice is disabled for 2 and 3 after their rows were read, to see which rows get read again.
    user(2).setBool(L"bIsVoiceDisable", true);
    user(3).setBool(L"bIsVoiceDisable", true);
    // Uid 1 stops and 2 starts; 99 is no manager and gives no row.
    client.voice->deliverSpeaking({2, 99});
    EXPECT_EQ(voiceStates(), (std::vector<int>{0, 1, 0}));
    const QList<QVariant> rows = window();
    EXPECT_EQ(rows[1].toMap().value("enableVoice"), false) << "read again: it was looked at";
    EXPECT_EQ(rows[2].toMap().value("enableVoice"), true) << "not looked at";
    // The count 3 matches the old speaker 1 together with the new 2 and 99.
    EXPECT_TRUE(log.contains(", changed uids size:3"));
}

TEST_F(ChannelAdmin, TheWindowsRowsAreReadAgainAndOnlyChangesArePublished) {
    client.channel->managers = managers({{1, 100, L"a"}, {2, 100, L"b"}, {3, 100, L"c"}});
    // The window holds rows 0 and 1, uids 1 and 2; uid 3 lies outside it.
    admin()->setRange(0, 2);
    join();
    QSignalSpy views(admin(), &LumoChannelAdmin::viewChanged);
    ASSERT_TRUE(views.wait(1000));
    views.clear();

    // A reread with no changed values publishes nothing.
    admin()->on_adminlistInfoUpdate();
    EXPECT_FALSE(views.wait(250)) << "nothing changed";
    // The changes to uids 1 and 2 lie inside the window and are published; the change to 3 is not.
    services.channelWindow->nickColours[{1, 1}] = 0xFF112233u;
    services.channelWindow->nickColours[{1, 3}] = 0xFF445566u;
    user(2).setBool(L"bIsIgnoreText", true);
    ASSERT_TRUE(views.wait(1500)) << "the 500 ms refresh found the changes";
    const QList<QVariant> rows = views[0][3].value<QList<QVariant>>();
    EXPECT_EQ(rows[0].toMap().value("nickColor"), "#112233");
    EXPECT_EQ(rows[1].toMap().value("enableText"), false);
    // Widening the window shows uid 3's old colour, not 0xFF445566.
    admin()->setRange(0, 3);
    EXPECT_EQ(window()[2].toMap().value("nickColor"), "#000000")
        << "rows outside the window are not read again";
}

}  // namespace
