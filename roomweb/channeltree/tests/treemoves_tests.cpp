// The moves that pages start through the new tree view's private part: one user, a
// dropped user (the own user joins instead), a whole sub-channel after the box, and the
// native tree's grab results passed on.
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>

#include "gexfw/framewindow.h"
#include "gexfw/hptreewidget.h"
#include "gexfw/testing.h"
#include "roomweb/channeltree/tests/treefeedfixture.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/lumochannellegacyui.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

// The channel window with the native tree "userListTree" in a viewed scene, and the
// channel's native UI bridge "LegacyUI" beside the view.
class TreeMoves : public TreeFeedTest {
protected:
    TreeMoves() {
        // kHall is named "A&B" to check that the dispatch box escapes the ampersand.
        channelRow(kHall, kSid, L"A&B");
        channelRow(kAnnex, kSid, L"C");
        window->frame = &frame;
        window->menuActions = QStringList{QStringLiteral("joinSubChannel")};
        // The fake window is registered as the channel window service, which offers the single
        // menu action "joinSubChannel".
        ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", window);
        // The native tree gets the name "userListTree", sits under the frame and is added to the
        // viewed scene. The box parent checks below expect graphicsView.
        tree->setObjectName(QStringLiteral("userListTree"));
        tree->setParent(&frame);
        scene.addItem(tree);
        new LumoChannelLegacyUI(&channelObject, com_service::getComRoot().get());
        // start() comes last, after the window, tree and bridge exist.
        start();
    }

    // Each move the fake user list receives is recorded as a call string, such as
    // "moveUser(uid,from,to)".
    QStringList moves() const { return client.users->moves.calls(); }

    comptr<ct::ChannelWindow> window = ct::make<ct::ChannelWindow>();
    GexFrameWindow frame;
    QGraphicsScene scene;
    QGraphicsView graphicsView{&scene};
    GexHPTreeWidget* tree = new GexHPTreeWidget;
};

TEST_F(TreeMoves, MovingOneUserAnswersTheClientsResult) {
    client.users->moveUserAnswer = 3;
    // The call string shows kOtherUid as 50002, kSubSid as 88002 and kHall as 88003. The client's
    // answer of 3 is returned unchanged.
    EXPECT_EQ(d->moveUser(kOtherUid, kSubSid, kHall), 3);
    EXPECT_EQ(moves(), QStringList{"moveUser(50002,88002,88003)"});
    client.channel->userList = nullptr;
    // Without a user list nothing can be moved, and -1 comes back.
    EXPECT_EQ(d->moveUser(kOtherUid, kSubSid, kHall), -1) << "without the user list";
}

TEST_F(TreeMoves, ADroppedUserIsMovedAndItsNewSubChannelLocated) {
    d->dropTreeItem(kOtherUid, kSubSid, kHall);
    EXPECT_EQ(moves(), QStringList{"moveUser(50002,88002,88003)"});
    // After the move, the target sub-channel's row becomes current.
    EXPECT_EQ(d->model().currentRow(), d->model().rowOfItem(d->model().folderItem(kHall)));

    // When the source and target are the same, no second move is recorded.
    d->dropTreeItem(kOtherUid, kSubSid, kSubSid);
    EXPECT_EQ(moves().size(), 1) << "a drop onto its own sub-channel does nothing";
}

TEST_F(TreeMoves, TheOwnUserDroppedJoinsThroughTheNativeMenu) {
    // The own user is not moved. Instead, the folder context menu opens for the target sid and
    // "joinSubChannel" is triggered.
    d->dropTreeItem(kMyUid, kSubSid, kHall);
    EXPECT_EQ(window->calls.calls(),
              (QStringList{"menu(TreeFolderContextMenu,sid=88003)", "triggered(joinSubChannel)"}));
    EXPECT_TRUE(moves().isEmpty());
    EXPECT_EQ(d->model().currentRow(), -1) << "nothing else happens";
}

TEST_F(TreeMoves, AnAnonymousUserOfAHugeChannelIsNotMoved) {
    // A new current-channel bag is marked huge. The view is deleted and started again so that the
    // new view sees this mark.
    client.channel->current = ct::make<PropBag>();
    client.channel->current->setSide(L"bHugeChannel", 1);
    delete d.data();
    start();
    user(kOtherUid)->setBool(L"bAnnoyUid", true);
    // The anonymous user of a huge channel is refused. Exactly one log line records this, with tag
    // "Anony" and the dropping method's name.
    d->dropTreeItem(kOtherUid, kSubSid, kHall);
    EXPECT_TRUE(moves().isEmpty());
    const auto refused = log.find("大频道匿名用户不支持拖拽调度。uid=50002");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].tag, "Anony");
    EXPECT_EQ(refused[0].function, "LumoChannelTreeNewViewPrivate::dropTreeItem");
    EXPECT_EQ(d->model().currentRow(), d->model().rowOfItem(d->model().folderItem(kHall)))
        << "the sub-channel is located all the same";

    // A user without the anonymous mark is still moved in the same huge channel.
    d->dropTreeItem(kThirdUid, kSubSid, kHall);
    EXPECT_EQ(moves(), QStringList{"moveUser(50003,88002,88003)"});
}

