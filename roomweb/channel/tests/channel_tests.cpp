// The channel object: its children in order, the join, the client's channel signals,
// the translation catalogue and the 64-bit echo.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QVariantMap>
#include <limits>
#include <vector>

#include "roomweb/channel/lumochannelipccopydata.h"
#include "roomweb/channel/lumoonaircard.h"
#include "roomweb/channel/tests/channelfixture.h"
#include "roomweb/channeltree/views/lumochannelviews.h"
#include "roomweb/messaging/lumochannellegacyui.h"

namespace ct = client::testing;

namespace {

// The object names of the channel's own QObject children, in order.
QStringList childNames(const QObject* channel) {
    QStringList names;
    for (const QObject* c : channel->children())
        names << c->objectName();
    return names;
}

// The names of the properties added with setProperty while the program runs, in the order they
// were first added.
QStringList dynamicNames(const QObject* object) {
    QStringList names;
    for (const QByteArray& name : object->dynamicPropertyNames())
        names << QString::fromLatin1(name);
    return names;
}

// Receivers of "channelBeenJoined" by object name, in subscription order.
QStringList joinSubscribers(const ct::DebusHelper& debus) {
    QStringList names;
    // Entries with a null receiver are skipped; each match appears as the receiver's name and
    // slot, as in "MaixuList.on_channelJoined".
    for (const auto& s : debus.subscriptions) {
        if (s.event == "channelBeenJoined" && s.receiver)
            names << s.receiver->objectName() + QLatin1Char('.') + QString::fromStdString(s.slot);
    }
    return names;
}

// Only the sid and asid vary between tests; the name "Hall" and the other arguments are the same
// for every join fired here.
void fireJoined(ct::DebusHelper& debus, uint32_t sid, uint32_t asid) {
    debus.fire("ChannelService", "channelBeenJoined",
               {sid, QString("Hall"), asid, 3u, 1u, QString(), false, 0});
}

// Records whether the parent's property "Channel" was set before MaixuList was made.
class RootStandIn : public QObject {
public:
    // On each dynamic property change of this root, checks whether the channel it names already
    // carries OnAirCard and MaixuList; the last change seen sets both flags.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::DynamicPropertyChange) {
            QObject* channel = property("Channel").value<QObject*>();
            channelSetWithOnAirCard = channel && channel->property("OnAirCard").isValid();
            channelSetWithMaixuList = channel && channel->property("MaixuList").isValid();
        }
        return QObject::event(e);
    }
    bool channelSetWithOnAirCard = false;
    // Starts true so that the EXPECT_FALSE on it fails unless a property change actually happened
    // while MaixuList was still missing.
    bool channelSetWithMaixuList = true;
};

using ChannelObject = ChannelTest;

TEST_F(ChannelObject, MakesItsChildrenInOrderUnderTheirNames) {
    auto* root = new RootStandIn;
    parent.reset(root);
    LumoChannel* channel = this->channel();
    EXPECT_EQ(channel->objectName(), "Channel");
    EXPECT_EQ(root->property("Channel").value<QObject*>(), channel);
    // The channel names itself after the first nineteen and before MaixuList.
    EXPECT_TRUE(root->channelSetWithOnAirCard);
    EXPECT_FALSE(root->channelSetWithMaixuList);

    // Theme, Flower, the MP4 starter and OnAirCard have no QObject parent; Views no name.
    EXPECT_EQ(
        childNames(channel),
        QStringList({"ChannelMessage", "ChannelAdmin", "ChannelMicrophone", "ChannelBulletin",
                     "ChannelAudio", "ChannelInformation", "LegacyUI", "", "ChannelUser",
                     "ChannelRuler", "ChannelAvatarLogo", "ChannelIpcCopydata", "ChannelUserSearch",
                     "ChannelTreeNewView", "channelSetting", "MaixuList"}));
    // All eighteen dynamic properties, in the order they were set, including the objects that have
    // no QObject parent.
    const QStringList dynamic = {"ChannelAdmin",
                                 "ChannelMicrophone",
                                 "ChannelMicrophoneList",
                                 "ChannelBulletin",
                                 "ChannelAudio",
                                 "ChannelInformation",
                                 "ChannelUser",
                                 "ChannelRuler",
                                 "ChannelTheme",
                                 "ChannelFlower",
                                 "ChannelAvatarLogo",
                                 "ChannelIpcCopydata",
                                 "ChannelUserSearch",
                                 "MP4PlayerMiscsrvStarter",
                                 "ChannelTreeNewView",
                                 "channelSetting",
                                 "OnAirCard",
                                 "MaixuList"};
    EXPECT_EQ(dynamicNames(channel), dynamic);
    for (const QString& name : dynamic) {
        SCOPED_TRACE(name.toStdString());
        // Each property must lead to an object whose own name matches the property name.
        QObject* object = child(name.toLatin1().constData());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->objectName(), name);
    }

    // The declared properties, as pages read them.
    QObject* legacyUI = child("LegacyUI");
    ASSERT_NE(legacyUI, nullptr);
    EXPECT_EQ(legacyUI->objectName(), "LegacyUI");
    // Views has no object name, so it is reached through its declared property, which holds a
    // QPointer.
    EXPECT_EQ(channel->property("Views").value<QPointer<LumoChannelViews>>(), channel->views());
    EXPECT_NE(channel->views(), nullptr);
    EXPECT_EQ(child("ChannelMessage")->objectName(), "ChannelMessage");
    EXPECT_EQ(channel->channelMessage(), child("ChannelMessage"));
    EXPECT_EQ(channel->ipcCopydata(), child("ChannelIpcCopydata"));
}

