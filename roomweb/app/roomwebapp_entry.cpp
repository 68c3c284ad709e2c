// One channel entry of the app: the client's shared memories, the per-entry objects and
// the node that publishes them, and the landing page with its first answer.
#include <QDateTime>
#include <QRegularExpression>
#include <QtConcurrent>

#include "client/channellogic.h"
#include "client/testconfig.h"
#include "farobject/qt4farobjectnode.h"
#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/app/crashproperties.h"
#include "roomweb/app/entryreport.h"
#include "roomweb/app/landingurl.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/app/lumosharedmemory.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/eventstream.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/desktop/systeminfo/hardwareapi.h"
#include "roomweb/desktop/systeminfo/softwareapi.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/hostidentity.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/remoteobjectnodes.h"
#include "roomweb/pages/localstorage/lumolocalstorage.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "roomweb/pages/lumoroot.h"

// Starts one channel entry: initCefWeb reads the channel ids, opens the client's shared memories,
// picks a landing URL and creates the main browser at once. When the landing page must be fetched
// later, a background task reads the web link memory or resolves the template URL and answers
// through handle_first_entryUrl_result. That answer races a ten-second single-shot timer that
// calls on_first_entryUrl. Both paths end in handle_first_entryUrl, which acts only while
// m_entry.firstLandingPending is set, so the first of the two wins. m_cookie ties each answer to
// its entry, and _endEntryTasks stops the tasks before the memories are dropped.
static const char* const kTag = "cefchannel";

namespace {

constexpr uint32_t kSharedMemorySize = 4000;
constexpr int kFirstLandingTimeoutMs = 10000;

std::string memoryName(const char* prefix) {
    // Each memory name is the prefix followed by this process's id, for example the prefix plus
    // "1234".
    return prefix + std::to_string(GetCurrentProcessId());
}

// Opens a reader of the client's memory; null (after logging why) when it is not there.
std::unique_ptr<LumoSharedMemory> openSharedMemory(const char* prefix, const char* logText) {
    auto memory = std::make_unique<LumoSharedMemory>(memoryName(prefix), kSharedMemorySize);
    // A non-zero result is the error code; it is logged either way, and the reader is dropped on
    // failure.
    const DWORD error = memory->open(0);
    LUMO_LOG("KTest", 1) << logText << error;
    if (error != 0)
        return nullptr;
    return memory;
}

}  // namespace

