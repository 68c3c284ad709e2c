/*
 * Picks a channel entry's landing page and runs the two off-thread lookups that may decide it
 * later. chooseLandingPage only ranks its inputs, while resolveTemplateLandingUrl and
 * try_read_from_share_mem block and both end in deliver. deliver wraps the answer in a
 * FirstEntryUrlTask queued on the GUI framework, so the app's handler runs on the GUI thread.
 * g_channelLefted is read before and during the work and again in deliver, so an answer for a left
 * channel is dropped.
 */
#include "roomweb/app/landingurl.h"

#include <windows.h>

#include <QFile>
#include <QSettings>
#include <QUrl>

#include "gexfw/application.h"
#include "lumocefutils/urldownloader.h"
#include "roomweb/app/crashproperties.h"
#include "roomweb/app/lumosharedmemory.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/eventstream.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/channelaccess.h"

static const char* const kTag = "cefchannel";

namespace {

// The age limit of a fresh web link, the poll's overall limit and its pause between reads, all in
// milliseconds.
constexpr uint64_t kWebLinkFreshMs = 2000;
constexpr DWORD kPollLimitMs = 10000;
constexpr DWORD kPollIntervalMs = 3;

// Runs the app's handler on the GUI thread.
class FirstEntryUrlTask : public IAsyncTaskBase {
public:
    FirstEntryUrlTask(QString url, int code, quint32 rtt, EntryUrlReceiver receiver)
        : m_url(std::move(url)), m_code(code), m_rtt(rtt), m_receiver(std::move(receiver)) {}

    void run() override {
        // A destroyed app leaves the QPointer null and the answer is dropped. isTimeout is always
        // passed as false, so a poll that ran out of time shows only as an empty url and code 0.
        if (RoomwebApp* app = m_receiver.app.data())
            (app->*m_receiver.slot)(m_url, false, m_code, m_rtt, m_receiver.cookie);
    }

private:
    QString m_url;
    int m_code;
    quint32 m_rtt;
    EntryUrlReceiver m_receiver;
};

void deliver(const QString& url, int code, quint32 rtt, const EntryUrlReceiver& receiver) {
    if (g_channelLefted.load(std::memory_order_relaxed))
        return;
    // Without a framework app nothing is queued and the answer is lost.
    if (GexApplication* app = gexApp()) {
        LUMO_LOG(kTag, 1) << "app not null";
        app->appendBreakingTask(new FirstEntryUrlTask(url, code, rtt, receiver));
    }
}

}  // namespace

// The override first, then a fresh web link; the template page only when no 302 answer
// is awaited. The AI mode's page replaces whatever was chosen.
LandingChoice chooseLandingPage(const LandingInputs& in) {
    LandingChoice choice;
    // Example: use302 with no override, web link or AI page leaves url empty, reportNow false and
    // fetchLater true. Adding an AI page sets url and reportNow, but fetchLater stays true.
    if (!in.configuredUrl.isEmpty()) {
        choice.url = in.configuredUrl;
    } else if (!in.webLinkUrl.isEmpty()) {
        choice.url = in.webLinkUrl;
        choice.fromWebLink = true;
    } else if (!in.use302) {
        // Without 302 the template page is taken even when it is empty.
        choice.url = in.templateUrl;
    }
    if (!in.aiUrl.isEmpty()) {
        choice.url = in.aiUrl;
        choice.fromAiMode = true;
    }
    // The report goes now unless a 302 fetch is pending and no page was chosen yet.
    choice.reportNow = !in.use302 || !choice.url.isEmpty();
    // fetchLater looks only at the override and the web link, so an AI page does not cancel the
    // fetch.
    choice.fetchLater = in.use302 && in.configuredUrl.isEmpty() && in.webLinkUrl.isEmpty();
    return choice;
}

QString templateBaseUrl() {
    return QStringLiteral(ROOMWEB_TEMPLATE_BASE_URL);
}

QString testTemplateBaseUrl() {
    return QStringLiteral(ROOMWEB_TEST_TEMPLATE_BASE_URL);
}

QString channelPageUrl() {
    return QStringLiteral(ROOMWEB_CHANNEL_PAGE_URL);
}

