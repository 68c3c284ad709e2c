// Finding the landing page of a channel entry: the service URLs, the "h5.ini" override,
// and the two tasks that run on Qt's global thread pool while the main browser starts:
// the template URL's 302 answer, and the client's web-link record polled for a while.
// A task hands its answer to the app on the GUI thread through the UI framework's task
// queue, and only while the channel has not been left (g_channelLefted).
#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>

class LumoSharedMemory;
class RoomwebApp;

// The app's handler of an answer: (url, isTimeout, code, rtt in ms, cookie).
using EntryUrlSlot = void (RoomwebApp::*)(QString, bool, int, quint32, quint32);

// Where an answer goes. The app is held weakly: an answer that arrives after the app is
// gone is dropped.
struct EntryUrlReceiver {
    QPointer<RoomwebApp> app;
    EntryUrlSlot slot = nullptr;
    quint32 cookie = 0;
};

// What an entry knows when it picks the page its main browser starts on.
struct LandingInputs {
    // A direct connection lets the template URL's 302 answer (or the client's web-link
    // record, polled) decide the page a little later.
    bool use302 = false;
    // The "h5.ini" page, which wins over everything but the AI mode's page.
    QString configuredUrl;
    // A fresh web-link record of this channel.
    QString webLinkUrl;
    // The template page; only asked for without the 302 fetch.
    QString templateUrl;
    // The AI mode's page, when the entry came from the AI feature.
    QString aiUrl;
};

struct LandingChoice {
    // The page to start on; empty while the 302 answer is awaited.
    QString url;
    bool fromWebLink = false;
    bool fromAiMode = false;
    // The first-entry report goes now, with `url`; otherwise the answer sends it.
    bool reportNow = false;
    // The 302 answer or the polled web-link record decides the page later.
    bool fetchLater = false;
};

LandingChoice chooseLandingPage(const LandingInputs& in);

QString templateBaseUrl();
QString testTemplateBaseUrl();
QString channelPageUrl();

// "cfg/mainurl" of "h5.ini" beside this library, or one folder up when there is none
// beside it; empty when absent.
QString readIniMainUrl();

// A web-link record written at writeTime is fresh at `now` (both tick counts) while
// younger than 2000 ms; a write time ahead of now is not.
bool isFreshWebLink(uint64_t now, uint64_t writeTime);
// A redirect target becomes a landing page only when it is an absolute http or https
// URL with a host.
bool isAcceptedLandingLocation(const QString& location);

// Pool thread. Fetches entryUrl once, without following redirects, and answers the
// Location of a 302 (empty for any other answer or a rejected Location) with the status
// and the time taken.
void resolveTemplateLandingUrl(QString entryUrl, QString userAgent, EntryUrlReceiver receiver);
// Pool thread. Polls the web-link memory every 3 ms for a record of sid and subsid, for
// at most 10000 ms, and answers its URL and code (empty and 0 when none came). The memory
// must outlive the task.
void try_read_from_share_mem(LumoSharedMemory* webLinkMemory, quint32 sid, quint32 subsid,
                             EntryUrlReceiver receiver);
