// A browser of the CEF wrapper: its CEF id, its native window and its life.
#pragma once

#include <QObject>
#include <QString>

class LumoCefBrowser : public QObject {
    Q_OBJECT
public:
    explicit LumoCefBrowser(const QString& url, QObject* parent = nullptr);
    ~LumoCefBrowser() override;

    int cefId() const { return m_cefId; }
    QString url() const { return m_url; }
    bool isClosed() const { return m_closed; }

    void close();
    void focusBrowser();

signals:
    void closed();

private:
    int m_cefId;
    QString m_url;
    bool m_closed = false;
};