QString readIniMainUrl() {
    // The folder is that of the module handle the app recorded at process attach.
    const QString dir =
        QString::fromStdWString(lumoutils::GetModuleDir(RoomwebApp::moduleHandle()));
    QString path = lumo::joinPath({dir, QStringLiteral("h5.ini")});
    if (!QFile::exists(path))
        path = lumo::joinPath({dir, QStringLiteral(".."), QStringLiteral("h5.ini")});
    if (!QFile::exists(path))
        return QString();
    // A missing key gives an empty string.
    return QSettings(path, QSettings::IniFormat).value(QStringLiteral("cfg/mainurl")).toString();
}

bool isFreshWebLink(uint64_t now, uint64_t writeTime) {
    // Unsigned subtraction: now 5000 with a write at 3500 gives 1500, which is fresh; a write at
    // 6000 wraps to a huge age and is not fresh.
    return now - writeTime < kWebLinkFreshMs;
}

bool isAcceptedLandingLocation(const QString& location) {
    const QUrl url(location, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void resolveTemplateLandingUrl(QString entryUrl, QString userAgent, EntryUrlReceiver receiver) {
    lumo::eventNote("resolveTemplateLandingUrl_Start");
    LUMO_LOG(kTag, 1) << "Begin entryUrl=" << entryUrl << ", ua=" << userAgent
                      << ", cookie=" << receiver.cookie;
    // Left before the fetch began: the answer would be dropped anyway.
    if (g_channelLefted.load(std::memory_order_relaxed))
        return;
    // Tick counts are DWORD, so the rtt subtraction below stays right across the counter's
    // wraparound.
    const DWORD start = GetTickCount();
    CUrlDownloader downloader(entryUrl.toStdString());
    downloader.setMemoryTarget();
    downloader.addRequestHeader("user-agent", userAgent.toStdString());
    if (downloader.supportssl())
        LUMO_LOG(kTag, 1) << "support ssl";
    const int code = downloader.downloadSync();
    QString location;
    if (code == 302) {
        location = QString::fromStdString(downloader.responseHeader("Location"));
        // A rejected Location is cleared, but the 302 code is still delivered with the empty url.
        if (!location.isEmpty() && !isAcceptedLandingLocation(location)) {
            LUMO_LOG(kTag, 1) << "rejected Location:" << location;
            location.clear();
        }
    } else if (code == -1) {
        LUMO_LOG(kTag, 1) << "entryUrl downloadSync exptionCode=" << downloader.exceptionCode();
    }
    LUMO_LOG(kTag, 1) << "End:" << code << ", url:" << location;
    const quint32 rtt = GetTickCount() - start;
    lumo::eventNote("resolveTemplateLandingUrl_End");
    LUMO_LOG(kTag, 1) << "g_channelLefted=" << g_channelLefted.load(std::memory_order_relaxed);
    deliver(location, code, rtt, receiver);
}

void try_read_from_share_mem(LumoSharedMemory* webLinkMemory, quint32 sid, quint32 subsid,
                             EntryUrlReceiver receiver) {
    lumo::eventNote("resolveTemplateLandingUrl_Start_sharemem");
    LUMO_LOG(kTag, 1) << "Begin channelId:" << sid;
    const DWORD start = GetTickCount();
    DWORD now = start;
    QString url;
    int code = 0;
    // The loop ends on leaving the channel, at the time limit, or on a matching record.
    while (!g_channelLefted.load(std::memory_order_relaxed)) {
        now = GetTickCount();
        // Example: a start at 1000 reaches the limit once now is 11000.
        if (now - start >= kPollLimitMs)
            break;
        bool found = false;
        {
            // The lock covers only the read, so the pause below never holds the memory.
            LumoSharedMemory::Locker lock(*webLinkMemory);
            const WebLinkRecord record = readWebLinkRecord(*webLinkMemory);
            // Only a valid record of this exact sid and sub-sid counts; a record of another
            // channel is ignored.
            if (record.valid == 1 && record.sid == sid && record.subSid == subsid) {
                url = record.url;
                code = record.code;
                LUMO_LOG(kTag, 1) << "web_link_url:" << url << "code:" << code;
                found = true;
            }
        }
        if (found)
            break;
        Sleep(kPollIntervalMs);
    }
    lumo::eventNote("resolveTemplateLandingUrl_End_sharemem");
    LUMO_LOG(kTag, 1) << "End channelId:" << sid << ", web_link_url=" << url
                      << ", g_channelLeft=" << g_channelLefted.load(std::memory_order_relaxed);
    // rtt runs to the last tick read, so it is 0 when the channel was left before the first read;
    // deliver drops that answer anyway.
    deliver(url, code, now - start, receiver);
}
