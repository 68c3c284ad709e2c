// "LegacyUI" itself: the context maps of its menus, the menus it keeps, and the channel
// connections made at the join, which a later join does not double.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QSignalSpy>

#include "gexfw/hptreewidget.h"
#include "gexfw/testing.h"
#include "roomweb/messaging/tests/legacyuifixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

using LegacyUi = LegacyUiTest;

// The user menus' maps: the sub-channel and role come from the user list where the page
// gives none; only another user's menu offers the report.
TEST_F(LegacyUi, UserMenusCarryTheUserListsSubChannelAndRole) {
    // The list's roles for the other two users. Rows that pass role 0 expect these back: 25 for
    // 50002 and 88 for 50003. Rows with a non-zero role, such as 150 or 200, expect that role
    // instead.
    client.users->setRole(kOtherUid, kSubSid, 25);
    client.users->setRole(kThirdUid, kSubSid, 88);
    // clang-format off
    const struct {
        // The row's name goes into SCOPED_TRACE, so a failing row is named in the output.
        const char* name;
        // Chooses getUserContextMenuWithReportUser over getUserContextMenu. The map gains
        // hasReportUser=true only when this is true and the uid is not mine.
        bool withReport;
        // Held as a qreal and passed unchanged to the getter; getUid() is compared with the same
        // value.
        qreal uid;
        uint role;
        // The one call the channel window should record for the row. The map's keys are in
        // alphabetical order, and every row has the list's sid 88002, even the unknown uid 77.
        QString expected;
    } rows[] = {
        {"role from the list",      false, 50002, 0,   "menu(UserContextMenu,sid=88002,uid=50002,userName=n,userRole=25)"},
        {"the page's role",         false, 50003, 150, "menu(UserContextMenu,sid=88002,uid=50003,userName=n,userRole=150)"},
        {"unknown user: my sub-channel, role 0 from the list", false, 77, 0,
                                           "menu(UserContextMenu,sid=88002,uid=77,userName=n,userRole=0)"},
        {"report for another user", true,  50003, 0,   "menu(UserContextMenu,hasReportUser=true,sid=88002,uid=50003,userName=n,userRole=88)"},
        {"no report for myself",    true,  50001, 200, "menu(UserContextMenu,sid=88002,uid=50001,userName=n,userRole=200)"},
    };
    // clang-format on
    LumoChannelLegacyUI& ui = make();
    // Every row's menu is asserted non-null, so the spy should count one sigCreateMenu per row.
    QSignalSpy created(&ui, &LumoChannelLegacyUI::sigCreateMenu);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared per row so the comparison below sees only this row's menu call.
        window->calls.clear();
        QSharedPointer<LumoChannelLegacyMenu> menu =
            row.withReport ? ui.getUserContextMenuWithReportUser(row.uid, "n", row.role)
                           : ui.getUserContextMenu(row.uid, "n", row.role);
        // ASSERT rather than EXPECT, because the lines below dereference the menu.
        ASSERT_TRUE(menu);
        EXPECT_EQ(window->calls.calls(), QStringList{row.expected});
        EXPECT_EQ(menu->getMenuName(), "UserContextMenu");
        EXPECT_EQ(menu->getUid(), row.uid);
    }
    // Five rows give five emissions; a getter that built a menu without emitting would show here.
    EXPECT_EQ(created.count(), 5);
    // The "Menu" log names the getter that was called. So the row for myself logs the report
    // variant, although its menu offers no report.
    EXPECT_EQ(logged("Menu"), (QStringList{"getUserContextMenu", "getUserContextMenu",
                                           "getUserContextMenu", "getUserContextMenuWithReportUser",
                                           "getUserContextMenuWithReportUser"}));
}

