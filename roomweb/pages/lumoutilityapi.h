// The page service "Utility": one per channel entry, made by the root object with the
// root as parent and deleted with it. Pages reach local files, the clipboard, captures,
// transfers, hot keys, client settings and a set of channel, user, VIP and machine
// queries through it.
//
// One class, declared once here, with its members grouped by concern in their own
// files: lumoutilityapi.cpp (construction and the thin members), lumoutilityapi_hotkeys.cpp,
// lumoutilityapi_settings.cpp, lumoutilityapi_queries.cpp (channel, user and VIP queries),
// lumoutilityapi_transfers.cpp (downloads, uploads, captures, pictures),
// lumoutilityapi_clipboard.cpp, lumoutilityapi_files.cpp (local files and folders),
// lumoutilityapi_testini.cpp (the test INI file and the graphics capability file) and
// lumoutilityapi_commands.cpp (links, client windows and client commands). The order of the members
// below is the order pages see in the meta-object: signals, private slots, then the invokable
// methods.
//
// Every member that calls the client looks up its service afresh, through the component
// root of the app when there is an app, and answers its default without one. GUI
// thread only, except where a member says otherwise.
#pragma once

#include <windows.h>

#include <QByteArray>
#include <QFuture>
#include <QFutureInterface>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kzbase/sigslot.h"

class KZHttpResponse;
class LumoKzSettings;
class QPixmap;

// The receiver of one registered hot key, called by the client by slot name; its
// destructor withdraws its registration. Its parent is the Utility object.
class FHotkey : public QObject {
    Q_OBJECT
public:
    FHotkey(quint32 modifier, quint32 virtualKey, QObject* parent);
    ~FHotkey() override;

public slots:
    void on_hotkeyActivated();
};

class LumoUtilityApi : public QObject, public sigslot::has_slots {
    Q_OBJECT
    Q_PROPERTY(QString testiniPath READ testiniPath)
public:
    // Sets the parent's property "Utility" to this object, connects the client's
    // user-information replies and makes the setting-tag notifier (a child of the
    // parent; owned here when there is no parent).
    explicit LumoUtilityApi(QObject* parent);
    ~LumoUtilityApi() override;

    QString testiniPath() const;

    // The number that tells this object's user-information queries from another's:
    // unique among the objects of the process.
    quint32 identity() const { return m_identity; }

signals:
    void userInfoArrived(quint32 res, QString json);
    void imgUplaodDone(quint32 id, QString imgUrl);
    void folderSelected(QString folder);
    void registerSettingTagChanged(QString tagName);
    void hotkeyActivated(quint32 modifierKey, quint32 virtualKey);

private slots:
    void _on_saveAsImgDownload_done(bool succeed);
    void _on_downloadDone(bool succeed);
    void on_uploadResponse(bool succ);
    void onSettingConfigChanged();
    void onSettingConfigChangedEx(QString tagName);
    void on_screenCaptureSuccess();
    void on_screenCaptureFailed();
    void on_screenCaptureCancel();

public:
    Q_INVOKABLE void openLink(QString url, bool needLogin);
    Q_INVOKABLE void openUrl(QString url, bool needTicket);
    Q_INVOKABLE void openGlimmerdomeTab(QString joinInfo);
    Q_INVOKABLE void openFashionShowWeb(QString url);
    Q_INVOKABLE void saveAsImage(QString fromPath, QString fileName);
    Q_INVOKABLE QString getFileData(QString smiliesKey);
    Q_INVOKABLE QString getMessageNickColor(qreal uid, bool isPublicMessage);
    Q_INVOKABLE QVariantMap getLianghaoData(quint32 lianghao);
    Q_INVOKABLE bool copyToClipBoard(QVariantMap expend);
    Q_INVOKABLE QVariantMap getVipPrettyNumInfo(quint32 lianghao);
    Q_INVOKABLE void joinTemplateWithData(QString jsonArgs);
    Q_INVOKABLE quint32 getSubChannelUserCount();
    Q_INVOKABLE quint32 getFromId();
    Q_INVOKABLE quint32 getCurrentSubChannelId();
    Q_INVOKABLE QString getLumoNumber(qreal uid);
    Q_INVOKABLE bool isModuleLoaded(QString dll);
    Q_INVOKABLE QString componentDataPath(QString componentName);
    Q_INVOKABLE bool isAuthGameChannel();
    Q_INVOKABLE void registerTagChangeNotify(QString tagName);
    Q_INVOKABLE QString kzSettingTagValue(QString settingTag, QString tag, QString defaultValue);
    Q_INVOKABLE void kzSettingSetTagValue(QString settingTag, QString tag, QString value);
    Q_INVOKABLE QFuture<QString> downloadFile(QString url);
    Q_INVOKABLE bool isVipSignFace(QString faceKey);
    Q_INVOKABLE QVariantMap lmrFormatNinePatchsImgProcess(QString localImgFile);
    Q_INVOKABLE void showUserInfoFrame(qreal uid);
    Q_INVOKABLE QString stdToUtf8(QString str);
    Q_INVOKABLE QString getMac();
    Q_INVOKABLE QString getFilterMsg(QString msg);
    Q_INVOKABLE void copyTextToClipboard(QString text);
    Q_INVOKABLE QString readFromClipBoard();
    Q_INVOKABLE void queryUsersInfosByWebDb(QVariantList uids, bool isAll, QVariantList props);
    Q_INVOKABLE void Copy(QString innerHTML);
    Q_INVOKABLE QString getQuarnVersion();
    Q_INVOKABLE QString getQuarnName();
    Q_INVOKABLE void openSharedDialog(QString innerHTML);
    Q_INVOKABLE void debusCall(QString serviceName, QString interfaceName, QString methodName,
                               QVariantList list);
    Q_INVOKABLE void openVipClientWindow();
    Q_INVOKABLE bool checkLocalPath(QString path, bool noCreate);
    Q_INVOKABLE void openFolderDialog(QString title, QString defaultPath);
    Q_INVOKABLE QString getBusinessPath();
    Q_INVOKABLE QString mapRemoteRcUrlToLocalDir(QString remoteRcUrl);
    Q_INVOKABLE QString readFileData(QString fileName);
    Q_INVOKABLE QStringList getFileList(QString foldName);
    Q_INVOKABLE bool deleteFileOrDirectory(QString path);
    Q_INVOKABLE QVariantMap processPic10(QString localImgFile);
    Q_INVOKABLE void handleExtraInfo(QString linkValue);
    Q_INVOKABLE QVariantMap uploadImage(QVariantMap imageParam);
    Q_INVOKABLE QVariantMap getSystemInfo();
    Q_INVOKABLE void sendAntiReportReq();
    Q_INVOKABLE quint32 uploadFile(QString filePath, QString saveFileName, QString bucket);
    Q_INVOKABLE QVariantMap screenCapture(QString savePath);
    Q_INVOKABLE QVariantMap areaCapture(int x, int y, int width, int height, QString savePath);
    Q_INVOKABLE QVariantMap areaCapture2(int x, int y, int width, int height);
    Q_INVOKABLE void openMessageBox(QString title, QString content);
    Q_INVOKABLE void openWaringBox(QString title, QString content);
    Q_INVOKABLE quint32 getLevelFromPoints(quint32 points);
    Q_INVOKABLE int getLevelIconIndeFromPoints(quint32 points);
    Q_INVOKABLE QVariantMap getClientRect(quint32 hwnd);
    Q_INVOKABLE QString getAppPath(QString name);
    Q_INVOKABLE QString readTextFile(QString filepath);
    Q_INVOKABLE bool fsExists(QString filepath);
    Q_INVOKABLE QFuture<bool> unzipFileToDisk(QString filepath, QString dirpath);
    Q_INVOKABLE QVariantMap makeWaterMarkImage(QVariantMap imageParam);
    Q_INVOKABLE QFuture<QString> captureScreen();
    Q_INVOKABLE bool registerHotkey(quint32 modifierKey, quint32 virtualKey);
    Q_INVOKABLE void removeHotkey(quint32 modifierKey, quint32 virtualKey);
    Q_INVOKABLE QByteArray readBinaryFile(QString filepath);
    Q_INVOKABLE bool writeBinaryFile(QString filepath, QByteArray content, QString mode);
    Q_INVOKABLE bool deleteFile(QString filepath);
    Q_INVOKABLE quint32 curComVer(quint32 comId);
    Q_INVOKABLE QVariantMap getTestIniInfo(QString contentKey);
    Q_INVOKABLE QString getTestIniAllInfo();
    Q_INVOKABLE bool isDX9Supported();
    Q_INVOKABLE bool isDX11Supported();

private:
    // The client's reply to a user-information query, for this object or another.
    void _on_userInfoReplied(uint32_t res, const std::string& json, const std::string& context);

