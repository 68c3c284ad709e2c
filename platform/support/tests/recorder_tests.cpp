/*
 * Checks platform::Recorder: the order of recorded calls, when the sink runs, what clear and reset
 * keep, and recording from several threads.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <thread>
#include <vector>

#include "platform/recorder.h"

namespace {

TEST(Recorder, KeepsCallsInOrderUntilClearedAndHandsThemToTheSink) {
    platform::Recorder<QString, QStringList> calls;
    QStringList sunk;
    calls.setSink(
        [&](const QString& call) { sunk << call << QString::number(calls.calls().size()); });
    calls.record("a");
    calls.record("b");
    EXPECT_EQ(calls.calls(), (QStringList{"a", "b"}));
    EXPECT_EQ(sunk, (QStringList{"a", "1", "b", "2"})) << "the sink runs after the call is kept";

    calls.clear();
    EXPECT_TRUE(calls.calls().isEmpty());
    calls.record("c");
    // The sink still saw "c" and its count, bringing sunk from 4 to 6 entries.
    EXPECT_EQ(sunk.size(), 6) << "clear keeps the sink";

    calls.reset();
    calls.record("d");
    EXPECT_EQ(calls.calls(), (QStringList{"d"}));
    EXPECT_EQ(sunk.size(), 6) << "reset drops the sink";
}

TEST(Recorder, RecordsFromManyThreads) {
    platform::Recorder<int> calls;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&calls] {
            for (int i = 0; i < 1000; ++i)
                calls.record(i);
        });
    }
    for (std::thread& t : threads)
        t.join();
    // 4 threads times 1000 records gives 4000, with none lost.
    EXPECT_EQ(calls.calls().size(), 4000u);
}

}  // namespace
