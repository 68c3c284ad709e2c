// The Utility's downloads, whose waiters one answer ends, and the saving of pictures
// through the client's save dialog.
#include <gtest/gtest.h>

#include <windows.h>

#include <QFutureWatcher>
#include <QTest>
#include <memory>

#include "gexfw/framewindow.h"
#include "roomweb/pages/tests/transfersfixture.h"

namespace gt = gexfw::testing;

namespace {

using DownloadTest = TransfersTest;

// Each downloadFile sends its own getCachedResponse request, yet the first answer for the URL,
// here to request 1, ends every waiter for it with the same path. Their finished signals arrive in
// the order the downloads were asked for. Later answers for that URL reach nobody, and a failed
// answer ends new waiters with an empty string rather than the path it names.
TEST_F(DownloadTest, OneAnswerEndsEveryWaiterOfTheUrlInCallOrder) {
    LumoUtilityApi* utility = make();
    std::vector<QFuture<QString>> futures;
    std::vector<std::unique_ptr<QFutureWatcher<QString>>> watchers;
    QList<int> ended;
    for (int i = 0; i < 3; ++i) {
        futures.push_back(utility->downloadFile("http://h/a.png"));
        watchers.push_back(std::make_unique<QFutureWatcher<QString>>());
        // Connected before setFuture so no finished signal is missed; ended records the order in
        // which the signals arrive.
        QObject::connect(watchers.back().get(), &QFutureWatcher<QString>::finished,
                         [&ended, i] { ended << i; });
        watchers.back()->setFuture(futures.back());
    }
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), 3);
    for (const gt::HttpCall& call : calls) {
        EXPECT_EQ(call.kind, "getCachedResponse");
        EXPECT_EQ(call.url, "http://h/a.png");
        EXPECT_EQ(call.tag, "quarn2downloadfile");
        EXPECT_EQ(call.cachePolicy, 3);
        EXPECT_EQ(call.receiver, utility);
    }
    // The futures come back pending, because no answer is given inside the call here.
    for (const QFuture<QString>& future : futures)
        EXPECT_TRUE(future.isStarted() && future.isRunning());

    ASSERT_TRUE(gt::answerHttp(1, {true, "/c/1", {}, {}}));
    for (const QFuture<QString>& future : futures)
        EXPECT_EQ(outcome(future), "/c/1");
    // Watcher signals come through the event loop, so the test spins it for up to 3000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 3; }, 3000));
    EXPECT_EQ(ended, (QList<int>{0, 1, 2}));
    // answerHttp still delivers the answer, but the first future keeps the value it already has.
    EXPECT_TRUE(gt::answerHttp(0, {true, "/c/late", {}, {}})) << "nobody waits any more";
    EXPECT_EQ(outcome(futures[0]), "/c/1");

    const QFuture<QString> first = utility->downloadFile("http://h/a.png");
    const QFuture<QString> second = utility->downloadFile("http://h/a.png");
    // Index 3 is the fourth request, the one made for first; its failure ends second as well.
    ASSERT_TRUE(gt::answerHttp(3, {false, "/c/ignored", {}, {}}));
    EXPECT_EQ(outcome(first), "");
    EXPECT_EQ(outcome(second), "");
}

// waiterOfA and waiterOfB are the outcomes expected for the downloads of a.png and b.png, with
// "<running>" for one still waiting.
struct RedirectCase {
    const char* name;
    const char* answeredFrom;  // getUrl(); "" for the URL asked for
    const char* waiterOfA;
    const char* waiterOfB;
};

// An answer is matched by the URL it was asked for; once nobody waits for that URL, by
// where it came from.
TEST_F(DownloadTest, AnswersFindTheirWaitersThroughRedirects) {
    // clang-format off
    const RedirectCase cases[] = {
        {"answered from where it was asked", "", "/c/1", "<running>"},
        {"redirected to another URL",        "http://h/b.png", "/c/1", "<running>"},
    };
    // clang-format on
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.name);
        LumoUtilityApi* utility = make();
        // Cleared after make(), so index 0 below is this utility's first request.
        gt::reset();
        const QFuture<QString> a = utility->downloadFile("http://h/a.png");
        const QFuture<QString> b = utility->downloadFile("http://h/b.png");
        // While a.png still has a waiter, the answer to its request ends a even when it came from
        // b.png, and b keeps waiting.
        ASSERT_TRUE(gt::answerHttp(0, {true, "/c/1", {}, c.answeredFrom}));
        EXPECT_EQ(outcome(a), c.waiterOfA);
        EXPECT_EQ(outcome(b), c.waiterOfB);
        // Each row uses a utility of its own; deleting it ends b with an empty string.
        delete utility;
    }
    LumoUtilityApi* utility = make();
    gt::reset();
    const QFuture<QString> a = utility->downloadFile("http://h/a.png");
    const QFuture<QString> again = utility->downloadFile("http://h/a.png");
    const QFuture<QString> b = utility->downloadFile("http://h/b.png");
    // This ends both a and again, so request 1, also asked for a.png, is left with no waiter.
    ASSERT_TRUE(gt::answerHttp(0, {true, "/c/a", {}, {}}));
    EXPECT_EQ(outcome(again), "/c/a");
    ASSERT_TRUE(gt::answerHttp(1, {true, "/c/b", {}, "http://h/b.png"}))
        << "asked for a.png, which nobody waits for, and came from b.png";
    EXPECT_EQ(outcome(b), "/c/b");
}