TEST_F(ChannelObject, DeletingItDeletesEveryChildThatPagesStillPointTo) {
    std::vector<QPointer<QObject>> held;
    for (const QByteArray& name : channel()->dynamicPropertyNames())
        held.emplace_back(child(name.constData()));
    held.emplace_back(channel()->legacyUI().data());
    held.emplace_back(channel()->views().data());
    held.emplace_back(channel()->channelMessage());
    // 18 dynamic properties plus LegacyUI, Views and ChannelMessage make 21; any other count means
    // a child was added or lost.
    ASSERT_EQ(held.size(), 21u);
    QPointer<LumoChannelLegacyUI> legacyUI = channel()->legacyUI();
    // Deleting the parent deletes the channel, and every held pointer must become null, including
    // those of the objects without a QObject parent.
    parent.reset();
    for (const QPointer<QObject>& p : held)
        EXPECT_TRUE(p.isNull());
    EXPECT_TRUE(legacyUI.isNull());
}

TEST_F(ChannelObject, BeforeTheJoinEachJoinEventInitialisesOnceAndTellsPages) {
    ct::ChannelInfo& info = *client.channel;
    QSignalSpy joined(channel(), &LumoChannel::channelJoined);
    // The five children that wait for the join, MaixuList made last, then the channel.
    EXPECT_EQ(joinSubscribers(*client.debus),
              QStringList({"ChannelMessage.on_channelJoined", "ChannelAdmin.on_channelJoined",
                           "ChannelInformation.on_channelJoined", "LegacyUI.on_channelJoined",
                           "MaixuList.on_channelJoined", "Channel.on_channelJoined"}));
    // Before any join, nothing is connected to the channel information's signals.
    EXPECT_EQ(info.subSidChanged().connectionCount(), 0u);
    EXPECT_EQ(info.styleChanged().connectionCount(), 0u);

    // The second round checks that a repeated join still reaches pages but connects nothing new:
    // the counts stay at 2, 1, 2 and 1.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        fireJoined(*client.debus, kSid, 520);
        ASSERT_EQ(joined.count(), round);
        EXPECT_EQ(joined.last(), (QList<QVariant>{kSid, 520u}));
        // The channel's own, and the channel information's.
        EXPECT_EQ(info.subSidChanged().connectionCount(), 2u);
        EXPECT_EQ(info.styleChanged().connectionCount(), 1u);
        EXPECT_EQ(info.channelInfoChanged().connectionCount(), 2u);
        EXPECT_EQ(info.inChannelAlready().connectionCount(), 1u);
    }
    // Counts ChannelInformation's subscriptions to channelTemplateChanged after both joins: 2
    // means it started once, while 4 would mean it started again on the second join.
    int templateEvents = 0;
    for (const ct::DebusHelper::Subscription& s : client.debus->subscriptions)
        templateEvents += s.receiver && s.receiver->objectName() == "ChannelInformation" &&
                          s.event == "channelTemplateChanged";
    EXPECT_EQ(templateEvents, 2) << "the information object starts once: one per slot";
}