void RoomwebApp::initCefWeb() {
    lumo::eventNote("RoomwebApp::initCefWeb");
    setCrashProductNameAndId(
        QStringLiteral("quarn2"),
        QStringLiteral("quarn2") + LumoCefBrowserCreator::getCefProcessTypeSuffix());
    setCrashProductVer(LumoCefBrowserCreator::_getComponentVersionText());
    // Memories already open from an earlier entry are kept.
    _openSharedMemories();

    m_entry = ChannelEntryState{};
    // Clearing the flag lets this entry's landing tasks run.
    g_channelLefted = false;
    ++m_entryCount;
    // A new cookie makes answers from earlier entries' tasks fail the check in
    // handle_first_entryUrl_result.
    ++m_cookie;
    m_firstLandingTimer.stop();

    closeCefWeb();
    // The reset comes before the new objects are made, so the old set is destroyed first rather
    // than after the new one is built.
    m_entryObjects.reset();
    m_entryObjects =
        std::make_unique<ChannelEntryObjects>(serviceCenterConnectionString().toStdString());

    const bool isDirect = qEnvironmentVariable("PROXY") == QLatin1String("DIRECT");
    // The 302 path is used only on a direct connection and when config value "302" is not 1.
    const bool use302 = isDirect && m_coreApp->configValue("302") != 1;
    const QString line = cefcmd::commandLine();
    m_entry.isCefChannel = line.contains(QStringLiteral(" -cefchannel")) || isInsideClientProcess();

    // The sid comes from " -pdid N" on the command line, else from JOIN_CHANNEL_SID; a value that
    // is not a number gives 0 through toUInt.
    const QRegularExpressionMatch pdid =
        QRegularExpression(QStringLiteral(" -pdid (\\d+)")).match(line);
    if (pdid.hasMatch())
        m_entry.sid = pdid.captured(1).toUInt();
    else if (!qEnvironmentVariable("JOIN_CHANNEL_SID").isEmpty())
        m_entry.sid = qEnvironmentVariable("JOIN_CHANNEL_SID").toUInt();
    // The sub channel starts out equal to the channel.
    m_entry.subSid = m_entry.sid;

    QString webLinkUrl;
    if (m_channelWebLinkSharedMem) {
        // The record is read under the memory's lock and counts only if it is marked valid, is for
        // this sid and subSid, and is still fresh at the time taken here.
        const uint64_t now = GetTickCount64();
        LumoSharedMemory::Locker lock(*m_channelWebLinkSharedMem);
        const WebLinkRecord record = readWebLinkRecord(*m_channelWebLinkSharedMem);
        if (record.valid == 1 && record.sid == m_entry.sid && record.subSid == m_entry.subSid &&
            isFreshWebLink(now, record.writeTime))
            webLinkUrl = record.url;
    }
    if (!webLinkUrl.isEmpty())
        LUMO_LOG(kTag, 1) << "ready use web_link_url:" << webLinkUrl;

    // This must come before the landing choice, since it sets inAiMode and aiUrl.
    readAiModeInfoFromSharedMem();
    // Type 2 yields the ini URL with its placeholders filled in, or an empty string.
    const QString configedUrl = _getUrl(2);
    LUMO_LOG(kTag, 1) << "isDirectConnect=" << isDirect << ", isUseCURLFetching302=" << use302
                      << ", configedUrl=" << configedUrl
                      << ", m_isCefChannel=" << m_entry.isCefChannel;
    LUMO_LOG(kTag, 1) << "m_curSid=" << m_entry.sid << ", subSid=" << m_entry.subSid;

    sendEntryReport([&](LumoCefPerformReport* r) {
        // The previous entry's keys are removed before this entry's values are added.
        for (const char* key : {"first_entry_time_point", "code", "rtt", "temp_id", "channel_id",
                                "notify_template_time_point", "join_channel_time_point"})
            r->delCommonMoreInfo(key);
        r->appendMoreInfo("channel_in_lumo", quint32(isInsideClientProcess()), true);
        const QVariant lastJoin =
            debusHelperInvoke(getComService<ILumoDebusHelper>(lumo::service::kCommonService).get(),
                              "ChannelService", "IChannel", "getChannelTempKeyValueMap",
                              {QStringLiteral("key_lastJoinChannelLocalSinceEpoch")});
        bool ok = false;
        // 0 is reported when the stored value is not a number.
        const qint64 lastJoinMs = lastJoin.toLongLong(&ok);
        r->appendMoreInfo("channel_start_time_point", ok ? lastJoinMs : qint64(0), true);
        r->appendMoreInfo("first_browser_time_point", qint64(lumo::nowMs()), true);
        r->appendMoreInfo("use_curl_fetch_302", quint32(use302), false);
        r->appendMoreInfo("entry_mark", qint64(m_entryCount), true);
        r->appendMoreInfo("statis_obj", quint32(16), false);
    });

    // The template stays unknown until it is learned; _getUrl(0) and handle_first_entryUrl both
    // test for this.
    m_entry.templateId = kTemplateUnknown;

    LandingInputs inputs;
    inputs.use302 = use302;
    inputs.configuredUrl = configedUrl;
    inputs.webLinkUrl = webLinkUrl;
    // The template URL is computed only when no 302 fetch will be made.
    if (!use302)
        inputs.templateUrl = _getUrl(1);
    if (m_entry.inAiMode)
        inputs.aiUrl = m_entry.aiUrl;
    const LandingChoice landing = chooseLandingPage(inputs);
    const QString& url = landing.url;
    if (landing.fromWebLink)
        LUMO_LOG(kTag, 1) << "ready use web_link_url createCefWeb:" << webLinkUrl;
    if (landing.fromAiMode)
        LUMO_LOG(kTag, 1) << "m_inAiMode is true set url to entAiUrl" << m_entry.aiUrl;
    if (landing.reportNow) {
        sendEntryReport([&](LumoCefPerformReport* r) {
            r->appendMoreInfo("first_entry_time_point", qint64(lumo::nowMs()), true);
            r->appendMoreInfo("entryUrl", url.toUtf8().constData(), false);
            r->appendMoreInfo("statis_obj", quint32(17), false);
        });
    }

    createCefWeb(url);
    // From here on, the first answer or the timeout may still change the page, but only once.
    m_entry.firstLandingPending = true;
    LUMO_LOG(kTag, 1) << "m_isFirstBrowser=true";

    // Without a later fetch, the first page is final and no task or timer starts.
    if (!landing.fetchLater)
        return;
    // The cookie travels with the task, so a stale answer can be recognised.
    const EntryUrlReceiver receiver{this, &RoomwebApp::handle_first_entryUrl_result, m_cookie};
    // When the web link memory is open, the task reads it; otherwise it resolves the template URL
    // using the browser's user agent.
    if (m_channelWebLinkSharedMem) {
        LUMO_LOG(kTag, 1) << "302 try_read_from_share_mem";
        _startLandingTask(QtConcurrent::run(try_read_from_share_mem,
                                            m_channelWebLinkSharedMem.get(), m_entry.sid,
                                            m_entry.subSid, receiver));
    } else {
        LUMO_LOG(kTag, 1) << "302 resolveTemplateLandingUrl";
        _startLandingTask(QtConcurrent::run(resolveTemplateLandingUrl, _getUrl(1),
                                            LumoCefBrowserCreator::_getUserAgent(), receiver));
    }
    // Connected once for the app's life, however many entries fetch.
    connect(&m_firstLandingTimer, &QTimer::timeout, this, &RoomwebApp::on_first_entryUrl,
            Qt::UniqueConnection);
    // Precise: an answer that comes within the wait is used, and a coarse timer may end
    // up to 5 % early.
    m_firstLandingTimer.setTimerType(Qt::PreciseTimer);
    m_firstLandingTimer.setSingleShot(true);
    m_firstLandingTimer.start(kFirstLandingTimeoutMs);
}

