// The HTTP manager's requests as tests see and answer them, and the nine-patch rule.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <memory>

#include "gexfw/drawutil.h"
#include "gexfw/http.h"
#include "gexfw/testing.h"

namespace gt = gexfw::testing;

namespace {

// Hears answers as a receiver of the manager does: through the sender.
class HttpReceiver : public QObject {
    Q_OBJECT
public:
    // Each answer is recorded as "ok|failed url cacheFile body".
    QStringList heard;
    // Set when the answer arrives while inCall is set, that is, during KZHttpManager::get.
    bool answeredInCall = false;
    bool inCall = false;

public slots:
    void onDone(bool succeed) {
        // The answering KZHttpResponse is the sender; readAll yields the body.
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        answeredInCall = inCall;
        heard << QStringLiteral("%1 %2 %3 %4")
                     .arg(succeed ? "ok" : "failed", response->getUrl(), response->cacheFileName(),
                          QString::fromLatin1(response->readAll()));
    }
};

TEST(HttpManager, AnUncachedRequestIsRecordedAndAnsweredLater) {
    HttpReceiver receiver;
    QPointer<KZHttpResponse> response =
        KZHttpManager::getNocachedResponse("https://h/a", "tag", &receiver, SLOT(onDone(bool)));
    ASSERT_TRUE(response);
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, "getNocachedResponse");
    EXPECT_EQ(calls[0].url, "https://h/a");
    EXPECT_EQ(calls[0].tag, "tag");
    // Nothing is delivered until answerHttp answers request index 0.
    EXPECT_TRUE(receiver.heard.isEmpty());
    gt::HttpAnswer answer;
    answer.body = "b";
    ASSERT_TRUE(gt::answerHttp(0, answer));
    // A default HttpAnswer succeeds; the empty cache name leaves two spaces before the body.
    EXPECT_EQ(receiver.heard, QStringList{"ok https://h/a  b"});
}

TEST(HttpManager, AnswersACachedRequestLaterFromWhereItEnded) {
    HttpReceiver receiver;
    QPointer<KZHttpResponse> response =
        KZHttpManager::getCachedResponse("http://h/a.png", "tag", &receiver, SLOT(onDone(bool)),
                                         static_cast<KZHttpRequest::KzHttpCachePolicy>(3));
    ASSERT_TRUE(response);
    ASSERT_EQ(gt::httpCalls().size(), 1);
    const gt::HttpCall call = gt::httpCalls()[0];
    EXPECT_EQ(call.kind, "getCachedResponse");
    EXPECT_EQ(call.url, "http://h/a.png");
    EXPECT_EQ(call.tag, "tag");
    // The cache policy is recorded as its integer value.
    EXPECT_EQ(call.cachePolicy, 3);
    EXPECT_EQ(call.receiver, &receiver);
    EXPECT_EQ(call.response, response);
    EXPECT_TRUE(receiver.heard.isEmpty());

    // The fields are success, cache file, body and url. getUrl then reports the answer's url
    // rather than the requested one.
    EXPECT_TRUE(gt::answerHttp(0, {true, "/c/1", {}, "http://h/b.png"}));
    EXPECT_EQ(receiver.heard, QStringList{"ok http://h/b.png /c/1 "});
    // Answering the same index again fails.
    EXPECT_FALSE(gt::answerHttp(0, {})) << "one answer per request";
    // The response is deleted later, so it is gone once deferred deletes are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(response) << "deleted after its answer";
    // Index 1 was never requested.
    EXPECT_FALSE(gt::answerHttp(1, {}));
}

TEST(HttpManager, AnswersAnUncachedRequestWhenTestsSay) {
    HttpReceiver receiver;
    ASSERT_TRUE(KZHttpManager::getNocachedResponse("https://h/q?t=1", "bubble", &receiver,
                                                   SLOT(onDone(bool))));
    ASSERT_EQ(gt::httpCalls().size(), 1);
    EXPECT_EQ(gt::httpCalls()[0].kind, "getNocachedResponse");
    EXPECT_EQ(gt::httpCalls()[0].tag, "bubble");
    EXPECT_TRUE(gt::answerHttp(0, {true, {}, "{}", {}}));
    EXPECT_EQ(receiver.heard, QStringList{"ok https://h/q?t=1  {}"});
    // A null slot is refused, and the call returns null.
    EXPECT_FALSE(KZHttpManager::getNocachedResponse("https://h/q", "bubble", &receiver, nullptr));
}