TEST_F(ChannelObject, MadeAfterTheJoinItInitialisesAtOnceAndStillHearsJoins) {
    // The app is joined before channel() runs, so the channel is made after the join.
    joinApp();
    ct::ChannelInfo& info = *client.channel;
    QSignalSpy joined(channel(), &LumoChannel::channelJoined);
    // Connected when the channel is made, before any join event; the join fired below must not add
    // a second connection.
    EXPECT_EQ(info.styleChanged().connectionCount(), 1u);
    // Made after the join, the children do not wait for it; only the channel itself still listens.
    EXPECT_EQ(joinSubscribers(*client.debus), QStringList({"Channel.on_channelJoined"}));
    fireJoined(*client.debus, kSid, 520);
    EXPECT_EQ(joined.count(), 1);
    EXPECT_EQ(info.styleChanged().connectionCount(), 1u);
    // The channel's own, and the channel information's.
    EXPECT_EQ(info.subSidChanged().connectionCount(), 2u);
}

TEST_F(ChannelObject, WithoutTheChannelInformationAJoinStillTellsPages) {
    // An empty comptr removes the channel information interface from the channel service.
    ct::setServiceInterface<ILumoChannelInfomation>("com.lumo.channelservice",
                                                    comptr<ct::ChannelInfo>());
    QSignalSpy joined(channel(), &LumoChannel::channelJoined);
    fireJoined(*client.debus, kSid, 520);
    EXPECT_EQ(joined.count(), 1);
    // Marked initialised anyway: the information coming back later is not connected.
    ct::setServiceInterface<ILumoChannelInfomation>("com.lumo.channelservice", client.channel);
    fireJoined(*client.debus, kSid, 520);
    EXPECT_EQ(joined.count(), 2);
    // No connection appears on the second join, because the first join already marked the channel
    // as initialised.
    EXPECT_EQ(client.channel->styleChanged().connectionCount(), 0u);
}