void RoomwebApp::_openSharedMemories() {
    if (!m_channelWebLinkSharedMem) {
        m_channelWebLinkSharedMem = openSharedMemory("lumo_channel_web_link_share_mem-",
                                                     "g_channel_web_link_share_mem err:");
    }
    if (!m_aiModeInfoSharedMem) {
        m_aiModeInfoSharedMem =
            openSharedMemory("lumo_ai_mode_info_share_mem-", "m_aiModeInfoSharedMem err:");
    }
}

void RoomwebApp::_startLandingTask(QFuture<void> task) {
    // Finished tasks are dropped first, so the list holds only running tasks and the new one.
    m_landingTasks.erase(std::remove_if(m_landingTasks.begin(), m_landingTasks.end(),
                                        [](const QFuture<void>& f) { return f.isFinished(); }),
                         m_landingTasks.end());
    m_landingTasks.append(task);
}

// The tasks see the channel as left and stop polling; the readers go only after every
// task has let go of them.
void RoomwebApp::_endEntryTasks() {
    g_channelLefted = true;
    for (QFuture<void>& task : m_landingTasks)
        task.waitForFinished();
    m_landingTasks.clear();
    // Stopping the timer keeps a timeout from arriving after the entry is over.
    m_firstLandingTimer.stop();
    m_channelWebLinkSharedMem.reset();
    m_aiModeInfoSharedMem.reset();
}

