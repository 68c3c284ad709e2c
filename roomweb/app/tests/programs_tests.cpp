// The programs that load roomweb, run as the client runs them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace {

QString program(const char* name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// The library is passed as an absolute path: with a bare file name the host exits with code 2, as
// TakesTheLibraryOnlyByAFullPath expects.
QString library() {
    return QCoreApplication::applicationDirPath() + "/roomweb.dll";
}

// Lines of the host's output until `last` (or the time-out).
QStringList readUntil(QProcess& process, const QString& last) {
    QStringList lines;
    while (!lines.contains(last)) {
        // Each wait is bounded to 20 seconds; if no line arrives in that time the loop ends and
        // the lines read so far are returned, so a silent host fails the comparison instead of
        // hanging the test.
        if (!process.canReadLine() && !process.waitForReadyRead(20000))
            break;
        // canReadLine is true only for complete lines, and trimmed drops the line ending before
        // the comparison.
        while (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
    }
    return lines;
}

TEST(OsrHostProgram, StartsPublishesLumocefosrAndStopsCleanly) {
    QProcess host;
    host.start(program("vuzuviveduze"), {"-extl", library()});
    ASSERT_TRUE(host.waitForStarted(20000));
    // The host must print exactly these lines, in this order, before anything else: the creation,
    // the two registrations, then "ready".
    EXPECT_EQ(readUntil(host, "ready"),
              (QStringList{"create lumocefosr", "register lumocefosr remoteowindowservice",
                           "register lumocefosr LumoHostService", "ready"}));
    host.write("quit\n");
    // Closing the write channel after "quit" also gives the host the end of its input.
    host.closeWriteChannel();
    ASSERT_TRUE(host.waitForFinished(20000));
    // This reads what stayed buffered after the host finished; only "stopped" may follow "ready".
    EXPECT_EQ(readUntil(host, "stopped"), QStringList{"stopped"});
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
}

TEST(OsrHostProgram, TakesTheLibraryOnlyByAFullPath) {
    QProcess host;
    host.start(program("vuzuviveduze"), {"-extl", "roomweb.dll"});
    ASSERT_TRUE(host.waitForFinished(20000));
    EXPECT_EQ(host.exitCode(), 2);
}

TEST(SubProcessProgram, RunAnswersTheSubProcessExitCode) {
    QProcess renderer;
    renderer.start(program("lumowebrenderer"), {"--type=renderer", "-extl", library()});
    ASSERT_TRUE(renderer.waitForFinished(20000));
    EXPECT_EQ(renderer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(renderer.exitCode(), 0) << renderer.readAllStandardError().toStdString();
    // The renderer prints the result of its run; 0 is expected, giving "Run=0".
    EXPECT_EQ(renderer.readAllStandardOutput().trimmed(), "Run=0");
}

}  // namespace
