/*
 * Tests LumoTransService as the root's factory makes it: which call each member makes on the
 * common connection, which connection id it opens and closes, which client signals reach the page,
 * how trace ids are built and which way trace-id sends go. Trace ids and the trace-support answer
 * live in LumoTransService::traceState(), which is shared by the whole process. The fixture
 * therefore clears that state around every test and fixes the service id at 7. make() empties both
 * call records after creation, so a test sees only the calls it makes itself: calls() lists the
 * connection's calls and lateCalls() the bus helper's.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstdlib>
#include <functional>

#include "roomweb/pages/tests/rootfixture.h"

namespace ct = client::testing;

namespace {

// A service of the root's factory on the common connection, whose service id is 7; the
// process-wide trace state starts afresh.
class Transport : public RootTest {
protected:
    // Each service shares the trace state: the counter runs on across services and a "yes" on
    // trace support is kept. Clearing it here keeps one test's counter, random part and answer out
    // of the next. Service id 7 becomes the middle part of every trace id and the first argument
    // of every late-bound send.
    Transport() {
        LumoTransService::traceState() = {};
        services.commonConnection->serviceId = 7;
    }
    // Cleared again on the way out, so tests of other fixtures start from the same empty state.
    ~Transport() override { LumoTransService::traceState() = {}; }

    // Sets what the bus helper's fake answers for isTraceIdVer. Call it before the service is
    // made, because the service asks when it is created.
    void setTraceSupport(bool supported) {
        client.debus->setAnswer("ChannelService", "IChannel", "isTraceIdVer", supported);
    }
    // Creation can itself make calls, such as the isTraceIdVer question on the bus. Clearing both
    // records afterwards keeps those calls out of every expected list.
    QSharedPointer<LumoTransService> make() {
        auto service = root->createTransService();
        services.commonConnection->calls.clear();
        client.debus->calls.clear();
        return service;
    }
    QStringList calls() const { return services.commonConnection->calls.calls(); }
    // The bus helper's late-bound calls, as "method[arg,arg]".
    QStringList lateCalls() const {
        // Each argument goes through QVariant::toString, so the call sendWithTraceId(7, "ab", 3,
        // "t-1") reads "sendWithTraceId[7,ab,3,t-1]".
        QStringList out;
        for (const auto& call : client.debus->calls) {
            QStringList args;
            for (const QVariant& arg : call.args)
                args << arg.toString();
            out << QString::fromStdString(call.method) + "[" + args.join(",") + "]";
        }
        return out;
    }
};

// One member call on a fresh service and the exact list of connection calls it must cause. The
// name labels failures.
struct CallCase {
    const char* name;
    std::function<void(LumoTransService&)> call;
    QStringList calls;
};

// Base64 input is decoded only up to the first '=' or the first character outside the alphabet:
// "YWI=YWI=" sends "ab" and "YW\nI=" sends "a". Service types arrive sorted and without
// duplicates, so {3,1,3} gives {1,3} and {5.0,4} gives {4,5}. The low part is read as an unsigned
// 64-bit number up to 18446744073709551615, and text that is no number gives 0. Sends carry
// connection 0 because none has been opened.
TEST_F(Transport, EachMemberReachesItsOperationOfTheConnection) {
    // clang-format off
    const CallCase cases[] = {
        {"getConnection",        [](LumoTransService& s) { s.getConnection(); },            {"open(1)"}},
        {"isServiceReady",       [](LumoTransService& s) { s.isServiceReady(); },           {"isReady"}},
        {"setId",                [](LumoTransService& s) { s.setId(9); },                   {"setId(9)"}},
        {"id",                   [](LumoTransService& s) { s.id(); },                       {"id"}},
        {"setDefaultSendOption", [](LumoTransService& s) { s.setDefaultSendOption(3); },    {"setDefaultSendOption(3)"}},
        {"sendConnectionData",   [](LumoTransService& s) { s.sendConnectionData("ab"); },   {"send(0,ab)"}},
        {"from Base64",          [](LumoTransService& s) { s.sendConnectionDataBase64("YWI="); }, {"send(0,ab)"}},
        {"Base64 ends at a '='", [](LumoTransService& s) { s.sendConnectionDataBase64("YWI=YWI="); }, {"send(0,ab)"}},
        {"Base64 ends at a character outside the alphabet",
                                 [](LumoTransService& s) { s.sendConnectionDataBase64("YW\nI="); }, {"send(0,a)"}},
        {"with an option",       [](LumoTransService& s) { s.sendConnectionDataWithOption("ab", 3); }, {"sendWithOption(0,ab,3)"}},
        {"with an option, Base64", [](LumoTransService& s) { s.sendConnectionDataWithOptionBase64("YWI=", 3); }, {"sendWithOption(0,ab,3)"}},
        {"send2",                [](LumoTransService& s) { s.send2(1, 2, "ab"); },          {"send2(1,2,ab)"}},
        {"send2, Base64",        [](LumoTransService& s) { s.send2Base64(1, 2, "YWI="); },  {"send2(1,2,ab)"}},
        {"service types as a set", [](LumoTransService& s) { s.subServiceType(9, "123", {3, 1, 3}); }, {"subscribe(9,123,{1,3})"}},
        {"a 64-bit low part",    [](LumoTransService& s) { s.subServiceType(0, "18446744073709551615", {2}); }, {"subscribe(0,18446744073709551615,{2})"}},
        {"a low part that is no number", [](LumoTransService& s) { s.subServiceType(9, "abc", {}); }, {"subscribe(9,0,{})"}},
        {"unsubscribe",          [](LumoTransService& s) { s.unsubServiceType(9, "123", {5.0, 4}); }, {"unsubscribe(9,123,{4,5})"}},
    };
    // clang-format on
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for every case keeps the calls of one case out of the next one's list.
        auto service = make();
        c.call(*service);
        EXPECT_EQ(calls(), c.calls);
    }
}

TEST_F(Transport, OnlyTheOpenConnectionIsClosedAndTheLastIsClosedOnDestruction) {
    // The fake's next open returns 5, so getConnection answers 5.
    services.commonConnection->nextConnection = 5;
    auto service = make();
    EXPECT_EQ(service->getConnection(), 5u);
    // Id 6 is not the open connection: the service only logs both ids and sends no close.
    service->closeConnection(6);
    EXPECT_TRUE(log.contains("closeConnection connid is no valid, m_connId=5, connId=6"));
    EXPECT_EQ(calls(), QStringList{"open(1)"}) << "the connection stays open";
    service->closeConnection(5);
    // The log is cleared so that the "no valid" check below covers only closeConnection(0).
    kzbase::testing::clearLog();
    // After 5 is closed, the service holds 0, so asking to close 0 matches and is sent without a
    // warning.
    service->closeConnection(0);
    EXPECT_EQ(calls(), (QStringList{"open(1)", "close(5)", "close(0)"}))
        << "0 is the id while none is open";
    EXPECT_FALSE(log.contains("no valid"));

    // This second open is handed id 6, the id the close on destruction names.
    service->getConnection();
    // Dropping the last reference destroys the service, which closes the connection it still
    // holds.
    service.reset();
    EXPECT_EQ(calls().last(), "close(6)");
}

TEST_F(Transport, TheClientsSignalsReachThePage) {
    auto service = make();
    QSignalSpy ready(service.data(), &LumoTransService::ready);
    QSignalSpy closed(service.data(), &LumoTransService::closed);
    QSignalSpy state(service.data(), &LumoTransService::connectionStateChange);
    services.commonConnection->deliverReady();
    services.commonConnection->deliverClosed(3);
    // Of the two state values, only the second one (9) reaches the signal, as its first argument.
    services.commonConnection->deliverState(4, 9);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    ASSERT_EQ(state.count(), 1);
    EXPECT_EQ(state[0][0].toUInt(), 9u);
}

// ---- Trace ids ----

TEST_F(Transport, TraceIdsNameUidServiceRandomAndARunningNumberThatWraps) {
    // An id is uid_service_random_counter: uid 5, service 7, random part 4242 and a counter that
    // starts at 1 in a cleared state.
    client.auth->uid = 5;
    LumoTransService::traceState().random = 4242;
    auto service = make();
    EXPECT_EQ(service->makeTraceId(), "5_7_4242_1");
    // A second service continues at 2, because the counter lives in the shared trace state.
    EXPECT_EQ(root->createTransService()->makeTraceId(), "5_7_4242_2")
        << "the running number is the process's";

    // With the counter set to 99999999, the next id carries 99999999 and the one after carries 1
    // again, not 100000000.
    LumoTransService::traceState().counter = 99999999;
    EXPECT_EQ(service->makeTraceId(), "5_7_4242_99999999");
    EXPECT_EQ(service->makeTraceId(), "5_7_4242_1");
}

TEST_F(Transport, TheUidIsAskedAgainWhileUnknown) {
    // A fixed random part keeps the expected ids exact.
    LumoTransService::traceState().random = 1;
    auto service = make();
    // With no authentication interface the uid part is 0. Once the interface is back, the next id
    // holds the fake's uid 50001, so an unknown uid is not kept and is asked for again. The
    // counter still moves on from 1 to 2.
    ct::setServiceInterface("com.lumo.commonservice", "ILumoAuthentication_UUID", nullptr);
    EXPECT_EQ(service->makeTraceId(), "0_7_1_1");
    ct::setServiceInterface<ILumoAuthentication>("com.lumo.commonservice", client.auth);
    EXPECT_EQ(service->makeTraceId(), "50001_7_1_2");
}

// The random part comes from a generator of its own: the process's rand() sequence
// goes on as if no id had been made.
TEST_F(Transport, TheRandomPartLeavesTheCRandomStateAlone) {
    auto service = make();
    // rand() is seeded with 11 and its first two values are noted. After reseeding, one value is
    // drawn and a trace id is made. The next rand() must still be the second value, so making the
    // id drew nothing from rand().
    std::srand(11);
    const int first = std::rand();
    const int second = std::rand();
    std::srand(11);
    EXPECT_EQ(std::rand(), first);
    const QStringList parts = service->makeTraceId().split('_');
    EXPECT_EQ(std::rand(), second);
    ASSERT_EQ(parts.size(), 4);
    // The id's third part is the random value kept in the trace state.
    EXPECT_EQ(parts[2].toInt(), LumoTransService::traceState().random);
    // traceRandom gives a value from 0 to 99999 for every seed tried, 4000000000 included, and the
    // same value each time for the same seed.
    for (quint32 seed : {0u, 1u, 99999u, 4000000000u}) {
        const int r = LumoTransService::traceRandom(seed);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 99999);
        EXPECT_EQ(LumoTransService::traceRandom(seed), r);
    }
}

// ---- Data and trace-id sends ----

struct DataCase {
    // Suffix of the instance name, "without" or "with".
    const char* name;
    // What the bus helper answers for isTraceIdVer when the service is created.
    bool traceSupport;
    // What a data arrival (connection 12, "ab") and the named event (service 7, "cd",
    // "t-1") give the page, as "dataArrived(12,ab)" and "traceId(12,cd,t-1)".
    QStringList signalsSeen;
};

// Runs the data test once for each DataCase.
class TransportData : public Transport, public ::testing::WithParamInterface<DataCase> {};

TEST_P(TransportData, DataReachesThePageOnceWithOrWithoutTraceSupport) {
    const DataCase& c = GetParam();
    // The support answer is set before make(), because the service asks only when it is created
    // and logs what it was told.
    setTraceSupport(c.traceSupport);
    services.commonConnection->nextConnection = 12;
    auto service = make();
    EXPECT_TRUE(log.contains(c.traceSupport ? "isTraceIdVer=true" : "isTraceIdVer=false"));
    QStringList seen;
    // Both signals are written into one list, so the order in which they arrive is checked too.
    QObject::connect(service.data(), &LumoTransService::dataArrived,
                     [&](quint32 id, QByteArray data) {
                         seen << QStringLiteral("dataArrived(%1,%2)").arg(id).arg(QString(data));
                     });
    QObject::connect(
        service.data(), &LumoTransService::dataArrivedTraceId,
        [&](quint32 id, QByteArray data, QString traceId) {
            seen << QStringLiteral("traceId(%1,%2,%3)").arg(id).arg(QString(data), traceId);
        });
    // The event names service 7, the fixture's own service id, with its data and trace id.
    const QVariantList event{7u, QByteArray("cd"), QByteArray("t-1")};
    client.debus->fire("ChannelService", "ServiceDataArrived", event);
    // While no connection is open, an event for this service gives the page nothing.
    EXPECT_TRUE(seen.isEmpty()) << "no event data while no connection is open";

    service->getConnection();
    // Without support, plain data is also sent on as dataArrivedTraceId with an empty trace id,
    // and the bus event is ignored. With support, only the bus event sends that signal, tagged
    // with the open connection 12.
    services.commonConnection->deliverData(12, "ab");
    client.debus->fire("ChannelService", "ServiceDataArrived", event);
    // The event for service 8 belongs to another service and must give the page nothing.
    client.debus->fire("ChannelService", "ServiceDataArrived",
                       {8u, QByteArray("other"), QByteArray("t-2")});
    EXPECT_EQ(seen, c.signalsSeen);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Clients, TransportData, ::testing::Values(
    DataCase{"without", false, {"dataArrived(12,ab)", "traceId(12,ab,)"}},
    DataCase{"with",    true,  {"dataArrived(12,ab)", "traceId(12,cd,t-1)"}}),
    [](const auto& info) { return std::string(info.param.name) + "TraceSupport"; });
// clang-format on

TEST_F(Transport, TheClientIsAskedForTraceSupportUntilItSaysYes) {
    // Counts the isTraceIdVer questions the bus helper has received.
    auto asked = [&] {
        int n = 0;
        for (const auto& call : client.debus->calls)
            n += call.method == "isTraceIdVer" ? 1 : 0;
        return n;
    };
    // Two "no" answers give two questions, one per service. After the answer changes, the third
    // service asks and gets "yes", and the fourth does not ask, so the count is 3.
    setTraceSupport(false);
    auto first = root->createTransService();
    auto second = root->createTransService();
    EXPECT_EQ(asked(), 2);
    setTraceSupport(true);
    auto third = root->createTransService();
    auto fourth = root->createTransService();
    EXPECT_EQ(asked(), 3) << "yes is kept for the process";
    EXPECT_TRUE(LumoTransService::traceState().isTraceIdVer);
}

TEST_F(Transport, TraceIdSendsGoThroughTheChannelServiceWhenTheClientTakesThem) {
    // With support, every trace-id send goes over the bus helper with service id 7 first and its
    // Base64 payload decoded. On the connection each send only reads the id, so four "id" calls
    // are recorded.
    setTraceSupport(true);
    auto service = make();
    service->sendWithTraceId("ab", 3, "t-1");
    service->sendWithTraceIdBase64("YWI=", 4, "t-2");
    service->send2WithTraceId(1, 2, "ab", "t-3");
    service->send2WithTraceIdBase64(1, 2, "YWI=", "t-4");
    EXPECT_EQ(lateCalls(),
              (QStringList{"sendWithTraceId[7,ab,3,t-1]", "sendWithTraceId[7,ab,4,t-2]",
                           "send2WithTraceId[7,1,2,ab,t-3]", "send2WithTraceId[7,1,2,ab,t-4]"}));
    EXPECT_EQ(calls(), (QStringList{"id", "id", "id", "id"}));
}

TEST_F(Transport, TraceIdSendsFallBackToThePlainSendsDroppingTheId) {
    // Without support, sendWithTraceId becomes sendWithOption with the same option, and
    // send2WithTraceIdBase64 becomes send2 with decoded data. The trace ids are dropped and the
    // bus records no call.
    setTraceSupport(false);
    auto service = make();
    service->sendWithTraceId("ab", 3, "t-1");
    service->send2WithTraceIdBase64(1, 2, "YWI=", "t-4");
    EXPECT_TRUE(lateCalls().isEmpty());
    EXPECT_EQ(calls(), (QStringList{"sendWithOption(0,ab,3)", "send2(1,2,ab)"}));
}

TEST_F(Transport, WithoutTheBusHelperNoTraceSupportAndNoEvent) {
    // The bus helper is removed before the service exists, so support is never found and the
    // service does not subscribe to the data event.
    ct::setServiceInterface("com.lumo.commonservice", "ILumoDebusHelper_UUID", nullptr);
    auto service = make();
    EXPECT_FALSE(LumoTransService::traceState().isTraceIdVer);
    service->sendWithTraceId("ab", 3, "t-1");
    EXPECT_EQ(calls(), QStringList{"sendWithOption(0,ab,3)"});
    EXPECT_TRUE(client.debus->subscriptions.empty());
}

}  // namespace