    // ---- Transfers and captures (lumoutilityapi_transfers.cpp) ----
    // Sends `content` as the file part of an upload form; the upload's id, or 0 when
    // nothing was sent.
    quint32 sendUploadRequest(const QByteArray& content, const QString& name,
                              const QString& bucket);
    // Asks the HTTP manager through `call`; `values` go onto the response as dynamic
    // properties, and stand for them while the manager answers inside the call.
    KZHttpResponse* _requestHttp(const QVariantMap& values,
                                 const std::function<KZHttpResponse*()>& call);
    // The response's property `name`, or the value meant for it when it answers inside
    // the call that made it.
    QVariant _responseValue(const QObject* response, const char* name) const;
    // The path a capture for screenCapture and areaCapture answers with (the page's own,
    // or the default capture file for an empty one), and in `target` the checked file to
    // write: empty for a page's path outside the allowed folders and the capture folder,
    // and for the default without an application-data folder (refused without a grab).
    QString _capturePath(const QString& savePath, QString& target);
    // Ends the pending interactive capture with `result`; nothing when none is pending.
    void _finishCapture(const QString& result);
    // Ends everything still waiting: downloads with "", a capture with "Canceled".
    void _endTransfers();

    // A Windows critical section for the life of the object; declared first, so that it
    // goes last.
    class CriticalSection {
    public:
        CriticalSection() { InitializeCriticalSection(&m_section); }
        ~CriticalSection() { DeleteCriticalSection(&m_section); }
        CriticalSection(const CriticalSection&) = delete;
        CriticalSection& operator=(const CriticalSection&) = delete;
        CRITICAL_SECTION* get() { return &m_section; }

    private:
        CRITICAL_SECTION m_section;
    };

    // Guards m_pendingDownloads; re-entered by its owner when an answer comes inside the
    // request.
    CriticalSection m_pendingDownloadsLock;
    // One entry per download still waiting for its answer, several per URL in call order.
    std::multimap<QString, QFutureInterface<QString>> m_pendingDownloads;
    QPointer<LumoKzSettings> m_settingsNotifier;
    // The notifier of a Utility made without a parent, which nothing else would delete.
    std::unique_ptr<LumoKzSettings> m_ownedSettingsNotifier;
    QFutureInterface<QString> m_pendingCapture;
    // The dynamic properties meant for the response of the HTTP request being made now:
    // the manager may answer inside the call, before they are set on the response.
    QVariantMap m_requestInCall;
    // Registered hot keys by (modifier << 32) | virtual key; each value owns its FHotkey.
    QMap<quint64, QSharedPointer<QObject>> m_hotkeys;
    const quint32 m_identity;
};
