// "ChannelBulletin" in a channel with everything the panel uses: the microphone queue
// (with the voice information), the user-information and VIP services, the on-air card,
// the channel audio and a channel window whose frame has the client's children, the
// follow feature, the bulletin widget and the add-on panel; the own sub-channel's bag
// holds a bulletin text. The object is made on first use, beside the channel's
// "LegacyUI"; `initialized()` also calls its initialize().
#pragma once

#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <memory>

#include "client/testing.h"
#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "roomweb/messaging/lumochannelbulletin.h"
#include "roomweb/messaging/lumochannellegacyui.h"
#include "tests/support/clientfixture.h"

class BulletinTest : public ClientTest {
protected:
    BulletinTest() {
        maiXu = client::testing::installMaiXuList(client);
        utility = client::testing::installUtilityServices(client);
        addons = client::testing::installAddonServices();
        audio = client::testing::installAudioServices();
        services = client::testing::installBulletinServices();
        gexfw::testing::addChannelWidgets(frame.get());
        audio.channelWindow->frame = frame.get();
        client.channel->addSubChannel(kSubSid).setString(L"strBulletin", L"Welcome, night owls");
        client.channel->addSubChannel(kSid).setByte(L"btType", 1);
    }
    ~BulletinTest() override {
        audio.channelWindow->frame = nullptr;
        bulletinObject.reset();
        legacyUI.reset();
    }

public:
    LumoChannelBulletin* bulletin() {
        if (!bulletinObject) {
            legacyUI = std::make_unique<LumoChannelLegacyUI>(&channel, getComRoot());
            bulletinObject = std::make_unique<LumoChannelBulletin>(&channel, getComRoot());
        }
        return bulletinObject.get();
    }
    LumoChannelBulletin* initialized() {
        bulletin()->initialize();
        return bulletin();
    }
    static int lastRequest(const QString& tag) { return gexfw::testing::lastHttpCall(tag); }
    static int requestCount(const QString& tag) {
        int count = 0;
        for (const gexfw::testing::HttpCall& call : gexfw::testing::httpCalls())
            count += call.tag == tag;
        return count;
    }
    // Answers the last request tagged `tag` with `body`; false without one.
    static bool answer(const QString& tag, const QByteArray& body, bool success = true) {
        gexfw::testing::HttpAnswer reply;
        reply.success = success;
        reply.body = body;
        const int index = lastRequest(tag);
        return index >= 0 && gexfw::testing::answerHttp(index, reply);
    }

    QObject channel;
    std::unique_ptr<GexFrameWindow> frame = std::make_unique<GexFrameWindow>();
    comptr<client::testing::ChannelMaiXuList> maiXu;
    client::testing::UtilityServices utility;
    client::testing::AddonServices addons;
    client::testing::AudioServices audio;
    client::testing::BulletinServices services;
    std::unique_ptr<LumoChannelLegacyUI> legacyUI;
    std::unique_ptr<LumoChannelBulletin> bulletinObject;
};

// Records the emissions of the card's signals in order, as "name(arguments)".
class CardSignals : public QObject {
public:
    explicit CardSignals(LumoChannelBulletin* bulletin) {
        connect(bulletin, &LumoChannelBulletin::volumeChanged, this,
                [this](int level) { seen << QStringLiteral("volume(%1)").arg(level); });
        connect(bulletin, &LumoChannelBulletin::airCardInfoChanged, this,
                [this](QString nick, QString sign, qreal uid, bool me, int gender, quint32 top,
                       quint32 level, QVariantMap levelInfo, QVariantMap extent) {
                    seen << QStringLiteral("card(%1,%2,%3,%4,%5,%6,%7,%8 level keys,%9 extents)")
                                .arg(nick, sign)
                                .arg(qulonglong(uid))
                                .arg(me)
                                .arg(gender)
                                .arg(top)
                                .arg(level)
                                .arg(levelInfo.size())
                                .arg(extent.size());
                });
        connect(bulletin, &LumoChannelBulletin::albumUrlChanged, this, [this](QStringList urls) {
            seen << QStringLiteral("album(%1)").arg(urls.join(QLatin1Char(',')));
        });
        connect(bulletin, &LumoChannelBulletin::currentUserIsOwVip, this,
                [this](bool flag) { seen << QStringLiteral("vip(%1)").arg(flag); });
        connect(bulletin, &LumoChannelBulletin::currentUserBindingGroups, this,
                [this](bool flag) { seen << QStringLiteral("groups(%1)").arg(flag); });
        connect(bulletin, &LumoChannelBulletin::avatarChanged, this,
                [this](int index, QString url) {
                    seen << QStringLiteral("avatar(%1,%2)").arg(index).arg(url);
                });
        connect(bulletin, &LumoChannelBulletin::followStatusChanged, this,
                [this](int num, bool follow) {
                    seen << QStringLiteral("follow(%1,%2)").arg(num).arg(follow);
                });
    }
    QStringList seen;
};
