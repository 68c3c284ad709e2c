// "ChannelInformation" and "channelSetting" under a plain object that stands for the
// channel, itself under one that stands for the root, over the usual stand-in client with
// the entry's, the page services' and the information's services; the app is made and its
// channel entry joined, so that the information object starts at once. A page-service
// stand-in named "Utility" on the root records the addresses given to its openUrl.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <QStringList>
#include <memory>

#include "client/testing.h"
#include "gexfw/testing.h"
#include "roomweb/channel/lumochannelinformation.h"
#include "roomweb/channel/lumochannelsetting.h"
#include "tests/support/appfixture.h"

class UtilityStandIn : public QObject {
    Q_OBJECT
public:
    explicit UtilityStandIn(QObject* root) : QObject(root) {
        root->setProperty("Utility", QVariant::fromValue<QObject*>(this));
    }
    Q_INVOKABLE void openUrl(QString url, bool needTicket) {
        opened << url + (needTicket ? ",ticket" : "");
    }
    QStringList opened;
};

// Takes the system's opening of http and https addresses while it lives.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() {
        QDesktopServices::setUrlHandler("http", this, "open");
        QDesktopServices::setUrlHandler("https", this, "open");
    }
    ~UrlRecorder() override {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
    QStringList opened;

public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

class InformationTest : public AppTest {
protected:
    InformationTest() { app()->_handleInitialJoin(kSid); }
    ~InformationTest() override { root.reset(); }

    // The objects, made on their first call.
    LumoChannelInformation* information() {
        if (!m_information)
            m_information = new LumoChannelInformation(channel, ::getComRoot());
        return m_information;
    }
    LumoChannelSetting* setting() {
        if (!m_setting)
            m_setting = new LumoChannelSetting(channel);
        return m_setting;
    }
    // Answers the index-th HTTP request with the body.
    static bool answer(int index, const QByteArray& body, bool ok = true) {
        gexfw::testing::HttpAnswer a;
        a.success = ok;
        a.body = body;
        return gexfw::testing::answerHttp(index, a);
    }
    // The index of the last HTTP request with that tag, -1 for none.
    static int lastRequest(const QString& tag) { return gexfw::testing::lastHttpCall(tag); }

    client::testing::EntryServices entry = client::testing::installEntryServices();
    client::testing::PageServices page = client::testing::installPageServices();
    client::testing::InformationServices services = client::testing::installInformationServices();
    std::unique_ptr<QObject> root = std::make_unique<QObject>();
    QObject* channel = new QObject(root.get());
    UtilityStandIn* utility = new UtilityStandIn(root.get());

private:
    LumoChannelInformation* m_information = nullptr;  // the channel's child
    LumoChannelSetting* m_setting = nullptr;          // the channel's child
};