QString RoomwebApp::_getUrl(int urlType) {
    LUMO_LOG("Channel", 1) << "_getUrl m_curSid=" << m_entry.sid
                           << ",m_curTempleId = " << m_entry.templateId << ", urlType=" << urlType;
    QString text = readIniMainUrl();
    // A URL from the ini file overrides every type. {channelID} takes currentSid(), or m_entry.sid
    // when that is 0, and {channelSubID} takes subSid, or that same id when subSid is 0. For
    // example, "a/{channelID}/{channelSubID}" with currentSid 0, sid 55 and subSid 0 gives
    // "a/55/55".
    if (!text.isEmpty()) {
        const quint32 sid = currentSid();
        const quint32 id = sid ? sid : m_entry.sid;
        text.replace(QStringLiteral("{channelID}"), QString::number(id));
        text.replace(QStringLiteral("{channelSubID}"),
                     QString::number(m_entry.subSid ? m_entry.subSid : id));
        return text;
    }
    // For type 0, a sid and a known template are needed: template 0 means the channel page and any
    // other template means the template URL; otherwise the result is about:blank.
    if (urlType == 0) {
        if (m_entry.sid != 0 && m_entry.templateId != kTemplateUnknown)
            return m_entry.templateId != 0 ? _getUrl(1) : channelPageUrl();
        return QStringLiteral("about:blank");
    }
    if (urlType == 1) {
        auto testConfig = getComService<ILumoTestConfig>(lumo::service::kCommonService);
        const bool testServer = testConfig && testConfig->value("TestComponentSvr").toUInt() == 1;
        // Sid 55 and subSid 56 give "<base>/55/56", using the test base when TestComponentSvr is
        // 1.
        const QString url = QStringLiteral("%1/%2/%3")
                                .arg(testServer ? testTemplateBaseUrl() : templateBaseUrl())
                                .arg(m_entry.sid)
                                .arg(m_entry.subSid);
        LUMO_LOG("Channel", 1) << "_getUrl kEntryUrl, entryUrl = " << url;
        return url;
    }
    // Any other type reaches this line with text empty.
    return text;
}

void RoomwebApp::readAiModeInfoFromSharedMem() {
    // Without the memory, AI mode is turned off outright.
    if (!m_aiModeInfoSharedMem) {
        LUMO_LOG(kTag, 1) << "m_inAiMode set false while the shared mem created failed";
        m_entry.inAiMode = false;
        return;
    }
    if (auto logic = getComService<ILumoChannelLogic>(lumo::service::kChannelService)) {
        const QString userData = logic->getJoinInfo().value(3).toString();
        LUMO_LOG(kTag, 1) << "user data:" << userData;
        // The memory is read only for a join whose fourth join-info item is "enableAi"; when the
        // channel logic service is missing, the memory is read anyway.
        if (userData != QLatin1String("enableAi")) {
            LUMO_LOG(kTag, 1) << "join from others but ai, so return";
            return;
        }
        LUMO_LOG(kTag, 1) << "join from ai, we will read ai shared mem";
    }
    {
        LumoSharedMemory::Locker lock(*m_aiModeInfoSharedMem);
        const AiModeRecord record = readAiModeRecord(*m_aiModeInfoSharedMem);
        // A record for another channel leaves inAiMode and aiUrl as they were.
        if (record.valid == 1 && record.sid == m_entry.sid && record.subSid == m_entry.subSid) {
            LUMO_LOG(kTag, 1) << "m_inAiMode set true sid" << m_entry.sid << ", subSid"
                              << m_entry.subSid;
            m_entry.inAiMode = true;
            m_entry.aiUrl = record.url;
        }
    }
    if (!m_entry.aiUrl.isEmpty())
        LUMO_LOG(kTag, 1) << "ready ai ent url:" << m_entry.aiUrl;
}

