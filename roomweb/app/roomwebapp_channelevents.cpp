// The client's channel events during an entry: joined, template changed, template
// package loaded, and left, which tears the entry down.
#include <QMetaObject>

#include "client/comstore.h"
#include "lumocefcore/browser.h"
#include "roomweb/app/crashproperties.h"
#include "roomweb/app/entryreport.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/eventstream.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/desktop/systeminfo/hardwaredetect.h"
#include "roomweb/desktop/systeminfo/softwaredetect.h"
#include "roomweb/desktop/videoplayer/videoplayerserverprocess.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/hostidentity.h"

// Reacts to the client's channel events for one entry. A join records the sid and starts the join
// timer. A template change uses needsReload to decide whether to recreate the main browser on the
// current landing page, then stores the new sub-channel and template and connects to the component
// store's loading signal, whose Loaded stage for the current template writes crash info. A leave
// sets g_channelLefted, closes the browser, frees the entry objects, stops helper processes and
// collectors, resets m_entry and increments m_cookie, so queued work of the old entry does
// nothing.
static const char* const kTag = "cefchannel";

namespace {

constexpr quint32 kTemplateNone = 0;
constexpr quint32 kTemplateKfPlug = 0x2000007;

// Whether a template change reloads the page. Within the same sub-channel only a new
// template does (or a forced reload); a change of sub-channel always reloads, except
// under the plain page and 0x2000007, which keep the page when the template stays.
bool needsReload(quint32 curSubSid, quint32 curTemplateId, quint32 subsid, quint32 newTemplateId,
                 bool forceReload) {
    // Same sub-channel: template 3 to 3 reloads only when forced, 3 to 4 reloads, and a current
    // kTemplateUnknown reloads only when forced.
    if (subsid == curSubSid) {
        if (curTemplateId == newTemplateId || curTemplateId == RoomwebApp::kTemplateUnknown)
            return forceReload;
        return true;
    }
    // New sub-channel: under template 3 it always reloads; under 0, going to 0 keeps the page
    // unless forced, while 0 to 3 reloads.
    if (curTemplateId != kTemplateNone && curTemplateId != kTemplateKfPlug)
        return true;
    return curTemplateId != newTemplateId || forceReload;
}

}  // namespace

void RoomwebApp::on_channelJoined(quint32 sid, QString, quint32, quint32, quint32, QString, bool,
                                  int) {
    lumo::guarded("RoomwebApp::on_channelJoined", [&] {
        // The template id read here only feeds the note and the entry report; the join itself does
        // not use it.
        const quint32 templateId = subChannelTemplateId(currentSubSid());
        const QByteArray extra =
            QStringLiteral("{\"sid\":%1,\"tempid\":%2}").arg(sid).arg(templateId).toUtf8();
        lumo::eventNote("RoomwebApp::on_channelJoined", extra.constData());
        _handleInitialJoin(sid);
        sendEntryReport([&](LumoCefPerformReport* r) {
            r->appendMoreInfo("temp_id", templateId, true);
            r->appendMoreInfo("channel_id", sid, true);
            r->appendMoreInfo("join_channel_time_point", qint64(lumo::nowMs()), true);
            r->appendMoreInfo("statis_obj", quint32(2), false);
        });
        LUMO_LOG("native_perform_test", 1) << "time: " << lumo::nowMs() << ", join channel succeed";
    });
}

void RoomwebApp::_handleInitialJoin(quint32 sid) {
    LUMO_LOG(kTag, 1) << sid << ",ssid:" << currentSubSid();
    // Only the first join of an entry counts. A repeated event keeps the first sid and join time
    // until a leave resets m_entry.
    if (m_entry.joined)
        return;
    m_entry.joined = true;
    m_joinTimer.start();
    m_entry.sid = sid;
    // A browser made before the join has the native widgets hidden now. When it already has a main
    // frame (a non-zero id), its start-up values are injected again so isJoinedChannel reads true.
    if (m_mainBrowser) {
        _showChannelMainWidget(false);
        if (m_mainBrowser->mainFrameId() != 0)
            injectLumoCefInnerValue(m_mainBrowser.data());
    }
}

