// The HTTP manager with nothing on the wire: each request is recorded with its response,
// and tests answer it, later through answerHttp or inside the call through an answer set
// beforehand.
#include "gexfw/http.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QMutexLocker>
#include <memory>
#include <utility>
#include <vector>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace gexfw::detail {

struct HttpAnswerer {
    // Gives the response its answer and calls its receiver; false when it had one.
    static bool answer(KZHttpResponse* response, const QString& requested,
                       const gexfw::testing::HttpAnswer& answer) {
        if (!response || response->m_answered)
            return false;
        response->m_answered = true;
        response->m_url = answer.url.isEmpty() ? requested : answer.url;
        response->m_cacheFile = answer.cacheFile;
        response->m_body = answer.body;
        emit response->finished(answer.success);
        response->deleteLater();
        return true;
    }
    static KZHttpResponse* make(const QString& url) { return new KZHttpResponse(url); }
};

}  // namespace gexfw::detail

namespace {

using gexfw::testing::HttpAnswer;
using gexfw::testing::HttpCall;

struct HttpState {
    QMutex mutex;
    std::function<HttpAnswer(const HttpCall&)> answerInCall;
    // Every response made and not yet deleted, so that reset() can delete them.
    std::vector<QPointer<KZHttpResponse>> responses;
    platform::Recorder<HttpCall, QList<HttpCall>> calls;
    QString cacheRoot;
    platform::Recorder<QString, QStringList> cacheCalls;
};

HttpState& state() {
    static auto* s = new HttpState;
    return *s;
}

// Records the call with a new response connected to the receiver, and answers it at once
// when tests said so. Null when the slot cannot be connected.
KZHttpResponse* request(HttpCall call, QObject* receiver, const char* slot) {
    if (!receiver || !slot)
        return nullptr;
    KZHttpResponse* response = gexfw::detail::HttpAnswerer::make(call.url);
    if (!QObject::connect(response, SIGNAL(finished(bool)), receiver, slot)) {
        delete response;
        return nullptr;
    }
    call.receiver = receiver;
    call.slot = QString::fromLatin1(slot);
    call.response = response;
    HttpState& s = state();
    std::function<HttpAnswer(const HttpCall&)> answer;
    {
        QMutexLocker lock(&s.mutex);
        s.responses.push_back(response);
        answer = s.answerInCall;
    }
    s.calls.record(call);
    if (answer)
        gexfw::detail::HttpAnswerer::answer(response, call.url, answer(call));
    return response;
}

}  // namespace

KZHttpRequest::KZHttpRequest(const QString& url, const QString& tag, KzHttpCachePolicy policy,
                             bool flag)
    : m_url(url), m_tag(tag), m_policy(policy), m_flag(flag) {}

void KZHttpRequest::setHttps(bool https) {
    m_https = https;
}

void KZHttpRequest::addHeader(const QString& name, const QString& value) {
    m_headers.append({name, value});
}

void KZHttpRequest::setBody(const QByteArray& body) {
    m_body = body;
}

KZHttpResponse::KZHttpResponse(const QString& url) : m_url(url) {}

KZHttpResponse::~KZHttpResponse() = default;

QByteArray KZHttpResponse::readAll() {
    return std::exchange(m_body, QByteArray());
}

// Partly emulated: nothing is fetched or cached; tests answer.
KZHttpResponse* KZHttpManager::getCachedResponse(const QString& url, const QString& tag,
                                                 QObject* receiver, const char* slot,
                                                 KZHttpRequest::KzHttpCachePolicy policy) {
    HttpCall call;
    call.kind = QStringLiteral("getCachedResponse");
    call.url = url;
    call.tag = tag;
    call.cachePolicy = policy;
    return request(call, receiver, slot);
}

// Partly emulated: nothing is sent; tests answer.
KZHttpResponse* KZHttpManager::get(KZHttpRequest* sent, QObject* receiver, const char* slot) {
    std::unique_ptr<KZHttpRequest> taken(sent);
    if (!taken)
        return nullptr;
    HttpCall call;
    call.kind = QStringLiteral("get");
    call.url = taken->url();
    call.tag = taken->tag();
    call.cachePolicy = taken->cachePolicy();
    call.flag = taken->flag();
    call.https = taken->isHttps();
    call.headers = taken->headers();
    call.body = taken->body();
    return request(call, receiver, slot);
}

// Partly emulated: nothing is fetched; tests answer.
KZHttpResponse* KZHttpManager::getNocachedResponse(const QString& url, const QString& tag,
                                                   QObject* receiver, const char* slot) {
    HttpCall call;
    call.kind = QStringLiteral("getNocachedResponse");
    call.url = url;
    call.tag = tag;
    return request(call, receiver, slot);
}

// Partly emulated: the folder tests set, kept nowhere else.
QString KZHttpManager::getCacheRootPath() {
    HttpState& s = state();
    s.cacheCalls.record(QStringLiteral("getCacheRootPath"));
    QMutexLocker lock(&s.mutex);
    return s.cacheRoot;
}

// Partly emulated: the name is the MD5 text of the URL's UTF-8 bytes.
QString KZHttpManager::getUrlCacheFile(const QString& url) {
    state().cacheCalls.record(QStringLiteral("getUrlCacheFile(%1)").arg(url));
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex());
}

namespace gexfw::detail {

void recordCacheCall(const QString& call) {
    state().cacheCalls.record(call);
}

}  // namespace gexfw::detail

namespace gexfw::testing {

void setHttpCacheRoot(const QString& folder) {
    HttpState& s = state();
    QMutexLocker lock(&s.mutex);
    s.cacheRoot = folder;
}

QStringList cacheCalls() {
    return state().cacheCalls.calls();
}

QList<HttpCall> httpCalls() {
    return state().calls.calls();
}

int lastHttpCall(const QString& tag) {
    const QList<HttpCall> calls = httpCalls();
    for (int i = calls.size() - 1; i >= 0; --i)
        if (calls[i].tag == tag)
            return i;
    return -1;
}

bool answerHttp(int index, const HttpAnswer& answer) {
    const QList<HttpCall> calls = httpCalls();
    if (index < 0 || index >= calls.size())
        return false;
    return detail::HttpAnswerer::answer(calls[index].response.data(), calls[index].url, answer);
}

void setHttpAnswerInCall(std::function<HttpAnswer(const HttpCall&)> answer) {
    HttpState& s = state();
    QMutexLocker lock(&s.mutex);
    s.answerInCall = std::move(answer);
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetHttp() {
    HttpState& s = state();
    std::vector<QPointer<KZHttpResponse>> responses;
    {
        QMutexLocker lock(&s.mutex);
        s.answerInCall = nullptr;
        s.cacheRoot.clear();
        responses.swap(s.responses);
    }
    for (const QPointer<KZHttpResponse>& response : responses)
        delete response.data();
    s.calls.reset();
    s.cacheCalls.reset();
}

}  // namespace gexfw::detail
