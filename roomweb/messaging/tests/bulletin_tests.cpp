// "ChannelBulletin": the closed sub-channels, wiring and loading, the edit right, the
// bulletin text and the client's frames and bus calls.
#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QMetaObject>
#include <QSignalSpy>
#include <QTimer>

#include "roomweb/messaging/tests/bulletinfixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

using Bulletin = BulletinTest;

// The setting group and tag under which the closed sub-channels are stored; the tests seed values
// there and check each write against both.
const QString kGroup = QStringLiteral("channel");
const QString kClosedTag = QStringLiteral("channel/bulletin/closedwebchannels");

// "1|0|2|0|...|n|0".
QString closedPairs(int first, int last) {
    // When first is greater than last the loop never runs and the result is an empty string. With
    // 1 and 60 it builds sixty pairs, more than the fifty that are kept.
    QStringList parts;
    for (int i = first; i <= last; ++i)
        parts << QString::number(i) << QStringLiteral("0");
    return parts.join(QLatin1Char('|'));
}

// The bulletin is reachable both by its object name and as a QObject* property of the same name on
// the channel.
TEST_F(Bulletin, IsNamedAndSetOnTheChannel) {
    EXPECT_EQ(bulletin()->objectName(), "ChannelBulletin");
    EXPECT_EQ(channel.property("ChannelBulletin").value<QObject*>(), bulletin());
}

TEST_F(Bulletin, MembersInTheirPageOrder) {
    // As moc writes them: quint32 is uint, qreal double.
    const QStringList expected{
        "downloadError(INT32)",
        "setBulletinAdvInfo(QVariantList)",
        "setBulletinLiveShowInfo(QVariantList)",
        "canEditBulletin(bool)",
        "bulletinContentChanged(QString)",
        "airCardInfoChanged(QString,QString,double,bool,int,uint,uint,QVariantMap,"
        "QVariantMap)",
        "albumUrlChanged(QStringList)",
        "avatarChanged(int,QString)",
        "volumeChanged(int)",
        "followStatusChanged(int,bool)",
        "channelInfoChanged()",
        "curSubSidChanged()",
        "onBulletinAppChanged()",
        "airCardBkgChanged(QString,QString,QString)",
        "offlinePointsChanged(int)",
        "currentUserIsOwVip(bool)",
        "currentUserBindingGroups(bool)",
        "onRefreshTimeout()",
        "on_httpGetAdvertisementInfoDone(bool)",
        "on_httpGetLiveShowInfoDone(bool)",
        "on_httpGetAirCardBkgInfoDone(bool)",
        "on_photoUpdated(UID_T,QStringList)",
        "on_logoChanged(QString)",
        "on_followInfoInited(UID_T,uint,bool)",
        "on_numberUpdated(UID_T,uint)",
        "on_followDataArrived(int,UID_T,uint)",
        "on_unfollowDataArrived(int,UID_T)",
        "on_followStateChanged(UID_T,bool)",
        "on_isBindingGroupsArrived(bool)",
        "initialize()",
        "requestLiveShowInfo()",
        "moreLiveShow()",
        "asyncJoin(uint,uint)",
        "showBulletinEditFrame()",
        "showAirCardAlbumFrame()",
        "requestFollow()",
        "isLiveRecommendHidden()",
        "showInviteFrame()",
        "showBulletinMgr()",
        "getBulletinIds()",
        "isClosedChannel(uint)",
        "saveClosedChannelConfig(uint,bool)",
        "showIconBindingFrame()",
        "getBulletinContent()",
        "bulletinEditable()",
        "setBulletinContent(QString)",
    };
    // The loop starts at methodOffset(), so only members declared on LumoChannelBulletin are
    // compared and QObject's inherited ones are skipped. Renaming, reordering or retyping any
    // signal, slot or invokable here fails this test.
    const QMetaObject& meta = LumoChannelBulletin::staticMetaObject;
    QStringList own;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        own << QString::fromLatin1(meta.method(i).methodSignature());
    EXPECT_EQ(own, expected);
}

// ---- Closed sub-channels ----

struct StoredCase {
    // The name labels the case in SCOPED_TRACE output.
    const char* name;
    // The raw setting text the new object reads when it is built.
    QString stored;
    // Ids that isClosedChannel must report as closed.
    QList<quint32> closed;
    // Ids that isClosedChannel must report as open.
    QList<quint32> open;
};