// The HTTP layer answers during the request itself, so the waiter must be registered before the
// request goes out, and the returned future is already finished.
TEST_F(DownloadTest, AnAnswerInsideTheRequestEndsItsFutureBeforeItIsReturned) {
    LumoUtilityApi* utility = make();
    gt::setHttpAnswerInCall([](const gt::HttpCall&) {
        return gt::HttpAnswer{true, "/c/2", {}, {}};
    });
    const QFuture<QString> future = utility->downloadFile("http://h/cached.png");
    EXPECT_EQ(outcome(future), "/c/2");
    gt::setHttpAnswerInCall([](const gt::HttpCall&) {
        return gt::HttpAnswer{true, "/c/3", {}, "http://elsewhere/"};
    });
    EXPECT_EQ(outcome(utility->downloadFile("http://h/redirected.png")), "/c/3")
        << "matched by the URL asked for";
}

TEST_F(DownloadTest, WaitersEndWithNothingWhenTheUtilityGoes) {
    LumoUtilityApi* utility = make();
    const QFuture<QString> future = utility->downloadFile("http://h/a.png");
    // A direct call has no response object behind it, so the slot finds nothing to match.
    QMetaObject::invokeMethod(utility, "_on_downloadDone", Q_ARG(bool, true));
    EXPECT_EQ(outcome(future), "<running>") << "a call without a response changes nothing";
    // Deleting the utility ends every pending waiter with an empty string.
    delete utility;
    EXPECT_EQ(outcome(future), "");
    gt::answerHttp(0, {true, "/c/1", {}, {}});
    EXPECT_EQ(outcome(future), "") << "the answer reaches nobody";
}

// The frame belongs to the channel window, so the save dialog can get a parent. The local clock is
// fixed so that the name made for an unnamed picture is known.
class SaveImageTest : public TransfersTest {
protected:
    SaveImageTest() {
        entry.channelWindow->frame = &frame;
        // SYSTEMTIME lists year, month, weekday, day, hour, minute, second and milliseconds. The
        // generated name uses all but the weekday and the milliseconds, each zero-padded, so
        // minute 3 shows as 03.
        win32::testing::setLocalTime(SYSTEMTIME{2026, 12, 1, 14, 10, 3, 5, 0});
    }
    // Runs before the member frame is destroyed, so the channel window never points at a frame
    // that is gone.
    ~SaveImageTest() override { entry.channelWindow->frame = nullptr; }

    GexFrameWindow frame;
};

// Only a lower-case http prefix counts as a web picture, so the upper-case one goes straight to
// the dialog like a local path. An empty name is replaced by the time-based name.
TEST_F(SaveImageTest, ALocalPictureGoesToTheSaveDialogAboveTheChannel) {
    LumoUtilityApi* utility = start();
    utility->saveAsImage("HTTP://h/a.png", "");
    utility->saveAsImage("/p/a.png", "mine.png");
    EXPECT_TRUE(gt::httpCalls().isEmpty()) << "the prefix test counts case";
    EXPECT_EQ(images.saver->calls.calls(),
              (QStringList{"saveAs(HTTP://h/a.png,parent,,20261214100305)",
                           "saveAs(/p/a.png,parent,,mine.png)"}));
    EXPECT_EQ(images.saver->parents.front(), &frame);
}

// Web pictures are first fetched with tag channelpicture and cache policy 3. The dialog opens only
// when the answer arrives, with the cached file and either the page's name or the time-based one.
// A failed download opens nothing.
TEST_F(SaveImageTest, AWebPictureIsDownloadedFirstAndKeepsThePagesName) {
    LumoUtilityApi* utility = start();
    utility->saveAsImage("https://h/a.png", "b.png");
    utility->saveAsImage("http://h/c.png", "");
    utility->saveAsImage("https://h/d.png", "d.png");
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].tag, "channelpicture");
    EXPECT_EQ(calls[0].cachePolicy, 3);
    EXPECT_TRUE(images.saver->calls.calls().isEmpty());
    ASSERT_TRUE(gt::answerHttp(0, {true, "/c/1", {}, {}}));
    ASSERT_TRUE(gt::answerHttp(1, {true, "/c/2", {}, {}}));
    ASSERT_TRUE(gt::answerHttp(2, {false, "/c/3", {}, {}}));
    EXPECT_EQ(images.saver->calls.calls(),
              (QStringList{"saveAs(/c/1,parent,,b.png)", "saveAs(/c/2,parent,,20261214100305)"}))
        << "nothing for a failed download";

    images.saver->calls.clear();
    gt::setHttpAnswerInCall([](const gt::HttpCall&) {
        return gt::HttpAnswer{true, "/c/4", {}, {}};
    });
    utility->saveAsImage("https://h/a.png", "b.png");
    EXPECT_EQ(images.saver->calls.calls(), QStringList{"saveAs(/c/4,parent,,b.png)"})
        << "answered inside the request";
}

// A null frame is passed on as no parent. With the ILumoUtilityEx interface cleared, saving does
// nothing, so the count stays at one.
TEST_F(SaveImageTest, WithoutAFrameTheDialogHasNoParentAndWithoutTheDialogNothingHappens) {
    LumoUtilityApi* utility = start();
    entry.channelWindow->frame = nullptr;
    utility->saveAsImage("/p/a.png", "x.png");
    EXPECT_EQ(images.saver->calls.calls(), QStringList{"saveAs(/p/a.png,null,,x.png)"});
    client::testing::setServiceInterface("com.lumo.commonservice",
                                         kz_interface_id<ILumoUtilityEx>::text(), nullptr);
    utility->saveAsImage("/p/b.png", "y.png");
    EXPECT_EQ(images.saver->calls.calls().size(), 1);
}

}  // namespace
