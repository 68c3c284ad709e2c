// The page object "Friend", the entry of the friend-making module. The root object makes
// it with itself as parent and initialises it at once. Making it reads the module's
// configuration and loads the module lists (services manager, image factory, leave-channel
// proxy, broadcaster bridge); once the channel is joined it publishes "RoleHeartBeat",
// "LumoAnchorLogic" and "LeaveChannelProxy" as dynamic properties. Pages also get screen
// and area captures into JPEG files, a picture upload to the file server, the switch to
// the test servers and the two acknowledgements of the leave takeover.
//
// It owns the role heartbeat object; going, it unloads the module lists, after which the
// published proxy and bridge no longer exist. The channel's links are found beside it
// (the sibling "Channel" and its IpcTextLinks object). Nothing it runs for the client or a
// page lets an exception out. GUI thread only.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace service {
class RoleHeartBeat;
}

class FriendModlue : public QObject {
    Q_OBJECT
public:
    // Sets the parent's property "Friend" to this object, then loads the module lists.
    explicit FriendModlue(QObject* parent);
    ~FriendModlue() override;

    // Publishes the children when the channel is joined, else waits for the join.
    void init();

signals:
    void imgUplaodDone(quint32 id, QString imgUrl);

public slots:
    // The client's "channelBeenJoined"; the arguments are not used.
    void on_channelJoined(quint32 sid, QString channelName, quint32 asid, quint32 userCount,
                          quint32 logoIndex, QString customLogoURL, bool bIsLimit, int style);
    void on_uploadResponse(bool succ);

public:
    Q_INVOKABLE void setTestServer();
    Q_INVOKABLE QVariant leaveChannelEventAck(QVariant arg);
    // May end with this object deleted: the leave it lets go on may end the entry.
    Q_INVOKABLE QVariant leaveChannelUserAck(QVariant arg);
    // {"ret": written, "path": file}. A page's path must lie where pages may have files or
    // under the capture folder; an empty one means a file of the capture folder.
    Q_INVOKABLE QVariantMap screenCapture(QString savePath = QString());
    Q_INVOKABLE QVariantMap areaCapture(int x, int y, int width, int height,
                                        QString savePath = QString());
    // Uploads the picture at `filePath` as PNG; the request id, or 0 when nothing was sent.
    Q_INVOKABLE quint32 uploadImage(QString filePath, QString bucket = QString());

private:
    void uninit();
    void _initLumoAnchorLogic();
    QVariantMap _capture(const QRect& area, const QString& savePath, const char* defaultName);

    std::unique_ptr<service::RoleHeartBeat> m_roleHeartBeat;
    // The id of the upload being sent, for an answer that comes inside the sending call.
    quint32 m_uploadInCall = 0;
};