// Each stored part at an even index is read as an id and its partner is ignored. "3|0|17|0|9"
// closes 3 and 17, and the unpaired 9 stays open. "3|x|abc|0|17|0" closes 3, 0 (from "abc") and
// 17. Sixty pairs close only 1 to 50. An empty value or a single part closes nothing.
TEST_F(Bulletin, ReadsTheStoredClosedSubChannels) {
    const StoredCase cases[] = {
        {"OddLastPartIgnored", "3|0|17|0|9", {3, 17}, {9, 0}},
        {"NonNumbersReadAsZero", "3|x|abc|0|17|0", {3, 0, 17}, {}},
        {"OnlyTheFirstFiftyPairs", closedPairs(1, 60), {1, 50}, {51, 60}},
        {"Empty", "", {}, {0, 3}},
        {"OnlyOnePart", "12", {}, {12}},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the fake setting store between cases, so each object reads only that case's
        // stored value.
        gt::reset();
        gt::setSettingValue(kGroup, kClosedTag, c.stored);
        // A new object per case, because the stored list is taken up when the object is built.
        LumoChannelBulletin fresh(&channel, getComRoot());
        for (quint32 ssid : c.closed)
            EXPECT_TRUE(fresh.isClosedChannel(ssid)) << ssid;
        for (quint32 ssid : c.open)
            EXPECT_FALSE(fresh.isClosedChannel(ssid)) << ssid;
    }
}

TEST_F(Bulletin, StoresTheLastFiftyClosedSubChannelsAndForgetsTheOthersAlike) {
    // Closing sixty ids writes the setting sixty times. The last write keeps only the newest
    // fifty, 11 to 60. Ids 1 to 10 drop out of memory too, and a restarted object agrees.
    for (quint32 ssid = 1; ssid <= 60; ++ssid)
        bulletin()->saveClosedChannelConfig(ssid, false);
    const QList<gt::SettingWrite> writes = gt::settingWrites();
    ASSERT_EQ(writes.size(), 60);
    EXPECT_EQ(writes.last().settingTag, kGroup);
    EXPECT_EQ(writes.last().tag, kClosedTag);
    EXPECT_EQ(writes.last().value, closedPairs(11, 60));
    EXPECT_TRUE(writes.last().notify);
    EXPECT_FALSE(bulletin()->isClosedChannel(10)) << "gone from memory as from the setting";
    EXPECT_TRUE(bulletin()->isClosedChannel(11));
    LumoChannelBulletin restarted(&channel, getComRoot());
    EXPECT_FALSE(restarted.isClosedChannel(10));
    EXPECT_TRUE(restarted.isClosedChannel(11));
    EXPECT_TRUE(restarted.isClosedChannel(60));
}

TEST_F(Bulletin, ClosingTwiceKeepsOnePairAndShowingRemovesIt) {
    // Starting from "3|0", closing 17 twice still adds a single pair. Showing it (true) removes
    // that pair and leaves 3 closed.
    gt::setSettingValue(kGroup, kClosedTag, "3|0");
    bulletin()->saveClosedChannelConfig(17, false);
    bulletin()->saveClosedChannelConfig(17, false);
    EXPECT_EQ(gt::settingWrites().last().value, "3|0|17|0");
    bulletin()->saveClosedChannelConfig(17, true);
    EXPECT_EQ(gt::settingWrites().last().value, "3|0");
    EXPECT_FALSE(bulletin()->isClosedChannel(17));
    EXPECT_TRUE(bulletin()->isClosedChannel(3));
}

// ---- Bus calls ----

TEST_F(Bulletin, JoinsAndOpensTheShowsTabOverTheBus) {
    // Joining with sub-channel 0 passes the channel id twice: (100, 0) becomes {100, 100, 0},
    // while (100, 7) becomes {100, 7, 0}. Every call goes to ChannelService / IChannel.
    bulletin()->asyncJoin(100, 0);
    bulletin()->asyncJoin(100, 7);
    bulletin()->moreLiveShow();
    const QList<gt::BusCall> calls = gt::busCalls();
    ASSERT_EQ(calls.size(), 3);
    for (const gt::BusCall& call : calls) {
        EXPECT_EQ(call.service, "ChannelService");
        EXPECT_EQ(call.iface, "IChannel");
    }
    EXPECT_EQ(calls[0].method, "asyncJoin");
    EXPECT_EQ(calls[0].args, (QVariantList{100u, 100u, 0u}));
    EXPECT_EQ(calls[1].args, (QVariantList{100u, 7u, 0u}));
    EXPECT_EQ(calls[2].method, "asyncOpenGlimmerdomeTab");
    EXPECT_EQ(calls[2].args, QVariantList{"tabPid=1011"});
}

