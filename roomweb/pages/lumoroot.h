// The root object "Lumo" that pages see: one per channel entry, made without page
// services; init makes them once, as children of the root that the root also holds by
// shared pointers. Pages reach each service as a property of the root named after it.
//
// The transport services of the factories belong to the shared pointers that hold them
// (the page's, and for createTransServiceById the root's cache): while the root lives
// they are its children; when it goes, those still held are detached from the client and
// left to their last pointer, so each is deleted exactly once. GUI thread only.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <map>

#include "kzbase/commgr.h"
#include "roomweb/pages/lumotransservice.h"

Q_DECLARE_METATYPE(QSharedPointer<LumoTransService>)

class LumoRoot : public QObject {
    Q_OBJECT
    Q_PROPERTY(int sdkVersion READ sdkVersion)
    Q_PROPERTY(QString lumoVersion READ lumoVersion)
    Q_PROPERTY(qreal myUid READ myUid)
    Q_PROPERTY(QString quarnVersion READ quarnVersion)
    Q_PROPERTY(bool canOpenShareDlg READ canOpenShareDlg)
    Q_PROPERTY(QString comSdkVersion READ comSdkVersion)
    Q_PROPERTY(bool is64bitUid READ is64bitUid)
    Q_PROPERTY(QObject* Channel READ channel)
public:
    explicit LumoRoot(QObject* parent = nullptr);
    ~LumoRoot() override;

    // Makes the page services once; later calls change nothing.
    void init(comptr<IKZComRoot> comRoot);
    bool isInited() const { return m_inited; }

    int sdkVersion() const { return 0; }
    QString lumoVersion() const;
    qreal myUid() const;
    // The web component's version: the plain number from 2100000000 on, else "a.b.c.0".
    QString quarnVersion() const;
    bool canOpenShareDlg() const { return true; }
    QString comSdkVersion() const;
    bool is64bitUid() const { return true; }
    // The child named "Channel"; null before init.
    QObject* channel() const;

    // The app's own mappings of its page folders, which pages can neither replace nor
    // remove. Requests for the origin `url` are answered from the folder `local`.
    void mapOwnResource(const QString& local, const QString& url);
    void unmapOwnResource(const QString& local, const QString& url);

    // The OSR host's service went down.
    void notifyHostExit();

    Q_INVOKABLE QSharedPointer<LumoTransService> createTransService();
    Q_INVOKABLE QSharedPointer<LumoTransService> createTransServiceById(uint id);
    // Only a folder of the JavaScript package, of the web component or of the client's
    // cache, onto an http(s) address outside the app's own origins.
    Q_INVOKABLE void mapLocalResource(QString localResource, QString urlResource);
    Q_INVOKABLE void unmapLocalResource(QString localResource, QString urlResource);
    Q_INVOKABLE void log(int level, QString filterName, QString str);
    Q_INVOKABLE void log2(int level, QString filterName, QString str);
    // Starts the client's feedback program with plain file names or files of the client's
    // log folder; anything else is refused with a log line.
    Q_INVOKABLE void feedBack(QStringList fileNames, QString content);
    Q_INVOKABLE qint64 getServerTime();
    Q_INVOKABLE QSharedPointer<LumoTransService> createInnerTransService();
    Q_INVOKABLE void checkOsrProcess();
    Q_INVOKABLE QString jsResourceDir();
    Q_INVOKABLE void sceneReport(QString data);

signals:
    void onError(int result, QString func);
    void sigLumoHostExit();

private:
    QSharedPointer<LumoTransService> _createTransService(const char* serviceName);
    // The folders that pages may map, without a trailing separator.
    QStringList _mappableFolders() const;
    // True when `url` is an http(s) address whose origin the app does not map itself;
    // logs the refusal of `what` otherwise.
    bool _isPageUrl(const char* what, const QString& url) const;

    bool m_inited = false;
    std::map<quint32, QSharedPointer<LumoTransService>> m_transServicesById;
    QSharedPointer<QObject> m_channel;
    QSharedPointer<QObject> m_configCenter;
    QSharedPointer<QObject> m_ticket;
    QSharedPointer<QObject> m_utility;
    QSharedPointer<QObject> m_windowsApi;
    QSharedPointer<QObject> m_urlCheck;
    QSharedPointer<QObject> m_report;
    QSharedPointer<QObject> m_sharedConfig;
    QSharedPointer<QObject> m_friendModule;
    QSharedPointer<QObject> m_overlay;
    QSharedPointer<QObject> m_cefConfig;
    QSharedPointer<QObject> m_tarrow;
};
