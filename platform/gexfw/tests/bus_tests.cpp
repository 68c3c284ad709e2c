// Bus signals as tests raise them, and a frame's loss of activation.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalSpy>
#include <memory>

#include "gexfw/bus.h"
#include "gexfw/framewindow.h"
#include "gexfw/testing.h"

namespace gt = gexfw::testing;

namespace {

// Records each delivery as "cookie data"; connectSignal names the slot as a string.
class BusReceiver : public QObject {
    Q_OBJECT
public:
    QStringList heard;

public slots:
    void on_ticket(uint cookie, QString data) { heard << QString("%1 %2").arg(cookie).arg(data); }
};

TEST(BusSignals, ReachLivingReceiversWithConvertedArguments) {
    auto first = std::make_unique<BusReceiver>();
    BusReceiver second;
    EXPECT_TRUE(
        gexBus()->connectSignal("MainframeService", "queryTicket", first.get(), "on_ticket"));
    EXPECT_TRUE(gexBus()->connectSignal("MainframeService", "queryTicket", &second, "on_ticket"));
    // A null receiver is refused and is not counted among the connections.
    EXPECT_FALSE(gexBus()->connectSignal("MainframeService", "queryTicket", nullptr, "on_ticket"));
    EXPECT_EQ(gt::busConnections("MainframeService", "queryTicket"), 2);
    // The QString "7" reaches the uint parameter, so arguments are converted to the slot's types;
    // the return value is the number of deliveries.
    EXPECT_EQ(gt::fireBusSignal("MainframeService", "queryTicket", {QString("7"), "TK"}), 2);
    EXPECT_EQ(second.heard, QStringList{"7 TK"});
    // A deleted receiver gets no delivery, which leaves only `second`.
    first.reset();
    EXPECT_EQ(gt::fireBusSignal("MainframeService", "queryTicket", {8u, "T2"}), 1);
    EXPECT_EQ(gt::fireBusSignal("MainframeService", "other", {8u, "T2"}), 0);
    EXPECT_EQ(gt::fireBusSignal("MainframeService", "queryTicket", {8u}), 0)
        << "no slot takes one argument";
    // Clears every connection.
    gt::reset();
    EXPECT_EQ(gt::busConnections("MainframeService", "queryTicket"), 0);
    EXPECT_EQ(gt::fireBusSignal("MainframeService", "queryTicket", {9u, "T3"}), 0);
}

// An ActivationChange event makes the frame emit deactivated; other events emit nothing.
TEST(FrameWindow, TellsWhenItStopsBeingActive) {
    GexFrameWindow frame;
    QSignalSpy deactivated(&frame, &GexFrameWindow::deactivated);
    QEvent change(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&frame, &change);
    EXPECT_EQ(deactivated.size(), 1);
    QEvent other(QEvent::WindowTitleChange);
    QCoreApplication::sendEvent(&frame, &other);
    EXPECT_EQ(deactivated.size(), 1);
}

}  // namespace

#include "bus_tests.moc"