TEST_F(ChannelObject, StyleChangesCarryTheStyleNames) {
    joinApp();
    QSignalSpy styles(channel(), &LumoChannel::channelStyleChanged);
    struct Case {
        int style;
        const char* name;  // null: pages hear nothing
    };
    // clang-format off
    const Case cases[] = {
        {0,  "Free"},
        {1,  "Admin"},
        {2,  "Maixu"},
        {3,  nullptr},
        {-1, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        styles.clear();
        client.channel->styleChanged()(kSid, kSubSid, c.style);
        if (c.name) {
            ASSERT_EQ(styles.count(), 1);
            EXPECT_EQ(styles.first().first().toString(), c.name);
        } else {
            EXPECT_EQ(styles.count(), 0);
        }
    }
}

TEST_F(ChannelObject, SubChannelAndAlreadyInChannelSignals) {
    joinApp();
    QSignalSpy subSid(channel(), &LumoChannel::subSidChanged);
    QSignalSpy already(channel(), &LumoChannel::inChannelAlready);
    client.channel->subSidChanged()(88003);
    client.channel->inChannelAlready()(88001, 88004);
    ASSERT_EQ(subSid.count(), 1);
    EXPECT_EQ(subSid.first(), QList<QVariant>{88003u});
    ASSERT_EQ(already.count(), 1);
    EXPECT_EQ(already.first(), (QList<QVariant>{88001u, 88004u}));
}

TEST_F(ChannelObject, OnlyKindTwoListingTheTopChannelRenamesIt) {
    joinApp();
    // The channel's current name is what the rename signal must carry; the record list only
    // decides whether it is sent.
    client.channel->name = QString::fromUtf8("大厅");
    QSignalSpy names(channel(), &LumoChannel::channelNameChanged);
    struct Case {
        const char* name;
        int kind;
        std::vector<uint32_t> sids;
        int emitted;
    };
    // clang-format off
    const Case cases[] = {
        {"TopChannelListed",     2, {3, kSid},    1},
        {"ListedTwiceNamedOnce", 2, {kSid, kSid}, 1},
        {"OtherKind",            1, {kSid},       0},
        {"TopChannelNotListed",  2, {3, 5},       0},
        {"EmptyList",            2, {},           0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        names.clear();
        auto list = ct::make<ct::PropBagList>();
        for (uint32_t sid : c.sids) {
            auto record = ct::make<ct::PropBag>();
            record->setUInt32(L"dwSid", sid);
            list->records.push_back(record);
        }
        // The third argument is passed as null in every case.
        client.channel->channelInfoChanged()(c.kind, list.get(), nullptr);
        ASSERT_EQ(names.count(), c.emitted);
        if (c.emitted) {
            EXPECT_EQ(names.first().first().toString(), QString::fromUtf8("大厅"));
        }
    }
    // With kind 2 and a null list, nothing is emitted.
    client.channel->channelInfoChanged()(2, nullptr, nullptr);
    EXPECT_EQ(names.count(), 0);
}

// The signals end with the channel: a late client signal reaches nothing.
TEST_F(ChannelObject, ItsConnectionsEndWithIt) {
    joinApp();
    channel();
    parent.reset();
    EXPECT_EQ(client.channel->styleChanged().connectionCount(), 0u);
    client.channel->styleChanged()(kSid, kSubSid, 1);
}

TEST_F(ChannelObject, EchoesMapsWith64BitNumbersUnchanged) {
    QSignalSpy echoed(channel(), &LumoChannel::channel64BitTestCallback);
    // clang-format off
    const QVariantMap maps[] = {
        {{"uid", QVariant::fromValue<qulonglong>(9007199254740993ull)}, {"name", "x"}},
        {{"max", QVariant::fromValue<qulonglong>(std::numeric_limits<qulonglong>::max())}},
        {},
    };
    // clang-format on
    for (const QVariantMap& map : maps) {
        echoed.clear();
        channel()->channel64BitTestCaller(map);
        ASSERT_EQ(echoed.count(), 1);
        const QVariantMap back = echoed.first().first().toMap();
        EXPECT_EQ(back, map);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            EXPECT_EQ(back.value(it.key()).userType(), it.value().userType());
    }
}

TEST_F(ChannelObject, OperationsWithoutEffect) {
    // joinChannel returns true for any arguments, yet the client's manager and the bus record no
    // calls.
    EXPECT_TRUE(channel()->joinChannel(0, 0, false));
    EXPECT_TRUE(channel()->joinChannel(kSid, kSubSid, true));
    channel()->leaveChannel();
    channel()->changeChannelName(kSid, "x");
    EXPECT_TRUE(client.manager->calls.calls().isEmpty());
    EXPECT_TRUE(gexfw::testing::busCalls().isEmpty());
    // Reports false until the app is joined, even after the join and leave calls above.
    EXPECT_FALSE(channel()->IsChannelJoined());
    joinApp();
    EXPECT_TRUE(channel()->IsChannelJoined());
}

// The catalogue beside the test holds the one text "Lumo_User".
class ChannelTranslation : public ChannelTest {
protected:
    // The text is looked up under the context "QObject", which is the context the catalogue beside
    // the test uses.
    static QString lumoUser() { return QCoreApplication::translate("QObject", "Lumo_User"); }
};

TEST_F(ChannelTranslation, TheCatalogueGoesWithTheChannel) {
    // Points the component's folder at the test data, where the catalogue lies, so making the
    // channel loads it and deleting the parent unloads it.
    client.component->path = QStringLiteral(ROOMWEB_CHANNEL_TEST_DATA "/").toStdWString();
    ASSERT_EQ(lumoUser(), "Lumo_User");
    channel();
    EXPECT_EQ(lumoUser(), QString::fromUtf8("Lumo用户"));
    parent.reset();
    EXPECT_EQ(lumoUser(), "Lumo_User");
}

TEST_F(ChannelTranslation, WithoutTheComponentInformationNoCatalogue) {
    // With no component information interface, the channel and its children are still made, but no
    // catalogue is loaded and the text stays untranslated.
    ct::setRootInterface(kz_interface_id<IKZComponentMiscInfo>::text(), nullptr);
    ASSERT_NE(channel(), nullptr);
    EXPECT_EQ(child("ChannelRuler")->objectName(), "ChannelRuler");
    EXPECT_EQ(lumoUser(), "Lumo_User");
}

}  // namespace
