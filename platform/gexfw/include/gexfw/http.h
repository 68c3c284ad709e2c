// The UI framework's HTTP manager. A request goes out through the manager's disk cache;
// its answer calls the receiver's slot with one bool (true on success), the response
// object being the sender. The manager owns each response and deletes it some time after
// its answer; a receiver that is gone by then hears nothing. GUI thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

namespace gexfw::detail {
struct HttpAnswerer;
}

class KZHttpRequest {
public:
    // The manager's cache policies. Their meaning is the manager's; callers pass the
    // numbers they were given.
    enum KzHttpCachePolicy : int {};

    KZHttpRequest(const QString& url, const QString& tag, KzHttpCachePolicy policy, bool flag);

    void setHttps(bool https);
    // Headers go out in the order added.
    void addHeader(const QString& name, const QString& value);
    void setBody(const QByteArray& body);

    const QString& url() const { return m_url; }
    const QString& tag() const { return m_tag; }
    KzHttpCachePolicy cachePolicy() const { return m_policy; }
    bool flag() const { return m_flag; }
    bool isHttps() const { return m_https; }
    const QList<QPair<QString, QString>>& headers() const { return m_headers; }
    const QByteArray& body() const { return m_body; }

private:
    QString m_url;
    QString m_tag;
    KzHttpCachePolicy m_policy;
    bool m_flag;
    bool m_https = false;
    QList<QPair<QString, QString>> m_headers;
    QByteArray m_body;
};

class KZHttpResponse : public QObject {
    Q_OBJECT
public:
    ~KZHttpResponse() override;

    // The URL the answer came from: the one requested, or where a redirect led.
    QString getUrl() const { return m_url; }
    // The local file holding the cached body.
    QString cacheFileName() const { return m_cacheFile; }
    // The body; what was read is gone.
    QByteArray readAll();

signals:
    // The manager connects it to the receiver's slot.
    void finished(bool succeed);

private:
    explicit KZHttpResponse(const QString& url);
    friend class KZHttpManager;
    friend struct gexfw::detail::HttpAnswerer;

    QString m_url;
    QString m_cacheFile;
    QByteArray m_body;
    bool m_answered = false;
};

class KZHttpManager {
public:
    // Fetches `url` through the cache and calls the receiver's `slot` (as SLOT() writes
    // it) with the answer; an answer from the cache may come inside this call. Null when
    // the slot cannot be connected.
    static KZHttpResponse* getCachedResponse(const QString& url, const QString& tag,
                                             QObject* receiver, const char* slot,
                                             KZHttpRequest::KzHttpCachePolicy policy);
    // Sends the request, which the manager takes over, and calls the receiver's `slot`
    // with the answer, possibly inside this call. Null (the request deleted) when the
    // slot cannot be connected.
    static KZHttpResponse* get(KZHttpRequest* request, QObject* receiver, const char* slot);
    // Fetches `url` past the cache and calls the receiver's `slot` (as SLOT() writes it)
    // with the answer, which comes later from the event loop. Null when the slot cannot be
    // connected.
    static KZHttpResponse* getNocachedResponse(const QString& url, const QString& tag,
                                               QObject* receiver, const char* slot);
    // The folder of the manager's disk cache.
    static QString getCacheRootPath();
    // The name of the file under the cache's folders that holds the answer for `url`.
    static QString getUrlCacheFile(const QString& url);
};
