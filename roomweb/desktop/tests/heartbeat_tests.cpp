// The heartbeat worker on the stand-in's clock: a refresh at the end of every second of
// it while heartbeats come, a stop 10 to 12 seconds after the last one, a new worker on
// the next heartbeat; and the static collection run once behind one future.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSemaphore>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "roomweb/desktop/systeminfo/lumoheartbeatfuture.h"
#include "roomweb/desktop/tests/sysfixture.h"
#include "tests/support/logcapture.h"

namespace wt = win32::testing;
using sysfixture::workerWaits;
using sysfixture::workerWaitsUnserved;

namespace {

// Counts its refreshes and collections; a collection waits until the test opens the gate.
class CountingCollector : public LumoHeartBeatFuture {
public:
    ~CountingCollector() override {
        gate.release(1000);
        _shutdown();
    }

    std::atomic<int> refreshes{0};
    std::atomic<int> collections{0};
    std::atomic<bool> throwing{false};
    QSemaphore gate;

protected:
    void refreshPerf() override {
        ++refreshes;
        if (throwing)
            throw std::runtime_error("no figures");
    }
    void collectStaticInfo() override {
        ++collections;
        gate.acquire();
        if (throwing)
            throw std::runtime_error("no description");
        _reportFinished();
    }
};

class HeartbeatTest : public ::testing::Test {
protected:
    HeartbeatTest() {
        QObject::connect(&collector, &LumoHeartBeatFuture::perfRefreshed, &gui,
                         [this] { ++heard; });
    }

    // One second of the clock, once the worker waits on it; true when it refreshed.
    bool second(bool serveGui = true) {
        const int before = collector.refreshes;
        const auto refreshed = [&] { return collector.refreshes > before; };
        if (!(serveGui ? workerWaits() : workerWaitsUnserved()))
            return false;
        wt::advanceTickCount(LumoHeartBeatFuture::kRefreshPeriod);
        return serveGui ? wt::waitUntil(refreshed) : workerWaitsUnserved(refreshed);
    }

    // Seconds of the clock until the worker has gone (a stop it asked for is served
    // first); the refreshes they brought.
    int secondsUntilStopped() {
        const int before = collector.refreshes;
        for (int i = 0; i < 15; ++i) {
            QCoreApplication::processEvents();
            if (wt::runningThreads() == 0)
                break;
            EXPECT_TRUE(second());
        }
        return collector.refreshes - before;
    }