void RoomwebApp::handle_first_entryUrl_result(QString url, bool isTimeout, int code, quint32 rtt,
                                              quint32 cookie) {
    LUMO_LOG(kTag, 1) << "url:" << url << ", code:" << code << ", rtt:" << rtt
                      << ", cookie:" << cookie << ", m_cookie:" << m_cookie;
    // Answers that carry an earlier entry's cookie are dropped.
    if (cookie != m_cookie) {
        LUMO_LOG(kTag, 1) << "Error: cookie not equal";
        return;
    }
    sendEntryReport([&](LumoCefPerformReport* r) {
        r->appendMoreInfo("temp_id", quint32(subChannelTemplateId(currentSubSid())), true);
        r->appendMoreInfo("channel_id", quint32(m_entry.sid), true);
        r->appendMoreInfo("web302_return_time_point", qint64(lumo::nowMs()), false);
        r->appendMoreInfo("302Url", url.toUtf8().constData(), false);
        r->appendMoreInfo("code", qint64(code), true);
        r->appendMoreInfo("rtt", quint32(rtt), true);
        r->appendMoreInfo("statis_obj", quint32(14), false);
    });
    LUMO_LOG("native_perform_test", 1)
        << "time: " << lumo::nowMs() << ", first web 302 query retutn";
    QString target = url;
    // A timeout or a code of 0 or below falls back to the template URL, unless the template is 0.
    if ((isTimeout || code <= 0) && m_entry.templateId != 0) {
        target = _getUrl(1);
        LUMO_LOG(kTag, 1) << "retry_url: " << target;
    }
    handle_first_entryUrl(target, isTimeout);
}

void RoomwebApp::on_first_entryUrl() {
    LUMO_LOG(kTag, 1) << "first landing, timeout";
    QString target;
    // With template 0 the target stays empty, which leads handle_first_entryUrl to the branch that
    // loads _getUrl(0).
    if (m_entry.templateId != 0) {
        target = _getUrl(1);
        LUMO_LOG(kTag, 1) << "retry_url: " << target;
    }
    handle_first_entryUrl(target, true);
}

void RoomwebApp::handle_first_entryUrl(QString url, bool isTimeout) {
    // An AI landing page is kept as it is, and the pending flag stays set.
    if (m_entry.inAiMode && !m_entry.aiUrl.isEmpty()) {
        LUMO_LOG(kTag, 1) << "aimode is true and entaiurl is not empty, entaiurl:" << m_entry.aiUrl;
        return;
    }
    LUMO_LOG(kTag, 1) << "m_isFirstBrowser=" << m_entry.firstLandingPending;
    // Both the answer and the timeout arrive here, and only the first of them gets past this
    // check.
    if (!m_entry.firstLandingPending)
        return;
    const QByteArray extra =
        QStringLiteral("{\"istimeout\":\"%1\"}").arg(isTimeout ? 1 : 0).toUtf8();
    lumo::eventNote("RoomwebApp::handle_first_entryUrl", extra.constData());
    LUMO_LOG(kTag, 1) << "first landing, timeout=" << isTimeout << ", url = " << url
                      << ", m_curTempleId = " << m_entry.templateId;
    // The flag is cleared before acting, so a later answer or timeout is ignored.
    m_entry.firstLandingPending = false;
    sendEntryReport([&](LumoCefPerformReport* r) {
        r->appendMoreInfo("first_entry_time_point", qint64(lumo::nowMs()), true);
        r->appendMoreInfo("entryUrl", url.toUtf8().constData(), false);
        r->appendMoreInfo("statis_obj", quint32(17), false);
    });
    if (!url.isEmpty()) {
        LUMO_LOG(kTag, 1) << "case 1";
        if (m_mainBrowser) {
            LUMO_LOG(kTag, 1) << "navigate, url=" << url;
            m_mainBrowser->navigate(url);
        } else {
            createCefWeb(url);
        }
    } else if (m_entry.templateId != 0 && m_entry.templateId != kTemplateUnknown) {
        LUMO_LOG(kTag, 1) << "case 3";
        closeCefWeb();
    } else {
        LUMO_LOG(kTag, 1) << "case 2";
        if (m_mainBrowser) {
            LUMO_LOG(kTag, 1) << "navigate, url=" << url;
            // Setting template 0 first makes _getUrl(0) return the channel page when sid is
            // non-zero, rather than about:blank.
            m_entry.templateId = 0;
            m_mainBrowser->navigate(_getUrl(0));
        } else {
            // Without a browser, the switch to template 0 goes through _handleTemplateChange.
            _handleTemplateChange(m_entry.subSid, 0, true);
        }
    }
}