void RoomwebApp::on_channelTemplateChanged(quint32 sid, quint32 subsid, quint32 oldTemplateId,
                                           quint32 newTemplateId) {
    lumo::guarded("RoomwebApp::on_channelTemplateChanged", [&] {
        LUMO_LOG("Channel", 1) << "cefchannel on_channelTemplateChanged, sid,=" << sid
                               << ", subsid=" << subsid << ", oldTemplateId=" << oldTemplateId
                               << ", newTemplateId=" << newTemplateId
                               << ", m_curSid=" << m_entry.sid;
        // The first template event of each entry is reported once; m_entry's reset at a leave
        // rearms it.
        if (!m_entry.templateChangeSeen) {
            m_entry.templateChangeSeen = true;
            sendEntryReport([&](LumoCefPerformReport* r) {
                r->appendMoreInfo("temp_id", newTemplateId, true);
                r->appendMoreInfo("channel_id", quint32(m_entry.sid), true);
                r->appendMoreInfo("notify_template_time_point", qint64(lumo::nowMs()), true);
                r->appendMoreInfo("statis_obj", quint32(18), false);
            });
        }
        // Template events are acted on only after a join has set the sid and while the entry
        // objects exist.
        if (m_entry.sid != 0 && m_entryObjects)
            _handleTemplateChange(subsid, newTemplateId, false);
    });
}

void RoomwebApp::_handleTemplateChange(quint32 subsid, quint32 newTemplateId, bool forceReload) {
    LUMO_LOG(kTag, 1) << "_handleTemplateChange subsid = " << subsid
                      << " ,newTemplateId = " << newTemplateId << " ,forceReload = " << forceReload
                      << ", m_curSid = " << m_entry.sid << ", m_curSubSid=" << m_entry.subSid
                      << ", m_curTempleId=" << m_entry.templateId;
    // A call queued during an entry may arrive after the leave.
    if (!m_entryObjects) {
        LUMO_LOG(kTag, 1) << "_handleTemplateChange no entry";
        return;
    }
    if (newTemplateId == m_entry.templateId && subsid == m_entry.subSid && !forceReload) {
        LUMO_LOG(kTag, 1) << "_handleTemplateChange return";
        return;
    }
    const quint32 asid = currentASid();
    // Joined through the alias id: sid, subSid and asid are all equal and the event names the main
    // channel. Adopting the event's sub-channel first makes needsReload compare templates within
    // one sub-channel.
    if (m_entry.sid == m_entry.subSid && m_entry.subSid == asid && subsid == currentSid()) {
        LUMO_LOG(kTag, 1) << "detect join with asid, change m_curSubSid to subsid , asid =" << asid;
        m_entry.subSid = subsid;
    }
    // Computed from the old sub-channel and template, which the next two lines overwrite.
    const bool doReload =
        needsReload(m_entry.subSid, m_entry.templateId, subsid, newTemplateId, forceReload);
    m_entry.subSid = subsid;
    m_entry.templateId = newTemplateId;
    LUMO_LOG(kTag, 1) << "doReload=" << doReload;
    if (doReload)
        createCefWeb(_getUrl(0));
    // With no template, crash info falls back to template 0 with the component version. Under a
    // template, writeCrashTemplateInfo sets it once the store reports Loaded or the page loads.
    if (newTemplateId == kTemplateNone) {
        setCrashCustomProperty(QStringLiteral("template_id"), QStringLiteral("0"));
        setCrashCustomProperty(QStringLiteral("template_version"),
                               LumoCefBrowserCreator::_getComponentVersionText());
    }
    _connectTemplateSupport();
}

// Exactly one connection, however many template changes there are.
void RoomwebApp::_connectTemplateSupport() {
    auto store = getComService<IKZComStore>(lumo::service::kComStore);
    comptr<ILumoTemplateSupport> support;
    if (!queryInterface(store, support))
        return;
    const char* const loading = SIGNAL(
        componentLoading(QString, quint32, ILumoTemplateSupport::Stage, ILumoComStoreTaskPtr));
    // Disconnecting first keeps repeated template changes from stacking connections.
    disconnect(support.get(), loading, this, nullptr);
    connect(support.get(), loading, this,
            SLOT(on_getTemplateLoad(QString, quint32, ILumoTemplateSupport::Stage,
                                    ILumoComStoreTaskPtr)));
}