    CountingCollector collector;
    QObject gui;  // lives on the GUI thread: the worker's signal reaches it queued
    int heard = 0;
};

TEST_F(HeartbeatTest, HeartbeatsEveryFiveSecondsKeepOneWorkerRefreshingEverySecond) {
    QElapsedTimer real;
    real.start();
    collector.heartbeat();
    for (int s = 1; s <= 20; ++s) {
        ASSERT_TRUE(second()) << "second " << s;
        if (s % 5 == 0)
            collector.heartbeat();
    }
    EXPECT_EQ(sysfixture::callsStartingWith("_beginthreadex"), 1) << "one worker";
    EXPECT_EQ(wt::runningThreads(), 1);
    // Seconds that really passed may have added a refresh each, never taken one.
    EXPECT_GE(collector.refreshes, 20);
    EXPECT_LE(collector.refreshes, 21 + real.elapsed() / 1000);
    EXPECT_TRUE(wt::waitUntil([&] { return heard == collector.refreshes; }))
        << "each refresh is announced";
}

TEST_F(HeartbeatTest, SilenceStopsTheWorkerTenToTwelveSecondsAfterTheLastHeartbeat) {
    QElapsedTimer real;
    real.start();
    collector.heartbeat();
    const int refreshes = secondsUntilStopped();
    const int realSeconds = int(std::ceil(real.elapsed() / 1000.0));
    EXPECT_EQ(wt::runningThreads(), 0) << "the worker asked to be stopped";
    EXPECT_LE(refreshes, 12);
    EXPECT_GE(refreshes, 10 - realSeconds);

    const int stopped = collector.refreshes;
    wt::advanceTickCount(3000);
    QCoreApplication::processEvents();
    EXPECT_EQ(collector.refreshes, stopped) << "refreshes ceased";

    collector.heartbeat();
    EXPECT_EQ(wt::runningThreads(), 1) << "a heartbeat starts a new worker";
    EXPECT_TRUE(second()) << "which refreshes a second later";
    EXPECT_EQ(sysfixture::callsStartingWith("_beginthreadex"), 2);
    EXPECT_EQ(sysfixture::callsStartingWith("CreateEventW"), 2) << "with an event of its own";
}

TEST_F(HeartbeatTest, AStaleStopSparesTheNextWorker) {
    collector.heartbeat();
    // Thirteen silent seconds with the GUI thread not served: the worker asks for its stop
    // at every wake-up from the tenth or eleventh on, and every request stays queued.
    for (int s = 1; s <= 13; ++s)
        ASSERT_TRUE(second(false)) << "second " << s;
    collector.stop();
    collector.heartbeat();
    QCoreApplication::processEvents();  // the old worker's requests arrive now
    EXPECT_EQ(wt::runningThreads(), 1) << "the new worker runs on";
    EXPECT_TRUE(second());
}

TEST_F(HeartbeatTest, AQuitMessageDoesNotEndTheWorker) {
    collector.heartbeat();
    ASSERT_TRUE(workerWaits());
    ASSERT_TRUE(PostThreadMessageW(sysfixture::lastThreadId(), WM_QUIT, 0, 0));
    // The worker takes the message and waits again: a later second still refreshes.
    bool refreshed = false;
    for (int i = 0; i < 3 && !refreshed; ++i) {
        const int before = collector.refreshes;
        ASSERT_TRUE(workerWaits());
        wt::advanceTickCount(LumoHeartBeatFuture::kRefreshPeriod);
        refreshed = wt::waitUntil([&] { return collector.refreshes > before; }, 1000);
    }
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(wt::runningThreads(), 1);
}

TEST_F(HeartbeatTest, AFailedRefreshIsLoggedAndTheNextComes) {
    LogCapture log;
    collector.throwing = true;
    collector.heartbeat();
    ASSERT_TRUE(second());
    // The worker logs the exception after the refresh was counted: wait for the line.
    EXPECT_TRUE(wt::waitUntil([&] {
        return log.contains("LumoHeartBeatFuture::refreshPerf stopped an exception: no figures");
    }));
    collector.throwing = false;
    EXPECT_TRUE(second());
    EXPECT_TRUE(wt::waitUntil([&] { return heard == 2; })) << "both refreshes announced";
}

TEST_F(HeartbeatTest, StopEndsTheWorkerAndASecondStopDoesNothing) {
    collector.heartbeat();
    ASSERT_TRUE(workerWaits());
    collector.stop();
    EXPECT_EQ(wt::runningThreads(), 0);
    collector.stop();
    EXPECT_EQ(sysfixture::callsStartingWith("SetEvent"), 1);
}

TEST_F(HeartbeatTest, TheStaticCollectionRunsOnceBehindOneFuture) {
    QFuture<void> first = collector.initInfo();
    QFuture<void> second = collector.initInfo();
    EXPECT_TRUE(first == second) << "one interface";
    EXPECT_FALSE(first.isFinished());
    collector.gate.release();
    first.waitForFinished();
    EXPECT_TRUE(second.isFinished());

    QFuture<void> later = collector.initInfo();
    EXPECT_TRUE(later.isFinished()) << "already finished";
    EXPECT_FALSE(later == first) << "a future of its own";
    EXPECT_EQ(collector.collections, 1);
}

TEST_F(HeartbeatTest, ACollectionThatThrowsStillFinishesItsFuture) {
    LogCapture log;
    collector.throwing = true;
    collector.gate.release();
    collector.initInfo().waitForFinished();
    EXPECT_TRUE(log.contains("collectStaticInfo stopped an exception: no description"));
    EXPECT_TRUE(collector.initInfo().isFinished());
}

}  // namespace