TEST_F(TreeMoves, AnAnonymousUserOfANormalChannelIsMoved) {
    user(kOtherUid)->setBool(L"bAnnoyUid", true);
    d->dropTreeItem(kOtherUid, kSubSid, kHall);
    EXPECT_EQ(moves(), QStringList{"moveUser(50002,88002,88003)"});
}

// Every answer of the box, and what may happen while it waits.
struct DispatchCase {
    const char* name;
    GexMessageBox::StandardButton answer;
    // The meanwhile step runs inside the box's answer callback, while the question is still open.
    enum { Nothing, LeaveChannel, DestroyView } meanwhile;
    bool moved;
};

class TreeDispatch : public TreeMoves, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(TreeDispatch, UsersAreDispatchedOnlyOnYes) {
    const DispatchCase& c = GetParam();
    gt::setQuestionAnswer([&](const gt::ShownBox&) {
        // Leaving the channel (sid 0) or deleting the view before the answer must block the
        // dispatch, even on Yes.
        if (c.meanwhile == DispatchCase::LeaveChannel)
            client.channel->sid = 0;
        else if (c.meanwhile == DispatchCase::DestroyView)
            delete view.data();
        return c.answer;
    });
    d->dispatchChannel(kHall, kAnnex);
    const QList<gt::ShownBox> boxes = gt::shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, "question");
    EXPECT_EQ(boxes[0].title, "Message reminder");
    // The sub-channel names come from the fixture's rows, and "&" shows as "&amp;" in the text.
    EXPECT_EQ(boxes[0].text,
              "Are you sure you want to dispatch users from channel [A&amp;B] to channel [C] ?");
    EXPECT_EQ(boxes[0].buttons, int(GexMessageBox::Yes | GexMessageBox::No));
    EXPECT_EQ(boxes[0].defaultButton, int(GexMessageBox::NoButton));
    // The box's parent is the view that shows the native tree's scene.
    EXPECT_EQ(boxes[0].parent, &graphicsView);
    EXPECT_EQ(moves(), c.moved ? QStringList{"moveAllUsers(88003,88004)"} : QStringList{});
    // Only Yes with nothing in between moves everyone and locates kAnnex.
    if (c.moved) {
        EXPECT_EQ(d->model().currentRow(), d->model().rowOfItem(d->model().folderItem(kAnnex)))
            << "the target is located";
    }
}

// The case names double as test names.
INSTANTIATE_TEST_SUITE_P(
    Answers, TreeDispatch,
    ::testing::Values(DispatchCase{"Yes", GexMessageBox::Yes, DispatchCase::Nothing, true},
                      DispatchCase{"No", GexMessageBox::No, DispatchCase::Nothing, false},
                      DispatchCase{"Closed", GexMessageBox::NoButton, DispatchCase::Nothing, false},
                      DispatchCase{"YesAfterTheChannelWasLeft", GexMessageBox::Yes,
                                   DispatchCase::LeaveChannel, false},
                      DispatchCase{"YesAfterTheViewWentAway", GexMessageBox::Yes,
                                   DispatchCase::DestroyView, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeMoves, DispatchingASubChannelOntoItselfAsksNothing) {
    // When the source and target are the same, no box appears and so nothing is moved.
    d->dispatchChannel(kHall, kHall);
    EXPECT_TRUE(gt::shownBoxes().isEmpty());
}

TEST_F(TreeMoves, WithoutTheNativeTreeTheBoxHasNoParent) {
    // Without the native tree, the box has no parent, and a Yes still moves everyone.
    delete tree;
    gt::setQuestionAnswer([](const gt::ShownBox&) { return GexMessageBox::Yes; });
    d->dispatchChannel(kHall, kAnnex);
    ASSERT_EQ(gt::shownBoxes().size(), 1);
    EXPECT_EQ(gt::shownBoxes()[0].parent, nullptr);
    EXPECT_EQ(moves(), QStringList{"moveAllUsers(88003,88004)"});
}

TEST_F(TreeMoves, TheNativeTreesGrabResultsArePassedOn) {
    QSignalSpy results(d.data(), &LumoChannelTreeNewViewPrivate::sendGrapeRes);
    // 0x100000005 is 4294967301, the value the log line prints as toUid.
    emit tree->sigSendGrapeRes(2, 0x100000005ull, 7);
    // The private part relays the signal once, with the same three values.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toUInt(), 2u);
    EXPECT_EQ(results[0][1].value<UID_T>(), 0x100000005ull);
    EXPECT_EQ(results[0][2].toUInt(), 7u);
    // The log line is tagged "Anony" and also carries uid 50001 and the grab source 7.
    const auto line = log.find("LumoChannelTreeNewViewPrivate onSigSendGrapeRes。res=2");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].tag, "Anony");
    EXPECT_EQ(line[0].textUtf8(),
              "LumoChannelTreeNewViewPrivate onSigSendGrapeRes。res=2 ,uid = 50001 ,toUid = "
              "4294967301 ,grapeSource = 7");
}

}  // namespace
