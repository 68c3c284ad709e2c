/*
 * Tests the page service objects that are built over a parent object and the shared COM root.
 * Reports forward metrics and data to separate client services, the configuration centre and
 * shared configuration read the client on each call, and the Tarrow object forwards calls and data
 * to the main frame's connection, looked up by name. Each object sets itself as a property of its
 * parent under its service name, which the tests check. Removing a client service during a test
 * changes the next result, and the last test runs under the app to follow channel joining.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "roomweb/pages/lumoconfigcenter.h"
#include "roomweb/pages/lumoreport.h"
#include "roomweb/pages/lumosharedconfig.h"
#include "roomweb/pages/lumotarrowconnection.h"
#include "roomweb/pages/tests/rootfixture.h"
#include "tests/support/appfixture.h"

namespace ct = client::testing;

namespace {

// ---- Reports ----

class Reports : public RootTest {
protected:
    // parent is declared first so that it is destroyed after the object that registers a property
    // on it.
    QObject parent;
    LumoReport report{&parent, ComRootHolder::get().get()};
};

struct ReportCase {
    const char* name;
    // call makes the report on the object; the expected texts follow.
    std::function<void(LumoReport&)> call;
    const char* metrics;  // the call recorded by the metrics report, or ""
    const char* data;     // the call recorded by the data report, or ""
};

// Narrow texts in the client's code page; page data as UTF-8 bytes with their count.
TEST_F(Reports, EachReportReachesItsServiceWithItsTexts) {
    // clang-format off
    const ReportCase cases[] = {
        {"metrics",        [](LumoReport& r) { r.metricsReport(200, "/a", 30, "ok"); },      "metrics(200,/a,30,ok)", ""},
        {"a click",        [](LumoReport& r) { r.clickReport("t1"); },                       "", "click(t1)"},
        {"a report",       [](LumoReport& r) { r.report("t", "中文", true); },               "", "report(t,中文,6,true)"},
        {"real time",      [](LumoReport& r) { r.httpRealTimeReport(1, "x", "act", 9); },    "", "realTime(1,x,1,act,9)"},
        {"real time, ex",  [](LumoReport& r) { r.httpRealTimeReportEx(3, "xé", "act", 9); }, "", "realTimeEx(3,xé,3,act,9)"},
        {"encrypted",      [](LumoReport& r) { r.reportEncrypt("t", "ab", false); },         "", "reportEncrypt(t,ab,2,false)"},
    };
    // clang-format on
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both services are cleared so that each case shows only its own call; an empty expected
        // text means no call.
        services.metrics->calls.clear();
        services.dataReport->calls.clear();
        c.call(report);
        EXPECT_EQ(services.metrics->calls.calls(),
                  *c.metrics ? QStringList{c.metrics} : QStringList{});
        EXPECT_EQ(services.dataReport->calls.calls(),
                  *c.data ? QStringList{c.data} : QStringList{});
    }
    EXPECT_EQ(parent.property("Report").value<QObject*>(), &report);
}

TEST_F(Reports, WithoutTheMainFrameServiceOnlyMetricsGoOut) {
    // Without the main frame service every data report is dropped, while metrics still go out
    // through their own service.
    ct::removeService("com.lumo.mainframeservice");
    report.metricsReport(1, "u", 2, "c");
    report.clickReport("t");
    report.report("t", "d", true);
    report.httpRealTimeReport(1, "x", "a", 2);
    report.httpRealTimeReportEx(1, "x", "a", 2);
    report.reportEncrypt("t", "d", true);
    EXPECT_EQ(services.metrics->calls.calls(), QStringList{"metrics(1,u,2,c)"});
    EXPECT_TRUE(services.dataReport->calls.calls().isEmpty());
}

// ---- Configuration centre ----

class Configuration : public RootTest {
protected:
    Configuration() {
        // The centre must be installed before the object is made, and its values are set ahead of
        // any read.
        ct::setServiceInterface<ILumoConfigCenter>("com.lumo.commonservice", center);
        center->values = {{"k", "v"}};
        center->sourceJsData = "var a = \"中\";";
        config = std::make_unique<LumoConfigCenter>(&parent, ComRootHolder::get().get());
    }
    comptr<ct::ConfigCenter> center = ct::make<ct::ConfigCenter>();
    QObject parent;
    std::unique_ptr<LumoConfigCenter> config;
};

TEST_F(Configuration, ValuesByKeyAndTheScriptData) {
    EXPECT_EQ(parent.property("ConfigCenter").value<QObject*>(), config.get());
    // Readiness follows the centre's flag at each call.
    EXPECT_FALSE(config->isReady());
    center->ready = true;
    EXPECT_TRUE(config->isReady());
    EXPECT_EQ(config->getVaule("k"), "v");
    // A missing key reads as empty text.
    EXPECT_EQ(config->getVaule("nokey"), "");
    EXPECT_EQ(config->getSourceJsData(), "var a = \"中\";");

    // Without the common service every read falls back to false or empty text.
    ct::removeService("com.lumo.commonservice");
    EXPECT_FALSE(config->isReady());
    EXPECT_EQ(config->getVaule("k"), "");
    EXPECT_EQ(config->getSourceJsData(), "");
}

TEST_F(Configuration, ReadinessComesAsOneMapOfTexts) {
    QSignalSpy ready(config.get(), &LumoConfigCenter::configReadyNotify);
    // One ready notice carries the whole map, keeping keys whose values are empty.
    center->makeReady({{"a", "1"}, {"b", ""}});
    ASSERT_EQ(ready.count(), 1);
    const auto map = ready[0][0].value<QMap<QString, QString>>();
    EXPECT_EQ(map, (QMap<QString, QString>{{"a", "1"}, {"b", ""}}));
}

// ---- Shared configuration ----

class Sharing : public RootTest {
protected:
    QObject parent;
    LumoSharedConfig shared{&parent, ComRootHolder::get().get()};
};

// Every field is set, so only shareWay differs between the entries.
SharedContent entry(QList<int> shareWay) {
    SharedContent c;
    c.img = "i.png";
    c.title = "Title";
    c.text = "Text";
    c.bizName = "biz";
    c.jumpUrl = "https://j.example/";
    c.recognitionUrl = "https://r.example/";
    c.shareWay = std::move(shareWay);
    c.type = 2;
    return c;
}

TEST_F(Sharing, EntriesBecomeMapsWithEveryKeyEvenAnEmptyShareWay) {
    EXPECT_EQ(parent.property("SharedConfig").value<QObject*>(), &shared);
    EXPECT_FALSE(shared.isReady());
    services.sharedConfig->contents = {{"empty", entry({})}, {"two", entry({3, 1})}};
    services.sharedConfig->ready = true;
    EXPECT_TRUE(shared.isReady());
    const QMap<QString, QVariant> data = shared.getData();
    ASSERT_EQ(data.keys(), (QStringList{"empty", "two"}));
    const QVariantMap empty = data["empty"].toMap();
    // All eight keys appear even when shareWay is empty, and QMap keeps them sorted.
    EXPECT_EQ(empty.keys(), (QStringList{"bizName", "img", "jumpUrl", "recognitionUrl", "shareWay",
                                         "text", "title", "type"}));
    // An empty shareWay becomes an empty list, not a missing key.
    EXPECT_EQ(empty["shareWay"], QVariant(QVariantList{}));
    EXPECT_EQ(empty["type"].toInt(), 2);
    EXPECT_EQ(empty["jumpUrl"].toString(), "https://j.example/");
    EXPECT_EQ(data["two"].toMap()["shareWay"], QVariant(QVariantList{3, 1}));

    // Without the common service the data is empty and readiness is false.
    ct::removeService("com.lumo.commonservice");
    EXPECT_TRUE(shared.getData().isEmpty());
    EXPECT_FALSE(shared.isReady());
}

TEST_F(Sharing, ReadinessComesAsConvertedEntries) {
    QSignalSpy ready(&shared, &LumoSharedConfig::configReadyNotify);
    services.sharedConfig->makeReady({{"wx", entry({1})}});
    ASSERT_EQ(ready.count(), 1);
    const auto map = ready[0][0].value<QMap<QString, QVariant>>();
    // The signal's entries must match toVariantMap of the same entry.
    EXPECT_EQ(map.value("wx").toMap(), LumoSharedConfig::toVariantMap(entry({1})));
}

TEST_F(Sharing, OnlyExactlyLowerCaseLumoLinksAreTheClients) {
    for (const char* url : {"LUMO://x", "lumo://x", "https://a.example/"})
        shared.openLink(url);
    EXPECT_EQ(services.linkHandler->calls.calls(),
              (QStringList{"open(LUMO://x,false)", "open(lumo://x,true)",
                           "open(https://a.example/,false)"}));
}

// ---- Tarrow connection ----

// The main frame's connection is there from the start unless a test says otherwise.
class Tarrow : public RootTest {
protected:
    Tarrow() { answerConnection(&connection); }
    void answerConnection(QObject* object) {
        // Answering with no object gives an empty reply, so the Tarrow object finds no connection.
        client.debus->setAnswer("MainframeService", "ILogin", "getTarrowConn",
                                object ? QVariant::fromValue(object) : QVariant());
    }
    std::unique_ptr<LumoTarrowConnection> make() {
        return std::make_unique<LumoTarrowConnection>(&parent, ComRootHolder::get().get());
    }
    QStringList subscribed(const QObject* receiver) const {
        QStringList out;
        for (const auto& s : client.debus->subscriptions)
            if (s.receiver == receiver)
                out << QString::fromStdString(s.event + " -> " + s.slot);
        return out;
    }

    ct::TarrowConnection connection;
    QObject parent;
};

TEST_F(Tarrow, CallsGoToTheConnectionByName) {
    auto tarrow = make();
    EXPECT_EQ(parent.property("Tarrow").value<QObject*>(), tarrow.get());
    tarrow->send(7, "ab");
    tarrow->watchUri(3);
    tarrow->revokeUri(3);
    // Calls reach the connection in the order they were made.
    EXPECT_EQ(connection.calls.calls(), (QStringList{"send(7,ab)", "watchUri(3)", "revokeUri(3)"}));

    answerConnection(nullptr);
    tarrow->send(7, "ab");
    // The connection is asked for on each call, so with no answer the send is dropped and the
    // count stays at 3.
    EXPECT_EQ(connection.calls.calls().size(), 3) << "nothing without a connection";
}

struct TemplateCase {
    const char* name;
    quint32 oldId;
    quint32 newId;
    QStringList calls;
};

TEST_F(Tarrow, AChangedTemplateRevokesEveryWatch) {
    auto tarrow = make();
    // clang-format off
    const TemplateCase cases[] = {
        {"the same template", 5, 5, {}},
        {"another template",  5, 6, {"revokeAllUri"}},
    };
    // clang-format on
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.name);
        connection.calls.clear();
        // Only a changed template id revokes every watch; the same id makes no call.
        ct::fireTemplateChanged(*client.debus, 1, 2, c.oldId, c.newId);
        EXPECT_EQ(connection.calls.calls(), c.calls);
    }
}

TEST_F(Tarrow, DataIsForwardedOncePerConnectionAlsoForOneFoundLater) {
    answerConnection(nullptr);
    auto tarrow = make();
    QSignalSpy data(tarrow.get(), &LumoTarrowConnection::dataArrived);
    // No connection has been found yet, so this data is not forwarded.
    emit connection.dataArrived(3, "early");
    EXPECT_EQ(data.count(), 0);

    answerConnection(&connection);
    // watchUri looks up the connection; two watches on it still forward each datum once.
    tarrow->watchUri(3);
    tarrow->watchUri(4);
    emit connection.dataArrived(3, "x");
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data[0][0].toUInt(), 3u);
    EXPECT_EQ(data[0][1].toByteArray(), "x");

    ct::TarrowConnection replaced;
    answerConnection(&replaced);
    // A new answer is picked up on the next watch, and data from the replaced connection is
    // forwarded too.
    tarrow->watchUri(3);
    emit replaced.dataArrived(5, "y");
    EXPECT_EQ(data.count(), 2) << "a replaced connection is forwarded as well";
}

using TarrowInChannel = AppTest;

// Before the channel is joined the template event is subscribed at once and again on
// joining; the client's helper decides what a second subscription means.
TEST_F(TarrowInChannel, SubscribesTheJoinOnlyBeforeTheChannelIsJoined) {
    // AppTest does not install the page services, so this test installs them itself.
    ct::PageServices services = ct::installPageServices();
    QObject parent;
    LumoTarrowConnection before(&parent, ComRootHolder::get().get());
    auto subscribed = [&](const QObject* receiver) {
        QStringList out;
        for (const auto& s : client.debus->subscriptions)
            if (s.receiver == receiver)
                out << QString::fromStdString(s.event);
        return out;
    };
    EXPECT_EQ(subscribed(&before), (QStringList{"channelBeenJoined", "channelTemplateChanged"}));

    ASSERT_TRUE(app()->init(false));
    // Joining adds a second template subscription for the object made before it.
    ct::fireChannelJoined(*client.debus, kSid, 520);
    ASSERT_TRUE(app()->isChannelJoined());
    EXPECT_EQ(subscribed(&before), (QStringList{"channelBeenJoined", "channelTemplateChanged",
                                                "channelTemplateChanged"}));
    // An object made after joining subscribes only to template changes.
    LumoTarrowConnection after(&parent, ComRootHolder::get().get());
    EXPECT_EQ(subscribed(&after), QStringList{"channelTemplateChanged"});
}

}  // namespace
