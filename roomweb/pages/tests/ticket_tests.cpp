/*
 * Checks the ticket object a root creates. It covers how request cookies are numbered and which
 * delivered tickets reach pages as a signal or finish futures. It also covers how data from other
 * components is routed by prefix into signals, and how outgoing commands reach the simulator
 * service and local signals. The fixture records the ticket service's requests and the simulator's
 * calls as strings. The ticket lives in a unique_ptr so a test can destroy it and watch pending
 * work end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFuture>
#include <QSignalSpy>

#include "gexfw/testing.h"
#include "roomweb/pages/lumoticket.h"
#include "roomweb/pages/tests/rootfixture.h"

namespace ct = client::testing;

namespace {

// A ticket object under a parent, as the root makes it.
class Tickets : public RootTest {
protected:
    // Each request is recorded as request(cookie) or request(cookie,context), in call order.
    QStringList requests() const { return services.zabTicket->calls.calls(); }
    QStringList simulated() const { return services.simulator->calls.calls(); }

    QObject parent;
    // Declared after parent, so it is destroyed first; reset() ends it earlier where a test needs
    // that.
    std::unique_ptr<LumoTicket> ticket =
        std::make_unique<LumoTicket>(&parent, ComRootHolder::get().get());
};

// Formats the i-th signal's map argument as ticket@cookie, for example T@1.
QString arrival(const QSignalSpy& spy, int i) {
    const QVariantMap map = spy[i][0].toMap();
    return map.value("ticket").toString() + "@" + QString::number(map.value("cookie").toUInt());
}

TEST_F(Tickets, NamedAndPublishedOnItsParent) {
    EXPECT_EQ(ticket->objectName(), "Ticket");
    // The object publishes itself on its parent as a dynamic property named Ticket.
    EXPECT_EQ(parent.property("Ticket").value<QObject*>(), ticket.get());
}

TEST_F(Tickets, CookiesCountUpForPagesAndDownForFuturesAsUnsigned32BitValues) {
    // Page cookies start at 1 and count up, shared with the context variant, which gets 3 here.
    // Future cookies count down from 4294967294, that is 2^32 − 2, then 4294967293. A chosen
    // cookie, 77, is sent as given.
    EXPECT_EQ(ticket->doGetTicket(), 1u);
    EXPECT_EQ(ticket->doGetTicket(), 2u);
    EXPECT_EQ(ticket->doGetTicketWithContext("ctx"), 3u);
    ticket->getZABTicket();
    ticket->getZABTicket();
    ticket->doGetTicketWithCookie(77);
    EXPECT_EQ(requests(),
              (QStringList{"request(1)", "request(2)", "request(3,ctx)", "request(4294967294)",
                           "request(4294967293)", "request(77)"}));
}

TEST_F(Tickets, WithoutTheTicketServiceCookiesStillCountAndFuturesAreEmpty) {
    // The service is removed before the object is made. The cookie counter still runs, and a
    // future with nowhere to be answered finishes at once with an empty string.
    ct::removeService("com.lumo.commoncomponentlevelservice");
    LumoTicket alone(&parent, ComRootHolder::get().get());
    EXPECT_EQ(alone.doGetTicket(), 1u);
    EXPECT_EQ(alone.doGetTicketWithContext("c"), 2u);
    const QFuture<QString> future = alone.getZABTicket();
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), "");
}

// The signal is every component's: pages get only tickets of their open cookies.
TEST_F(Tickets, PagesGetOnlyTheTicketsOfTheirOpenCookies) {
    QSignalSpy arrived(ticket.get(), &LumoTicket::ticketArrived_signal);
    ticket->doGetTicket();
    ticket->doGetTicketWithCookie(77);
    QFuture<QString> future = ticket->getZABTicket();

    // Delivery to the future's cookie only finishes the future.
    services.zabTicket->deliver(4294967294u, L"F");
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), "F");
    EXPECT_EQ(arrived.count(), 0) << "a future's ticket is not signalled";

    // Of these deliveries, only the first one to 1 and the one to 77 are signalled. A cookie
    // closes after its first ticket, and this object never opened 2. 0x100000001 does not match 1,
    // though its low 32 bits do.
    services.zabTicket->deliver(1, L"T");
    services.zabTicket->deliver(1, L"again");
    services.zabTicket->deliver(2, L"another component's");
    services.zabTicket->deliver(uintptr_t(0x100000001ull), L"an address above 32 bits");
    services.zabTicket->deliver(77, L"chosen");
    ASSERT_EQ(arrived.count(), 2);
    EXPECT_EQ(arrival(arrived, 0), "T@1");
    EXPECT_EQ(arrival(arrived, 1), "chosen@77");
}

TEST_F(Tickets, ATicketAnsweredInsideTheRequestArrivesAfterTheCall) {
    // The service answers during the request call itself. The object defers each answer through
    // appendTask, one per request, so nothing arrives until the event loop runs.
    services.zabTicket->answersInside = true;
    services.zabTicket->answerInside = L"S";
    QSignalSpy arrived(ticket.get(), &LumoTicket::ticketArrived_signal);
    EXPECT_EQ(ticket->doGetTicket(), 1u);
    const QFuture<QString> future = ticket->getZABTicket();
    EXPECT_EQ(arrived.count(), 0);
    EXPECT_FALSE(future.isFinished());
    EXPECT_EQ(gexfw::testing::appendedTasks(), (QStringList{"appendTask", "appendTask"}));

    // Running queued events delivers both answers: the page's ticket as S@1 and the future's
    // result.
    QCoreApplication::processEvents();
    ASSERT_EQ(arrived.count(), 1);
    EXPECT_EQ(arrival(arrived, 0), "S@1");
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), "S");

    ticket->doGetTicket();
    ticket.reset();
    QCoreApplication::processEvents();  // the queued ticket finds no object, and does nothing
}

TEST_F(Tickets, FuturesStillWaitingFinishEmptyWhenTheObjectGoes) {
    const QFuture<QString> future = ticket->getZABTicket();
    EXPECT_FALSE(future.isFinished());
    // Destroying the object finishes a future that is still waiting, with an empty string.
    ticket.reset();
    EXPECT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), "");
}

struct RouteCase {
    const char* name;
    const char* data;
    const char* emitted;  // "signal:arguments", or "" for nothing
    const char* logLine;
};

TEST_F(Tickets, AddOnDataIsRoutedByItsPrefix) {
    QStringList seen;
    QObject::connect(ticket.get(), &LumoTicket::gamepkDataArrived_signal,
                     [&](QString d) { seen << "gamepk:" + d; });
    QObject::connect(ticket.get(), &LumoTicket::vipDataArrived_signal,
                     [&](QString d) { seen << "vip:" + d; });
    QObject::connect(ticket.get(), &LumoTicket::peiwanDataArrived_signal,
                     [&](QString d) { seen << "peiwan:" + d; });
    QObject::connect(ticket.get(), &LumoTicket::peiwanDataArrived_signal2,
                     [&](QString key, QString d) { seen << "peiwan2:" + key + "," + d; });
    // clang-format off
    const RouteCase cases[] = {
        {"the game contest",      "gamepk_quarn2abc",           "gamepk:abc",        "from gamepk: gamepk_quarn2abc"},
        {"VIP data",              "vip_quarn2v",                "vip:v",             "from vip data=vip_quarn2v"},
        {"the companion service", "peiwan_quarn2abc",           "peiwan:abc",        "from peiwan: peiwan_quarn2abc"},
        {"one of its widgets",    "2_peiwan_quarn2|w1|hello|x", "peiwan2:w1,hello|x", "from peiwan2: "},
        {"an empty widget key",   "2_peiwan_quarn2||x",         "peiwan2:,x",        "from peiwan2: "},
        {"no second bar",         "2_peiwan_quarn2|w1",         "",                  "index2 error: 2_peiwan_quarn2|w1"},
        {"no bar at all",         "2_peiwan_quarn2w1",          "",                  "index1 error: 2_peiwan_quarn2w1"},
        {"anything else",         "other_quarn2x",              "",                  nullptr},
    };
    // clang-format on
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        kzbase::testing::clearLog();
        // Only the data's prefix decides the route; the first two arguments stay fixed. For
        // 2_peiwan_quarn2 data, the text between the first two bars is the key and everything
        // after the second bar is the data, bars included: |w1|hello|x gives w1 and hello|x.
        services.ticket->fireAction(1, 2, c.data);
        // An empty emitted string means no signal at all.
        EXPECT_EQ(seen, *c.emitted ? QStringList{c.emitted} : QStringList{});
        // Rows with no log line expect nothing logged, so an unknown prefix is dropped silently.
        if (c.logLine)
            EXPECT_TRUE(log.contains(c.logLine));
        else
            EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(Tickets, CommandsGoOutAsSimulatedTicketsAndLocalSignals) {
    QStringList seen;
    QObject::connect(ticket.get(), &LumoTicket::gamepkCmd_signal,
                     [&](QString d) { seen << "gamepk:" + d; });
    QObject::connect(ticket.get(), &LumoTicket::peiwanCmd_signal,
                     [&](QString d) { seen << "peiwan:" + d; });
    QObject::connect(ticket.get(), &LumoTicket::peiwanCmd_signal2,
                     [&](QString key, QString d) { seen << "peiwan2:" + key + "," + d; });
    // Each send goes to the simulator with the same prefixes that incoming data uses, such as
    // 2_peiwan_quarn2|w|d3, and emits the matching local command signal.
    ticket->sendToGamePK("d1");
    ticket->sendToPeiwan("d2");
    ticket->sendToPeiwan2("w", "d3");
    ticket->addRountedTicket("kefu");
    EXPECT_EQ(simulated(),
              (QStringList{"handle(gamepk,gamepk_quarn2d1)", "handle(peiwan,peiwan_quarn2d2)",
                           "handle(peiwan,2_peiwan_quarn2|w|d3)", "addRouted(kefu)"}));
    EXPECT_EQ(seen, (QStringList{"gamepk:d1", "peiwan:d2", "peiwan2:w,d3"}));
    EXPECT_TRUE(log.contains("sendToPeiwan2 w d3"));

    // With the simulator's service gone, the local signal is still emitted.
    ct::removeService("com.lumo.commonservice");
    seen.clear();
    ticket->sendToPeiwan("d4");
    EXPECT_EQ(seen, QStringList{"peiwan:d4"}) << "without the simulator the signal still goes";
}

// The provider is registered once per process: this is the one test that gets that far.
TEST_F(Tickets, TheEntertainmentHallOpensOnlyWebAddresses) {
    // Refused inputs: a script scheme, an address with a line break, the file and lumo schemes, an
    // https address with no host, and the empty string. None of them reaches the provider or the
    // simulator.
    for (const char* refused : {"javascript:alert(1)", "https://hall.example/\nx", "file:///c:/x",
                                "lumo://x", "https:///nohost", ""}) {
        SCOPED_TRACE(refused);
        ticket->openEnthall(refused);
        EXPECT_TRUE(services.dataProvider->calls.calls().isEmpty());
        EXPECT_TRUE(simulated().isEmpty());
    }
    EXPECT_TRUE(log.contains("openEnthall refused, not an http(s) address: javascript:alert(1)"));

    const QString url = "https://hall.example/room?id=1";
    const QString route = "lumo://[enthall]/entertainment/openenthallurl/" + url;
    // Opened twice. The provider is registered only the first time but asked isReady each time.
    // Each call routes enthall and hands it the lumo route with the address appended.
    ticket->openEnthall(url);
    ticket->openEnthall(url);
    EXPECT_EQ(services.dataProvider->calls.calls(),
              (QStringList{"register(com.lumo.enthallservice)", "isReady(com.lumo.enthallservice)",
                           "isReady(com.lumo.enthallservice)"}));
    EXPECT_EQ(simulated(), (QStringList{"addRouted(enthall)", "handle(enthall," + route + ")",
                                        "addRouted(enthall)", "handle(enthall," + route + ")"}));
    EXPECT_TRUE(log.contains("emitTicket lumo://[enthall]/entertainment/openenthallurl/ " +
                             url.toStdString()));

    services.simulator->calls.clear();
    // While the provider reports not ready, the route is not sent.
    services.dataProvider->ready = false;
    ticket->openEnthall(url);
    EXPECT_TRUE(simulated().isEmpty()) << "nothing while the provider is not ready";
}

}  // namespace
