#include "roomweb/friend/friendmodlue.h"

#include <windows.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <utility>

#include "gexfw/http.h"
#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/capturefiles.h"
#include "roomweb/core/ipctextlinks.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/screenareas.h"
#include "roomweb/core/transferformats.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/friend/logic/imagefactory.h"
#include "roomweb/friend/logic/leavechannelproxy.h"
#include "roomweb/friend/logic/logicmodules.h"
#include "roomweb/friend/logic/lumoanchorlogic.h"
#include "roomweb/friend/module/friendconfig.h"
#include "roomweb/friend/module/modulecommander.h"
#include "roomweb/friend/service/roleheartbeat.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/hostidentity.h"
#include "roomweb/host/namedevents.h"

using mf::kFriendTag;

namespace {

constexpr char kDefaultBucket[] = "razaruzizid";

// Upload ids count for the process, so that a later "Friend" reuses none. GUI thread only.
quint32 nextUploadId() {
    static quint32 counter = 0;
    return lumo::nextUploadId(counter);
}

void publish(QObject* on, QObject* child) {
    on->setProperty(child->objectName().toLatin1().constData(), QVariant::fromValue(child));
}

// The picture at `path` as PNG; empty when it does not decode or, by the size its header
// states, has more pixels than any desktop (a page's file could otherwise ask for
// gigabytes).
QByteArray pngOf(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > lumo::kMaxPicturePixels)
        return QByteArray();
    const QImage image = reader.read();
    if (image.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

}  // namespace

// The configuration decides the test servers before any service id is computed, so it
// is read before the lists load.
FriendModlue::FriendModlue(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Friend"));
    if (parent)
        parent->setProperty("Friend", QVariant::fromValue<QObject*>(this));
    LUMO_LOG(kFriendTag, 1) << "parent=" << static_cast<const void*>(parent);
    lumo::guarded("FriendModlue::FriendModlue", [] {
        mf::config::init();
        mf::ModulesManager::load();
    });
}

FriendModlue::~FriendModlue() {
    LUMO_LOG(kFriendTag, 1) << "entrance.";
    lumo::guarded("FriendModlue::uninit", [&] { uninit(); });
}

// Each child is published on its own: a bridge missing for want of the ticket service
// still leaves the other two.
void FriendModlue::init() {
    lumo::guarded("FriendModlue::init", [&] {
        comptr<IKZComRoot> root = com_service::getComRoot();
        LUMO_LOG(kFriendTag, 1) << "comRoot=" << static_cast<const void*>(root.get());
        if (!root)
            return;
        if (!lumo::isChannelJoined()) {
            lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelBeenJoined", this,
                                      "on_channelJoined");
            LUMO_LOG(kFriendTag, 1) << "wait for join Channel.";
            return;
        }
        lumo::guarded("FriendModlue::init", [&] {
            if (m_roleHeartBeat)
                return;
            m_roleHeartBeat = std::make_unique<service::RoleHeartBeat>();
            publish(this, m_roleHeartBeat.get());
        });
        lumo::guarded("FriendModlue::init", [&] { _initLumoAnchorLogic(); });
        lumo::guarded("FriendModlue::init", [&] {
            logic::LeaveChannelProxy& proxy = logic::leaveChannelProxy();
            publish(this, &proxy);
            proxy._listenSignal(true);
        });
    });
}

void FriendModlue::_initLumoAnchorLogic() {
    LUMO_LOG(kFriendTag, 1) << "p=" << static_cast<const void*>(parent());
    QObject* channel =
        parent() ? parent()->findChild<QObject*>(QStringLiteral("Channel")) : nullptr;
    if (QObject* links = lumo::findIpcTextLinks(channel))
        logic::anchorLogic().setIpcCopyData(links);
    publish(this, &logic::anchorLogic());
}

void FriendModlue::uninit() {
    if (m_roleHeartBeat) {
        m_roleHeartBeat->uninit();
        m_roleHeartBeat.reset();
    }
    mf::ModulesManager::stop();
    LUMO_LOG(kFriendTag, 1) << "MF_Entry stop end --------";
    LUMO_LOG(kFriendTag, 1) << "MF_Entry unload begin --------";
    mf::ModulesManager::unLoad();
}

void FriendModlue::on_channelJoined(quint32, QString, quint32, quint32, quint32, QString, bool,
                                    int) {
    lumo::guarded("FriendModlue::on_channelJoined", [&] {
        LUMO_LOG(kFriendTag, 1) << "entrance. templateId="
                                << subChannelTemplateId(com_service::currentSubSid());
        init();
    });
}