// The task arrives with a reference of its own, given back when `task` goes out of scope.
void RoomwebApp::on_getTemplateLoad(QString name, quint32 id, ILumoTemplateSupport::Stage stage,
                                    ILumoComStoreTaskPtr task) {
    LUMO_LOG(kTag, 1) << "Template loading...name:" << name << ", id:" << id
                      << ", stage=" << int(stage);
    // Only the Loaded stage of the current template writes crash info, and it does so from the
    // event loop.
    if (id == m_entry.templateId && stage == ILumoTemplateSupport::Loaded)
        QMetaObject::invokeMethod(
            this, [this] { writeCrashTemplateInfo(); }, Qt::QueuedConnection);
    task.reset();
}

void RoomwebApp::writeCrashTemplateInfo() {
    auto store = getComService<IKZComStore>(lumo::service::kComStore);
    // Nothing is written without the store or under no template. A version of 0xFFFFFFFF writes
    // nothing either, leaving the earlier properties as they were.
    if (!store || m_entry.templateId == 0)
        return;
    const quint32 version = store->getComponentVersion(m_entry.templateId);
    if (version == 0xFFFFFFFF)
        return;
    setCrashCustomProperty(QStringLiteral("template_id"), QString::number(m_entry.templateId));
    setCrashCustomProperty(QStringLiteral("template_version"), QString::number(version));
    LUMO_LOG(kTag, 1) << "cefchannel template_id =" << m_entry.templateId
                      << " ,template_version = " << version;
}

void RoomwebApp::on_channelLeft(int, quint32 channelId, quint32) {
    lumo::guarded("RoomwebApp::on_channelLeft", [&] {
        LUMO_LOG(kTag, 1) << "m_curSid: " << m_entry.sid << ", channelId:" << channelId
                          << ", m_cookie:" << m_cookie;
        // Set first, so pool tasks stop delivering before any part of the entry is torn down.
        g_channelLefted = true;
        closeCefWeb();
        // The browser closes before its page objects and node are freed.
        m_entryObjects.reset();
        VideoPlayerServerProcess::videoPlayerInstance()->kill();
        VideoPlayerServerProcess::minireelsvcInstance()->kill();
        // The collectors' workers end with the entry, never in their destructors at unload;
        // the next page's heartbeat starts new ones.
        HardWareDetect::instance()->stop();
        SoftwareDetect::instance()->stop();
        m_firstLandingTimer.stop();
        // The whole entry state goes back to its defaults, which resets the join, sid, template
        // and reload budget. Incrementing the cookie makes queued reloads and late landing answers
        // of this entry do nothing.
        m_entry = ChannelEntryState{};
        ++m_cookie;
        emit channelLeftSignal();

        const QString version = lumoutils::productVersionForStat();
        // Crash product and version go back to the host's own, depending on whether this runs
        // inside the client process, and the template properties go to 0.
        if (isInsideClientProcess()) {
            setCrashProductNameAndId(QStringLiteral("Lumo"), QStringLiteral("Lumo"));
            setCrashProductVer(version);
            LUMO_LOG(kTag, 1) << "SetProductNameAndId lumo" << version;
        } else {
            setCrashProductNameAndId(QStringLiteral("Lumo容器"), QStringLiteral("VUZUVIVEDUZE"));
            setCrashProductVer(version);
            LUMO_LOG(kTag, 1) << "SetProductNameAndId lumoEX" << version;
        }
        setCrashCustomProperty(QStringLiteral("template_id"), QStringLiteral("0"));
        setCrashCustomProperty(QStringLiteral("template_version"), QStringLiteral("0"));
        LUMO_LOG(kTag, 1) << "cefchannel [RESET] template_id =" << 0
                          << " ,template_version = " << 0;
    });
}
