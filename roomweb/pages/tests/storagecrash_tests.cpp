#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "roomweb/pages/tests/childprocess.h"
#include "roomweb/pages/tests/storagefixture.h"

namespace {

constexpr int kKeys = 40;

using StorageCrash = ClientTest;

// Writes rounds of changes, each committed before it is reported on the standard output
// as "committed <round>": every key takes the round's number, and a key of the round's
// own is added. Starts after the rounds that the database already holds.
TEST_F(StorageCrash, Child) {
    if (!isChildProcess())
        GTEST_SKIP() << "runs in the child processes of StorageCrash.CommittedItemsSurviveAKill";
    kzutility::testing::setCachePath((childValue() + "/cache").toStdWString());
    LumoLocalStorage storage;
    QSharedPointer<QObject> site = storage.getStorage("a.com");
    int round = site->property("rounds").toInt();
    for (;;) {
        ++round;
        for (int k = 0; k < kKeys; ++k)
            site->setProperty(QByteArray("k") + QByteArray::number(k), round);
        site->setProperty(QByteArray("round") + QByteArray::number(round), round);
        site->setProperty("rounds", round);
        storage.on_commitToDB_timeout();
        std::printf("committed %d\n", round);
        std::fflush(stdout);
    }
}

// The last round that the child's complete output lines report.
int lastReported(const QByteArray& out) {
    int round = 0;
    for (const QByteArray& line : out.left(out.lastIndexOf('\n') + 1).split('\n')) {
        if (line.startsWith("committed "))
            round = std::max(round, line.mid(10).toInt());
    }
    return round;
}

// A process is killed while it commits, again and again: what it reported committed is
// found again, and the database stays sound.
TEST_F(StorageCrash, CommittedItemsSurviveAKill) {
    QTemporaryDir dir;
    const QString database = dir.path() + "/cache.cache2/storage/localstorage_50001.lumodb";
    std::mt19937 random(15);
    int reported = 0;
    for (int kill = 0; kill < 4; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        startChild(child, QStringLiteral("StorageCrash.Child"), dir.path());
        ASSERT_TRUE(child.waitForStarted(30000));
        // A few rounds beyond what was there, then a kill at a random moment.
        const int until = reported + 3;
        QByteArray out;
        while (reported < until && child.state() == QProcess::Running) {
            child.waitForReadyRead(30000);
            out += child.readAllStandardOutput();
            reported = std::max(reported, lastReported(out));
        }
        ASSERT_GE(reported, until) << child.readAllStandardError().toStdString();
        QThread::usleep(std::uniform_int_distribution<int>(0, 20000)(random));
        child.kill();
        child.waitForFinished(30000);
        out += child.readAllStandardOutput();
        reported = std::max(reported, lastReported(out));

        RawDatabase raw(database);
        EXPECT_EQ(raw.rows("PRAGMA integrity_check"), QStringList{"ok"});
        const QStringList items = raw.items("YS5jb20=");
        QMap<QString, int> values;
        for (const QString& item : items)
            values.insert(item.section('=', 0, 0), item.section('=', 1).toInt());
        for (int r = 1; r <= reported; ++r)
            EXPECT_EQ(values.value(QStringLiteral("round%1").arg(r)), r);
        for (int k = 0; k < kKeys; ++k) {
            const int value = values.value(QStringLiteral("k%1").arg(k));
            EXPECT_GE(value, reported) << "k" << k;
            EXPECT_EQ(value, values.value("rounds")) << "one commit holds every key of a round";
        }
        reported = values.value("rounds");
    }
}

}  // namespace