void FriendModlue::setTestServer() {
    lumo::guarded("FriendModlue::setTestServer", [] { mf::config::setTestServer(); });
}

QVariant FriendModlue::leaveChannelEventAck(QVariant) {
    LUMO_LOG(kFriendTag, 1) << "entreance.";
    lumo::guarded("FriendModlue::leaveChannelEventAck",
                  [] { logic::leaveChannelProxy().channelLeaveEventAck(); });
    return QVariant();
}

QVariant FriendModlue::leaveChannelUserAck(QVariant) {
    LUMO_LOG(kFriendTag, 1) << "entreance.";
    // Nothing of this object is touched after handled(): the leave may have deleted it.
    lumo::guarded("FriendModlue::leaveChannelUserAck",
                  [] { logic::leaveChannelProxy().handled(); });
    return QVariant();
}

// ---- Captures -------------------------------------------------------------------------

QVariantMap FriendModlue::_capture(const QRect& area, const QString& savePath,
                                   const char* defaultName) {
    const QString folder = lumo::captureCacheFolder(appDataPathFromWindowsApi(this));
    QString target;
    const QString path =
        lumo::capturePath(savePath, folder, QString::fromLatin1(defaultName), target);
    LUMO_LOG(kFriendTag, 1) << "path=" << path;
    if (target.isEmpty())
        return lumo::refusedCapture(path);
    return lumo::capturedAs(
        saveCaptureAsJpeg(lumo::grabDesktop(area.x(), area.y(), area.width(), area.height()),
                          target, -1),
        path);
}

QVariantMap FriendModlue::screenCapture(QString savePath) {
    return lumo::guarded("FriendModlue::screenCapture", QVariantMap(), [&] {
        return _capture(lumo::screenAreasAt(lumo::cursorPosition()).screen, savePath,
                        "tmpScreen.jpg");
    });
}

QVariantMap FriendModlue::areaCapture(int x, int y, int width, int height, QString savePath) {
    return lumo::guarded("FriendModlue::areaCapture", QVariantMap(), [&] {
        return _capture(QRect(x, y, width, height), savePath, "areaCapture.jpg");
    });
}

// ---- Uploads --------------------------------------------------------------------------

// Only a picture goes out, as PNG under the ".jpg" name the file server is given. A
// bucket that could end its field, or a boundary inside the picture, would let the form
// say more than meant: then nothing is sent and no id is used.
quint32 FriendModlue::uploadImage(QString filePath, QString bucket) {
    return lumo::guarded("FriendModlue::uploadImage", quint32(0), [&]() -> quint32 {
        if (bucket.isEmpty())
            bucket = QString::fromLatin1(kDefaultBucket);
        if (!lumo::isUploadBucketAccepted(bucket)) {
            LUMO_LOG(kFriendTag, 1) << "bucket refused, bucket=" << bucket;
            return 0;
        }
        const QByteArray png = pngOf(filePath);
        if (png.isEmpty() || !lumo::isUploadContentAccepted(png)) {
            LUMO_LOG(kFriendTag, 1) << "no picture to upload, filePath=" << filePath;
            return 0;
        }
        const quint64 uid = lumo::myUid();
        if (uid == 0)
            return 0;
        const QString name = QStringLiteral("%1_%2_%3.jpg")
                                 .arg(QLatin1String(kDefaultBucket))
                                 .arg(uid)
                                 .arg(GetTickCount());
        const quint32 id = nextUploadId();
        std::unique_ptr<KZHttpRequest> request = lumo::uploadRequest(
            mf::config::isTestServer(), lumo::uploadForm(bucket, uid, name, png, "image/png"));
        const quint32 outer = std::exchange(m_uploadInCall, id);
        KZHttpResponse* response =
            KZHttpManager::get(request.release(), this, SLOT(on_uploadResponse(bool)));
        m_uploadInCall = outer;
        if (response)
            response->setProperty("id", QVariant::fromValue<quint32>(id));
        return id;
    });
}

void FriendModlue::on_uploadResponse(bool succ) {
    lumo::guarded("FriendModlue::on_uploadResponse", [&] {
        auto* response = qobject_cast<KZHttpResponse*>(sender());
        if (!response)
            return;
        const QVariant stored = response->property("id");
        const quint32 id = stored.isValid() ? stored.toUInt() : m_uploadInCall;
        emit imgUplaodDone(id, logic::readUploadReply(*response, id, succ, __PRETTY_FUNCTION__));
    });
}

// Compiled here, not in the library's shared moc object: a program that uses other
// classes of the library then gets neither "Friend" nor, through it, the logic modules'
// holders in its module lists.
#include "moc_friendmodlue.cpp"