// ---- The bulletin text ----

TEST_F(Bulletin, PassesABulletinOfAThousandUnitsAndRefusesOneMore) {
    // A QString of 1000 copies of one character, one UTF-16 unit each. Exactly 1000 units reach
    // setBulletin for sub-channel 88002, and 1001 are refused with a log line and no call.
    const QString thousand(1000, QChar(0x516c));
    bulletin()->setBulletinContent(thousand);
    EXPECT_EQ(client.manager->calls.calls(), QStringList{"setBulletin(88002," + thousand + ")"});
    client.manager->calls.clear();
    bulletin()->setBulletinContent(thousand + "!");
    EXPECT_TRUE(client.manager->calls.calls().isEmpty());
    EXPECT_TRUE(log.contains("Bulletin content is too long, please edit again."));
    // Once the manager gives no channel information there is no sub-channel, so even a short text
    // is not sent.
    client.manager->answersChannelInfo = false;
    bulletin()->setBulletinContent("short");
    EXPECT_TRUE(client.manager->calls.calls().isEmpty()) << "no sub-channel to set it for";
}

TEST_F(Bulletin, TellsTheBulletinAtTheStartAndWhenTheWidgetChangesIt) {
    QSignalSpy content(bulletin(), &LumoChannelBulletin::bulletinContentChanged);
    // initialize tells the current text once. A change from the widget tells it again.
    EXPECT_TRUE(bulletin()->initialize());
    ASSERT_EQ(content.size(), 1);
    EXPECT_EQ(content[0][0].toString(), "Welcome, night owls");
    EXPECT_EQ(bulletin()->getBulletinContent(), "Welcome, night owls");
    services.widget->text = "Quiet hours from ten";
    services.widget->deliverChanged();
    ASSERT_EQ(content.size(), 2);
    EXPECT_EQ(content[1][0].toString(), "Quiet hours from ten");
    // The text is read from the sub-channel record on each call, so erasing that record makes it
    // empty.
    client.channel->subChannels.erase(kSubSid);
    EXPECT_EQ(bulletin()->getBulletinContent(), "");
}

TEST_F(Bulletin, TheLiveRecommendationIsHiddenByTheTopChannelsFlag) {
    // The flag is read from the top channel's record (kSid). It is false while that record is
    // missing or unset.
    EXPECT_FALSE(bulletin()->isLiveRecommendHidden());
    client.channel->addSubChannel(kSid).setBool(L"bHideRecommendedLayer", true);
    EXPECT_TRUE(bulletin()->isLiveRecommendHidden());
    client.channel->subChannels.erase(kSid);
    EXPECT_FALSE(bulletin()->isLiveRecommendHidden());
}

// ---- The edit right ----

TEST_F(Bulletin, ACheckerThatAnswersLaterIsAskedForThisObjectOnly) {
    // With a checker that answers later, initialize prepares check 16 and starts asyncCheck for
    // sub-channel 88002. canEditBulletin is told only once the result for its own pending check
    // arrives, by selecting the channel and asking "canEditBulletin".
    client.ruler->offersCheckResult = true;
    client.ruler->namedAnswers["canEditBulletin"] = true;
    QSignalSpy right(bulletin(), &LumoChannelBulletin::canEditBulletin);
    bulletin()->initialize();
    EXPECT_EQ(client.ruler->calls.calls(),
              (QStringList{"prepare({16})", "asyncCheck(88002,0,check:16)"}));
    ASSERT_EQ(client.ruler->pendingChecks.size(), 1u);
    (*client.ruler->checkResult())(client.ruler->pendingChecks[0] + 1);
    EXPECT_TRUE(right.isEmpty()) << "another requester's answer";
    client.ruler->calls.clear();
    client.ruler->deliverCheckResults();
    ASSERT_EQ(right.size(), 1);
    EXPECT_TRUE(right[0][0].toBool());
    EXPECT_EQ(client.ruler->calls.calls(),
              (QStringList{"select(88002,0,0)", "ask(canEditBulletin)"}));
}