TEST(HttpManager, SendsARequestItTakesOverAndMayAnswerInTheCall) {
    HttpReceiver receiver;
    // With this set, each get is answered synchronously inside the call, and here it fails with a
    // body naming the url.
    gt::setHttpAnswerInCall([&](const gt::HttpCall& call) {
        EXPECT_TRUE(receiver.inCall);
        return gt::HttpAnswer{false, {}, "body of " + call.url.toLatin1(), {}};
    });
    auto* request = new KZHttpRequest("https://f/up", "T",
                                      static_cast<KZHttpRequest::KzHttpCachePolicy>(0), true);
    request->setHttps(true);
    request->addHeader("B", "2");
    request->addHeader("A", "1");
    request->setBody("xyz");
    receiver.inCall = true;
    KZHttpResponse* response = KZHttpManager::get(request, &receiver, SLOT(onDone(bool)));
    receiver.inCall = false;
    EXPECT_NE(response, nullptr);
    EXPECT_TRUE(receiver.answeredInCall);
    EXPECT_EQ(receiver.heard, QStringList{"failed https://f/up  body of https://f/up"});
    const gt::HttpCall call = gt::httpCalls().value(0);
    EXPECT_EQ(call.kind, "get");
    EXPECT_TRUE(call.https);
    EXPECT_TRUE(call.flag);
    EXPECT_EQ(call.tag, "T");
    EXPECT_EQ(call.body, "xyz");
    // Headers are kept in insertion order, not sorted.
    EXPECT_EQ(call.headers, (QList<QPair<QString, QString>>{{"B", "2"}, {"A", "1"}}));
    // A null request and a slot the receiver lacks both return nullptr.
    EXPECT_EQ(KZHttpManager::get(nullptr, &receiver, SLOT(onDone(bool))), nullptr);
    EXPECT_EQ(KZHttpManager::get(new KZHttpRequest("u", "t", {}, false), &receiver,
                                 SLOT(noSuchSlot(bool))),
              nullptr);
}

TEST(HttpManager, AReceiverGoneHearsNothingAndResetDeletesWaitingResponses) {
    auto receiver = std::make_unique<HttpReceiver>();
    QPointer<KZHttpResponse> waiting =
        KZHttpManager::getCachedResponse("u", "t", receiver.get(), SLOT(onDone(bool)), {});
    receiver.reset();
    // Delivery to a deleted receiver still counts as answered.
    EXPECT_TRUE(gt::answerHttp(0, {})) << "answered, to nobody";
    HttpReceiver other;
    QPointer<KZHttpResponse> open =
        KZHttpManager::getCachedResponse("v", "t", &other, SLOT(onDone(bool)), {});
    // Reset deletes both responses, the answered one and the open one, clears the call records,
    // and delivers nothing to `other`.
    gt::reset();
    EXPECT_FALSE(open);
    EXPECT_FALSE(waiting);
    EXPECT_TRUE(gt::httpCalls().isEmpty());
    EXPECT_TRUE(other.heard.isEmpty());
}

// A picture of `width` x 4 with opaque black markers in the top row at `markers`.
QPixmap withMarkers(int width, std::initializer_list<int> markers) {
    QImage image(width, 4, QImage::Format_ARGB32);
    // Transparent fill leaves only the marker pixels opaque.
    image.fill(Qt::transparent);
    for (int x : markers)
        image.setPixel(x, 0, qRgba(0, 0, 0, 255));
    return QPixmap::fromImage(image);
}

TEST(NinePatch, MarkersInTheTopRowCloseTheBordersUnlessTestsRuleOtherwise) {
    // Without markers the picture is not nine-patch and its margins are null; a null pixmap is not
    // nine-patch either.
    EXPECT_FALSE(GexDrawUtil::isNinePatchsPixmap(withMarkers(20, {}), 0));
    EXPECT_EQ(GexDrawUtil::calcPixmapMargins(withMarkers(20, {})), QMargins());
    EXPECT_FALSE(GexDrawUtil::isNinePatchsPixmap(QPixmap(), 0));
    EXPECT_TRUE(GexDrawUtil::isNinePatchsPixmap(withMarkers(20, {3, 12}), 0));
    // Left is the first marker's x (3) and right is 20 − 1 − 12 = 7 from the last; middle markers
    // are ignored, and the top row gives no top or bottom margin.
    EXPECT_EQ(GexDrawUtil::calcPixmapMargins(withMarkers(20, {3, 5, 12})), QMargins(3, 0, 7, 0));
    // One marker at x 19 gives left 19 and right 20 − 1 − 19 = 0.
    EXPECT_EQ(GexDrawUtil::calcPixmapMargins(withMarkers(20, {19})), QMargins(19, 0, 0, 0));

    gt::setNinePatchRule([](const QImage& image) -> std::optional<QMargins> {
        if (image.width() != 7)
            return std::nullopt;
        return QMargins(1, 2, 3, 4);
    });
    // Once a rule is set, it decides: nullopt means not nine-patch even with markers, and any
    // margins make the picture nine-patch without markers.
    EXPECT_FALSE(GexDrawUtil::isNinePatchsPixmap(withMarkers(20, {3}), 0));
    EXPECT_TRUE(GexDrawUtil::isNinePatchsPixmap(withMarkers(7, {}), 0));
    EXPECT_EQ(GexDrawUtil::calcPixmapMargins(withMarkers(7, {})), QMargins(1, 2, 3, 4));
    gt::reset();
    EXPECT_TRUE(GexDrawUtil::isNinePatchsPixmap(withMarkers(20, {3}), 0)) << "own rule again";
}

}  // namespace

#include "http_tests.moc"