TEST_F(LegacyUi, WithoutTheUserListTheUserMenusAreNull) {
    // With the list gone, both getters return null before they reach the window or emit, yet each
    // still writes its log line.
    client.channel->userList = nullptr;
    LumoChannelLegacyUI& ui = make();
    QSignalSpy created(&ui, &LumoChannelLegacyUI::sigCreateMenu);
    EXPECT_FALSE(ui.getUserContextMenu(kOtherUid, "n", 0));
    EXPECT_FALSE(ui.getUserContextMenuWithReportUser(kOtherUid, "n", 0));
    EXPECT_TRUE(window->calls.calls().isEmpty());
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(logged("Menu"),
              (QStringList{"getUserContextMenu", "getUserContextMenuWithReportUser"}));
}

// The other menus: their names, maps and log lines; the manager menu asks the user list
// with the flag 1, and takes the page's sid only without the list.
TEST_F(LegacyUi, OtherMenusCarryTheirMaps) {
    LumoChannelLegacyUI& ui = make();
    // clang-format off
    const struct {
        const char* name;
        // Wraps one getter call with its own arguments, so rows can cover getters with different
        // signatures.
        std::function<QSharedPointer<LumoChannelLegacyMenu>(LumoChannelLegacyUI&)> open;
        QString expected;
        // The expected "Menu" log lines; the manager and header menus write none.
        QStringList log;
    } rows[] = {
        {"manager", [](LumoChannelLegacyUI& u) { return u.getManagerContextMenu(50002, 5); },
         "menu(ManagerContextMenu,sid=88002,uid=50002)", {}},
        {"manager of an unknown user", [](LumoChannelLegacyUI& u) { return u.getManagerContextMenu(77, 5); },
         "menu(ManagerContextMenu,sid=0,uid=77)", {}},
        {"queue", [](LumoChannelLegacyUI& u) { return u.getMaixuContextMenu(50003, 2); },
         "menu(MaixuContextMenu,itemIndex=2,uid=50003)", {"getMaixuContextMenu"}},
        {"folder", [](LumoChannelLegacyUI& u) { return u.getSubChannelContextMenu(9); },
         "menu(TreeFolderContextMenu,sid=9)", {"getSubChannelContextMenu"}},
        {"header", [](LumoChannelLegacyUI& u) { return u.getHeaderContextMenu(); },
         "menu(HeaderContextMenu,)", {}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        window->calls.clear();
        // Cleared per row so each row's log comparison starts empty.
        kzbase::testing::clearLog();
        ASSERT_TRUE(row.open(ui));
        EXPECT_EQ(window->calls.calls(), QStringList{row.expected});
        EXPECT_EQ(logged("Menu"), row.log);
    }
    // Only the two manager rows query the list, each with flag 1. The queue, folder and header
    // menus make no such query.
    EXPECT_EQ(client.users->subSidFlags.calls(), (std::vector<int>{1, 1}));

    // With the list gone, the manager menu takes the page's sid 5. With the list present, the
    // unknown user 77 above got sid 0, not 5.
    client.channel->userList = nullptr;
    window->calls.clear();
    ui.getManagerContextMenu(50002, 5);
    EXPECT_EQ(window->calls.calls(), QStringList{"menu(ManagerContextMenu,sid=5,uid=50002)"});
}

TEST_F(LegacyUi, WithoutTheChannelWindowNoMenuIsMade) {
    // The fixture registered the window under this service. With it removed, the getters return
    // null and emit nothing.
    ct::removeService("com.lumo.channelservice");
    LumoChannelLegacyUI& ui = make();
    QSignalSpy created(&ui, &LumoChannelLegacyUI::sigCreateMenu);
    EXPECT_FALSE(ui.getHeaderContextMenu());
    EXPECT_FALSE(ui.getSubChannelContextMenu(9));
    EXPECT_EQ(created.count(), 0);
}

// The object keeps the newest wrapper; an older one lives while someone holds it.
TEST_F(LegacyUi, KeepsOnlyTheNewestMenu) {
    LumoChannelLegacyUI& ui = make();
    // A spy would hold the menus: only their addresses are kept.
    std::vector<const LumoChannelLegacyMenu*> created;
    // The lambda copies only the raw address, so the vector does not lengthen any menu's life.
    QObject::connect(&ui, &LumoChannelLegacyUI::sigCreateMenu,
                     [&](QSharedPointer<LumoChannelLegacyMenu> m) { created.push_back(m.data()); });
    QSharedPointer<LumoChannelLegacyMenu> first = ui.getHeaderContextMenu();
    // The returned shared pointer is a temporary that dies at the end of the statement. The
    // QPointer stays set only while the object itself holds this menu.
    QPointer<LumoChannelLegacyMenu> second = ui.getSubChannelContextMenu(9).data();
    ASSERT_TRUE(second);
    // Both getters emitted, in call order.
    EXPECT_EQ(created, (std::vector<const LumoChannelLegacyMenu*>{first.data(), second.data()}));
    QPointer<LumoChannelLegacyMenu> held = first.data();
    // Making the second menu released the object's hold on the first, so this reset drops the
    // first menu's last holder and deletes it.
    first.reset();
    EXPECT_TRUE(held.isNull()) << "the first went with its last holder";
    EXPECT_FALSE(second.isNull()) << "the object keeps the newest";
    // A third menu replaces the second as the one the object keeps; nothing else holds the second,
    // so it is deleted.
    ui.getHeaderContextMenu();
    EXPECT_TRUE(second.isNull());
}

// The menus' commands come back as the object's signals.
TEST_F(LegacyUi, MenuCommandsReachThePage) {
    LumoChannelLegacyUI& ui = make();
    QSignalSpy inform(&ui, &LumoChannelLegacyUI::informUser);
    QSignalSpy folders(&ui, &LumoChannelLegacyUI::expandCollapseAllFolders);

    // The report action of the menu with the report emits informUser with the uid as a double and
    // the given name.
    ui.getUserContextMenuWithReportUser(kOtherUid, "Evening Owl", 0)->triggerAction("reportUser");
    // The plain menu's report action does not reach informUser; the count of 2 below depends on
    // that.
    ui.getUserContextMenu(kThirdUid, "Night Jar", 0)->triggerAction("reportUser");
    // Emits informUser directly with its own arguments, giving the second entry.
    ui.triggerInformUser(12.0, "page");
    ASSERT_EQ(inform.count(), 2) << "the plain user menu's report reaches only its own signal";
    EXPECT_EQ(inform.at(0), (QVariantList{50002.0, "Evening Owl"}));
    EXPECT_EQ(inform.at(1), (QVariantList{12.0, "page"}));

    // Each call makes a fresh folder menu; expandAll emits true and collapseAll emits false.
    ui.getSubChannelContextMenu(9)->triggerAction("expandAll");
    ui.getSubChannelContextMenu(9)->triggerAction("collapseAll");
    EXPECT_EQ(folders.count(), 2);
    EXPECT_EQ(folders.at(0).at(0).toBool(), true);
    EXPECT_EQ(folders.at(1).at(0).toBool(), false);
    // The tree is found in the fixture's frame by object name. The same two actions should reach
    // it as native calls, in order.
    auto* tree = frame.findChild<GexHPTreeWidget*>(QStringLiteral("userListTree"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(gexfw::testing::nativeTreeCalls(tree),
              (QStringList{"expandAllFolders", "collapseAllFolders"}));
    // The last action was a collapse, so the shared state reads false. The fixture's destructor
    // sets it back to true for later tests.
    EXPECT_FALSE(LumoChannelTreeState::instance()->allFolderExpandState());
}

// Nothing is connected before the join; two joins connect each notice once, and the
// client's notices come back as the object's signals.
TEST_F(LegacyUi, ConnectsAtTheJoinOnceAndPassesTheClientsNoticesOn) {
    // With the app not joined, make() connects nothing; connections come only with the join notice
    // below.
    app.joined = false;
    LumoChannelLegacyUI& ui = make();
    ct::SearchWidget* search = qobject_cast<ct::SearchWidget*>(window->searchWidget());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->connections(), 0);
    EXPECT_EQ(gexfw::testing::busConnections("ChannelService", "showChannelWindow"), 0);
    EXPECT_TRUE(made.empty());

    // The notice fires twice, and every count below stays at 1, so a second join adds no
    // connection.
    client.debus->fire("ChannelService", "channelBeenJoined", {});
    client.debus->fire("ChannelService", "channelBeenJoined", {});
    EXPECT_EQ(
        native.smile->connections(SIGNAL(smileSelected(ILumoSmileFaceManager::LumoSmileData))), 1);
    EXPECT_EQ(native.smile->connections(SIGNAL(fontChanged(QFont))), 1);
    EXPECT_EQ(native.smile->connections(SIGNAL(fontColorChanged(QColor))), 1);
    EXPECT_EQ(search->connections(), 1);
    EXPECT_EQ(native.downloader->connections(), 1);
    EXPECT_EQ(gexfw::testing::busConnections("ChannelService", "showChannelWindow"), 1);
    EXPECT_EQ(made.size(), 1u) << "one diversion link";

    QSignalSpy smiles(&ui, &LumoChannelLegacyUI::smileSelected);
    QSignalSpy fonts(&ui, &LumoChannelLegacyUI::fontChanged);
    QSignalSpy colours(&ui, &LumoChannelLegacyUI::fontColorChanged);
    QSignalSpy users(&ui, &LumoChannelLegacyUI::searchWidgetSelectedUserSignal);
    QSignalSpy guild(&ui, &LumoChannelLegacyUI::jumpToGuildUrlArrived);
    // The emoticon's six fields arrive in the signal as one map with the keys below.
    native.smile->pick({3, "[smile]", "s.png", "smile", "https://d/s.png", "p.png"});
    native.smile->changeFont(QFont("Serif", 12));
    // The colour reaches the signal as a name: 255, 0 and 16 become ff, 00 and 10, giving
    // "#ff0010".
    native.smile->changeFontColor(QColor(255, 0, 16));
    search->pick(50003);
    // The bus signal carries four values; only the last two reach jumpToGuildUrlArrived.
    gexfw::testing::fireBusSignal("ChannelService", "showChannelWindow",
                                  {1, 88001u, "guild", "https://guild.example/1"});

    ASSERT_EQ(smiles.count(), 1);
    EXPECT_EQ(smiles.at(0).at(0).toMap(), (QVariantMap{{"type", 3},
                                                       {"smileKey", "[smile]"},
                                                       {"smileFile", "s.png"},
                                                       {"description", "smile"},
                                                       {"downloadUrl", "https://d/s.png"},
                                                       {"previewFile", "p.png"}}));
    ASSERT_EQ(fonts.count(), 1);
    EXPECT_EQ(fonts.at(0).at(0).value<QFont>().family(), "Serif");
    EXPECT_EQ(colours.at(0), QVariantList{"#ff0010"});
    EXPECT_EQ(users.at(0), QVariantList{50003.0});
    EXPECT_EQ(guild.count(), 1) << "one signal per bus signal after two joins";
    EXPECT_EQ(guild.at(0), (QVariantList{"guild", "https://guild.example/1"}));
    // Three activations are recorded: true first, from the picked emoticon, then false twice.
    EXPECT_EQ(app.activations, (QList<bool>{true, false, false}))
        << "a picked emoticon clicks into the page, a font change does not";

    // Destroying the object drops its bus and search connections.
    legacy.reset();
    EXPECT_EQ(gexfw::testing::busConnections("ChannelService", "showChannelWindow"), 0);
    EXPECT_EQ(search->connections(), 0);
}

}  // namespace