TEST_F(Bulletin, TheClientsNoticesCheckTheRightAgain) {
    // Each client notice must re-check the right and tell canEditBulletin exactly once. The
    // channel information and sub-channel notices also raise the page signal named in the table.
    struct Notice {
        const char* name;
        std::function<void(ct::Client&)> raise;
        const char* signal;  // the page's notice that follows, if any
    };
    const Notice notices[] = {
        {"ChannelInformation",
         [](ct::Client& c) { c.channel->channelInfoChanged()(2, nullptr, nullptr); },
         SIGNAL(channelInfoChanged())},
        {"SubChannel", [](ct::Client& c) { c.channel->subSidChanged()(88003); },
         SIGNAL(curSubSidChanged())},
        {"Users", [](ct::Client& c) { c.users->usersInfoChanged()(nullptr); }, nullptr},
    };
    client.ruler->namedAnswers["canEditBulletin"] = true;
    bulletin()->initialize();
    for (const Notice& notice : notices) {
        SCOPED_TRACE(notice.name);
        QSignalSpy right(bulletin(), &LumoChannelBulletin::canEditBulletin);
        // The spy is made only when the notice has a page signal, so the Users case checks the
        // right alone.
        std::unique_ptr<QSignalSpy> page;
        if (notice.signal)
            page = std::make_unique<QSignalSpy>(bulletin(), notice.signal);
        notice.raise(client);
        ASSERT_EQ(right.size(), 1);
        EXPECT_TRUE(right[0][0].toBool());
        if (page) {
            EXPECT_EQ(page->size(), 1);
        }
    }
    // Without channel information the right is false. It is also false when the checker service is
    // replaced by an empty pointer.
    client.ruler->answersChannelInfo = false;
    EXPECT_FALSE(bulletin()->bulletinEditable()) << "no sub-channel to ask about";
    client::testing::setServiceInterface<ILumoChannelRulerChecker>(
        "com.lumo.channelservice", comptr<ct::ChannelRulerChecker>());
    EXPECT_FALSE(bulletin()->bulletinEditable());
}

// ---- Wiring ----

TEST_F(Bulletin, WithoutTheFollowFeatureInitializeFailsAndLoadsNothing) {
    // With an empty follow interface, initialize returns false before any feed, text or right
    // check. The channel information link and the queue receivers made before that point stay
    // connected.
    ct::setServiceInterface<ILumoChannelFollow>("com.lumo.channelservice",
                                                comptr<ct::ChannelFollow>());
    QSignalSpy content(bulletin(), &LumoChannelBulletin::bulletinContentChanged);
    QSignalSpy info(bulletin(), &LumoChannelBulletin::channelInfoChanged);
    EXPECT_FALSE(bulletin()->initialize());
    EXPECT_TRUE(gt::httpCalls().isEmpty()) << "no feed requested";
    EXPECT_TRUE(content.isEmpty());
    EXPECT_TRUE(client.ruler->calls.calls().isEmpty()) << "no right checked";
    client.channel->channelInfoChanged()(2, nullptr, nullptr);
    EXPECT_EQ(info.size(), 1) << "what was wired before stays";
    EXPECT_GT(maiXu->nativeReceivers(), 0u);
}

struct Missing {
    // Used as the instance name suffix for each parameterised test.
    const char* name;
    // Takes away one dependency from the fixture before initialize runs.
    void (*remove)(BulletinTest& test);
};

class BulletinWithout : public BulletinTest, public ::testing::WithParamInterface<Missing> {};

TEST_P(BulletinWithout, InitializeFailsAndRequestsNothing) {
    // For every dependency in the list, initialize must fail and no HTTP request may be made.
    GetParam().remove(*this);
    EXPECT_FALSE(bulletin()->initialize());
    EXPECT_TRUE(gt::httpCalls().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Parts, BulletinWithout,
    ::testing::Values(Missing{"ChannelInformation",
                              [](BulletinTest&) {
                                  ct::setServiceInterface<ILumoChannelInfomation>(
                                      "com.lumo.channelservice", comptr<ct::ChannelInfo>());
                              }},
                      Missing{"Queue",
                              [](BulletinTest&) {
                                  ct::setServiceInterface<ILumoChannelMaiXuList>(
                                      "com.lumo.channelservice", comptr<ct::ChannelMaiXuList>());
                              }},
                      Missing{"VoiceInformation",
                              [](BulletinTest& t) { t.maiXu->voice = nullptr; }},
                      Missing{"Vip",
                              [](BulletinTest&) {
                                  ct::setServiceInterface<ILumoVipMisc>("com.lumo.commonservice",
                                                                        comptr<ct::VipMisc>());
                              }}),
    [](const ::testing::TestParamInfo<Missing>& info) { return info.param.name; });

TEST_F(Bulletin, ASecondInitializeConnectsNothingTwice) {
    // A second initialize must leave each connection counted once: queue receivers, widget,
    // follow, card photos, the IM bus signal and the user-info query.
    EXPECT_TRUE(bulletin()->initialize());
    const size_t queueReceivers = maiXu->nativeReceivers();
    EXPECT_TRUE(bulletin()->initialize());
    EXPECT_EQ(maiXu->nativeReceivers(), queueReceivers);
    EXPECT_EQ(services.widget->receivers(), 1u);
    EXPECT_EQ(services.follow->connections(SIGNAL(followInfoInited(UID_T, quint32, bool))), 1);
    EXPECT_EQ(addons.card->data->connections(SIGNAL(multiPhotoUpdated(UID_T, const QStringList&))),
              1);
    EXPECT_EQ(gt::busConnections("ImService", "imInformationChanged"), 1);
    EXPECT_EQ(utility.userInfoQuery->receivers(), 1u);
    // The refresh timer asks once per tick.
    bulletin()->requestLiveShowInfo();
    // The refresh timer exists and runs only after the live-entry request has been answered.
    ASSERT_TRUE(answer("live_entry_request", "{}"));
    auto* timer = bulletin()->findChild<QTimer*>();
    ASSERT_TRUE(timer && timer->isActive());
    const int before = requestCount("live_entry_request");
    // Invoking the timeout signal directly simulates one tick without waiting out the interval.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(requestCount("live_entry_request"), before + 1);
}

// ---- The client's frames ----

TEST_F(Bulletin, OpensTheClientsFramesAndButtons) {
    // showInviteFrame opens the header menu and triggers the "inviteFollowers" action from it.
    // showBulletinMgr presses the panel's settingButton. The edit frame is opened by the widget.
    // The icon binding frame clicks the frame's "iconBinding" image. getBulletinIds returns the
    // panel's ids as uints, in order.
    audio.channelWindow->menuActions = QStringList{"inviteFollowers", "other"};
    services.addons->panel->ids = {5, 3, 9};
    QSignalSpy clicked(frame->findChild<GexImageWidget*>("iconBinding"), &GexImageWidget::clicked);
    bulletin()->showInviteFrame();
    bulletin()->showBulletinMgr();
    bulletin()->showBulletinEditFrame();
    bulletin()->showIconBindingFrame();
    EXPECT_EQ(audio.channelWindow->calls.calls(),
              (QStringList{"menu(HeaderContextMenu,)", "triggered(inviteFollowers)"}));
    EXPECT_EQ(services.addons->panel->calls.calls(), QStringList{"button(settingButton)"});
    EXPECT_EQ(services.widget->calls.calls(), QStringList{"showEditFrame"});
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(bulletin()->getBulletinIds(), (QVariantList{5u, 3u, 9u}));
}

TEST_F(Bulletin, WithoutThePanelOrTheWindowNothingOpens) {
    // Without the panel, or with an empty addon handler, there are no ids. Without the window
    // frame there is no click. Once the legacy UI is reset, the invite menu is not opened.
    services.addons->panel.reset();
    EXPECT_TRUE(bulletin()->getBulletinIds().isEmpty());
    bulletin()->showBulletinMgr();
    ct::setServiceInterface<IChannelAddonHandler>("com.lumo.channelservice",
                                                  comptr<ct::ChannelAddonHandler>());
    EXPECT_TRUE(bulletin()->getBulletinIds().isEmpty());
    QSignalSpy clicked(frame->findChild<GexImageWidget*>("iconBinding"), &GexImageWidget::clicked);
    audio.channelWindow->frame = nullptr;
    bulletin()->showIconBindingFrame();
    EXPECT_TRUE(clicked.isEmpty());
    legacyUI.reset();
    bulletin()->showInviteFrame();
    EXPECT_TRUE(audio.channelWindow->calls.calls().isEmpty()) << "no legacy UI beside it";
}

}  // namespace
