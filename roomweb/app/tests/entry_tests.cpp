/*
 * Tests follow how RoomwebApp chooses the first page of an entry. The candidates are a fresh web
 * link the client left in shared memory, an h5.ini URL, an AI-mode page, the answer to a fetch of
 * the channel's template URL in 302 mode, or the template URL itself. The Entry fixture writes the
 * shared memories, while EntryWithoutMemories tests run without them; answerTemplateFetch scripts
 * the fetch, and waitFor runs events until a condition holds. Each entry carries a cookie and a
 * pending first landing with a fallback timer. The tests therefore also check that late, stale or
 * cross-entry answers are dropped and that teardown waits for pool tasks.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <optional>

#include "farobject/testing.h"
#include "lumocefcore/reports.h"
#include "tests/support/entryfixture.h"

namespace ct = client::testing;
namespace lt = lumocefcore::testing;
namespace ut = lumocefutils::testing;

namespace {

const QString kTemplate5001 = "https://template.lumo.example/template/5001/5001";

// Counts the navigate( calls the core recorded; a landing that arrives after the browser has
// started shows up as one more call.
int navigations() {
    int n = 0;
    for (const QString& call : lt::coreCalls())
        n += call.startsWith("navigate(") ? 1 : 0;
    return n;
}

// The fetch of the template page of channel 5001 answers `status` (-1: the transfer
// fails with code 28) with that Location, after `delayMs`.
void answerTemplateFetch(int status, const char* location, int delayMs) {
    ut::Answer answer;
    answer.status = status;
    answer.exceptionCode = 28;
    // An empty location adds no header, which the 302-without-Location case relies on.
    if (*location)
        answer.headers["location"] = location;
    answer.delayMs = delayMs;
    ut::setAnswer(kTemplate5001.toStdString(), answer);
}

using Entry = EntryWithMemoriesTest;
using EntryWithoutMemories = EntryTest;

struct WebLinkCase {
    const char* name;
    int64_t ageMs;
    uint32_t sid;
    uint32_t subSid;
    uint32_t valid;
    bool taken;
};

// A web link lands only if it is valid, matches this channel and sub-channel, and is fresh: 500 ms
// old is taken, 2500 ms is not. Without use302 nothing is fetched.
TEST_F(Entry, AFreshWebLinkOfTheChannelIsTheLandingPage) {
    // clang-format off
    const WebLinkCase cases[] = {
        {"fresh", 500, 5001, 5001, 1, true},
        {"stale", 2500, 5001, 5001, 1, false},
        {"another channel", 500, 5002, 5001, 1, false},
        {"another sub-channel", 500, 5001, 7, 1, false},
        {"not valid", 500, 5001, 5001, 0, false},
    };
    // clang-format on
    setCommandLine(L"lumo.exe -pdid 5001");
    for (const WebLinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        memories.writeWebLink({c.valid, c.sid, c.subSid, c.ageMs, 200, "https://a.test/x"});
        app()->initCefWeb();
        EXPECT_EQ(mainUrl(), c.taken ? "https://a.test/x" : kTemplate5001);
        EXPECT_EQ(log.contains("ready use web_link_url:"), c.taken);
        EXPECT_FALSE(app()->isFirstLandingTimerActive()) << "nothing is fetched";
        kzbase::testing::clearLog();
    }
    EXPECT_TRUE(ut::requests().empty());
}

struct SidCase {
    const wchar_t* commandLine;
    const char* joinChannelSid;
    quint32 sid;
    bool cefChannel;
};

// A -pdid followed by a space gives the channel. -pdid=5001 is not read, so JOIN_CHANNEL_SID
// supplies the channel, and an empty variable leaves 0. -cefchannelx still sets the cef-channel
// flag, and the sub-channel equals the channel in each case.
TEST_F(EntryWithoutMemories, ChannelIdFromTheCommandLineOrTheEnvironment) {
    // clang-format off
    const SidCase cases[] = {
        {L"lumo.exe -pdid 5001 -cefchannel", "777", 5001, true},
        {L"lumo.exe -pdid=5001", "777", 777, false},
        {L"lumo.exe", "778", 778, false},
        {L"lumo.exe", "", 0, false},
        {L"lumo.exe -cefchannelx", "", 0, true},
    };
    // clang-format on
    for (const SidCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.commandLine << ", JOIN_CHANNEL_SID=" << c.joinChannelSid);
        setCommandLine(c.commandLine);
        qputenv("JOIN_CHANNEL_SID", c.joinChannelSid);
        app()->initCefWeb();
        EXPECT_EQ(app()->curSid(), c.sid);
        EXPECT_EQ(app()->curSubSid(), c.sid);
        EXPECT_EQ(app()->isCefChannel(), c.cefChannel);
    }
    // Under this fixture, both shared-memory opens are logged with err:2.
    EXPECT_TRUE(log.contains("g_channel_web_link_share_mem err:2"));
    EXPECT_TRUE(log.contains("m_aiModeInfoSharedMem err:2"));
}

TEST_F(EntryWithoutMemories, UrlKindsWithoutH5Ini) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    EXPECT_EQ(mainUrl(), kTemplate5001);
    EXPECT_EQ(app()->curTemplateId(), 0xFFFFFFFFu);
    // Kind 0 is about:blank while the template is still the unknown 0xFFFFFFFF, and kind 2 is
    // empty when there is no h5.ini.
    EXPECT_EQ(app()->_getUrl(0), "about:blank") << "the template is not known yet";
    EXPECT_EQ(app()->_getUrl(1), kTemplate5001);
    EXPECT_EQ(app()->_getUrl(2), "");
    services.testConfig->values["TestComponentSvr"] = "1";
    // A TestComponentSvr value of 1 switches the template host to the test server; 2 keeps the
    // normal host.
    EXPECT_EQ(app()->_getUrl(1), "https://template-test.lumo.example/template/5001/5001");
    services.testConfig->values["TestComponentSvr"] = "2";
    EXPECT_EQ(app()->_getUrl(1), kTemplate5001);
}

struct IniCase {
    const char* name;
    const char* iniPath;
    const wchar_t* commandLine;
    uint32_t clientSid;
    QString expected;
};

// h5.ini is read either beside the library in component/131330 or one folder up. {channelID} takes
// the client's channel id when it is nonzero, otherwise the -pdid one, and {channelSubID} takes
// -pdid or, lacking it, the channel id.
TEST_F(Entry, TheH5IniUrlAnswersEveryKindAndWinsTheLanding) {
    // clang-format off
    const IniCase cases[] = {
        {"beside the library, channel from the command line", "131330/h5.ini", L"lumo.exe -pdid 5001", 0, "https://h.test/r?c=5001&s=5001"},
        {"one folder up, channel from the client", "h5.ini", L"lumo.exe -pdid 5001", 123456, "https://h.test/r?c=123456&s=5001"},
        {"no sub-channel: the channel id twice", "h5.ini", L"lumo.exe", 123456, "https://h.test/r?c=123456&s=123456"},
    };
    // clang-format on
    for (const IniCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both locations are cleared first, so each case sees only the file it writes.
        QFile::remove(dir.path() + "/component/131330/h5.ini");
        QFile::remove(dir.path() + "/component/h5.ini");
        writeIni(c.iniPath, "https://h.test/r?c={channelID}&s={channelSubID}");
        setCommandLine(c.commandLine);
        client.channel->sid = c.clientSid;
        memories.writeWebLink({1, 5001, 5001, 0, 200, "https://a.test/x"});
        app()->initCefWeb();
        EXPECT_EQ(mainUrl(), c.expected) << "over a fresh web link too";
        for (int type : {0, 1, 2})
            EXPECT_EQ(app()->_getUrl(type), c.expected) << "type " << type;
    }
}

TEST_F(EntryWithoutMemories, NoFetchWithoutTheDirectProxyOrWhenTheCoreSaysNo) {
    setCommandLine(L"lumo.exe -pdid 5001");
    // With no PROXY variable and the core's 302 value at 0, the log reports both as off and no
    // fallback timer starts.
    lt::setConfigValue("302", 0);
    enter();
    EXPECT_FALSE(app()->isFirstLandingTimerActive());
    EXPECT_TRUE(log.contains("isDirectConnect=false, isUseCURLFetching302=false"));

    // Setting both afterwards, without use302, still gives no timer and no request within 50 ms,
    // and the template URL remains the landing.
    qputenv("PROXY", "DIRECT");
    lt::setConfigValue("302", 1);
    app()->initCefWeb();
    EXPECT_FALSE(app()->isFirstLandingTimerActive());
    QTest::qWait(50);
    EXPECT_TRUE(ut::requests().empty());
    EXPECT_EQ(mainUrl(), kTemplate5001);
}

struct AnswerCase {
    const char* name;
    int status;
    const char* location;
    QString landing;
};

// In 302 mode the browser starts with no URL, and the fetch answer decides the landing. An https
// Location is followed; other schemes, a missing Location and status 200 give the channel page; a
// failed transfer falls back to the template URL.
TEST_F(EntryWithoutMemories, The302AnswerLandsOnlyOnAWebLocation) {
    // clang-format off
    const AnswerCase cases[] = {
        {"302 to https", 302, "https://land.test/p?x=1", "https://land.test/p?x=1"},
        {"302 to a script", 302, "javascript:alert(1)", kChannelPage},
        {"302 to a file", 302, "file:///etc/passwd", kChannelPage},
        {"302 without Location", 302, "", kChannelPage},
        {"200", 200, "https://land.test/ignored", kChannelPage},
        {"transfer failed", -1, "", kTemplate5001},
    };
    // clang-format on
    setCommandLine(L"lumo.exe -pdid 5001");
    use302();
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        answerTemplateFetch(c.status, c.location, 0);
        const int before = navigations();
        app()->initCefWeb();
        EXPECT_EQ(mainUrl(), "") << "the browser starts before the answer";
        EXPECT_TRUE(app()->isFirstLandingTimerActive());
        ASSERT_TRUE(waitFor([&] { return !app()->isFirstLandingPending(); }));
        // Exactly one navigation per entry, whichever answer came.
        EXPECT_EQ(navigations(), before + 1);
        EXPECT_EQ(mainUrl(), c.landing);
    }
    const auto requests = ut::requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].url, kTemplate5001.toStdString());
    EXPECT_EQ(requests[0].headers.at("user-agent"), "Roomweb/131330 UID/50001");
    EXPECT_TRUE(log.contains("rejected Location:javascript:alert(1)"));
    EXPECT_TRUE(log.contains("entryUrl downloadSync exptionCode=28"));
}

// With the web-link memory present, 302 mode polls it instead of fetching, and it accepts a link
// 60000 ms old that a non-302 entry would refuse as stale.
TEST_F(Entry, The302ModeWaitsForTheClientsWebLinkWithoutAgeLimit) {
    setCommandLine(L"lumo.exe -pdid 5001");
    use302();
    enter();
    EXPECT_TRUE(log.contains("302 try_read_from_share_mem"));
    EXPECT_EQ(mainUrl(), "");
    memories.writeWebLink({1, 5001, 5001, 60000, 302, "https://a.test/late"});
    ASSERT_TRUE(waitFor([&] { return !app()->isFirstLandingPending(); }));
    EXPECT_EQ(mainUrl(), "https://a.test/late");
    EXPECT_TRUE(ut::requests().empty()) << "the client's answer is used, not a fetch";
}

TEST_F(EntryWithoutMemories, TheFallbackTimerRetriesTheTemplateOnceAndLateAnswersAreIgnored) {
    setCommandLine(L"lumo.exe -pdid 5001");
    use302();
    // The fetch answers after 200 ms, so the fallback below runs first.
    answerTemplateFetch(302, "https://land.test/slow", 200);
    enter();
    ASSERT_TRUE(app()->isFirstLandingTimerActive());
    // An answer within the 10 s is used: the fallback never comes sooner.
    EXPECT_EQ(app()->firstLandingTimer().timerType(), Qt::PreciseTimer);
    app()->on_first_entryUrl();  // as the 10000 ms timer does
    EXPECT_TRUE(log.contains("first landing, timeout"));
    EXPECT_EQ(mainUrl(), kTemplate5001);
    // Waiting for the slow answer's log line shows that it arrived after the fallback had already
    // landed.
    ASSERT_TRUE(waitFor([&] { return log.contains("url:https://land.test/slow, code:"); }));
    EXPECT_EQ(mainUrl(), kTemplate5001) << "only the first answer of an entry counts";
    EXPECT_EQ(navigations(), 1);
}

TEST_F(EntryWithoutMemories, AnAnswerOfAnEarlierEntryIsDropped) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    const quint32 cookie = app()->cookie();
    // An answer with the previous cookie is logged and dropped, and the landing stays pending; the
    // same answer with the current cookie navigates.
    app()->handle_first_entryUrl_result("https://old.test/", false, 302, 5, cookie - 1);
    EXPECT_TRUE(log.contains("Error: cookie not equal"));
    EXPECT_TRUE(app()->isFirstLandingPending());
    EXPECT_EQ(mainUrl(), kTemplate5001);
    app()->handle_first_entryUrl_result("https://new.test/", false, 302, 5, cookie);
    EXPECT_EQ(mainUrl(), "https://new.test/");
}

TEST_F(EntryWithoutMemories, NoAnswerIsDeliveredAfterTheChannelIsLeft) {
    setCommandLine(L"lumo.exe -pdid 5001");
    use302();
    answerTemplateFetch(302, "https://land.test/slow", 200);
    enter();
    ASSERT_TRUE(waitFor([] { return !ut::requests().empty(); })) << "the fetch is under way";
    // Leaving stops the timer. The fetch still completes, as its End log shows, but no answer
    // reaches the app; this is checked after a further 50 ms to allow any queued delivery.
    ct::fireChannelLeft(*client.debus, 5001, 5001);
    EXPECT_FALSE(app()->isFirstLandingTimerActive());
    ASSERT_TRUE(waitFor([&] { return log.contains("End:302, url:https://land.test/slow"); }));
    QTest::qWait(50);
    EXPECT_FALSE(log.contains("app not null"));
    EXPECT_FALSE(log.contains("url:https://land.test/slow, code:"));
    EXPECT_FALSE(app()->hasMainBrowser());
}

struct RaceCase {
    const char* name;
    bool memories;  // with the web-link memory the task polls it, else it fetches
    int answerDelayMs;
    int pauseMs;  // before the teardown, without running the GUI thread's events
};

// Pool tasks still run (a poll that finds nothing, a slow fetch) or have queued their
// answer when the app goes: the teardown waits for them, and nothing reaches a freed
// app or memory, nor makes a new app.
TEST_F(EntryWithoutMemories, TeardownRacesThePoolTasks) {
    // clang-format off
    const RaceCase cases[] = {
        {"polling", true, 0, 0},
        {"polling a while", true, 0, 30},
        {"fetching", false, 80, 0},
        {"fetched and queued", false, 0, 50},
        {"fetch ending at teardown", false, 20, 20},
    };
    // clang-format on
    setCommandLine(L"lumo.exe -pdid 5001");
    use302();
    // Three rounds repeat each timing case, since a race may show only on some runs.
    for (int round = 0; round < 3; ++round) {
        for (const RaceCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", round " << round);
            // The optional memory is declared inside the loop body and created with this process's
            // id, so it is destroyed only after RoomwebApp::destroy(); the app goes while the
            // memory it polls still exists.
            std::optional<ct::EntrySharedMemories> memories;
            if (c.memories)
                memories.emplace(GetCurrentProcessId());
            answerTemplateFetch(302, "https://land.test/p", c.answerDelayMs);
            enter();
            app()->initCefWeb();  // a second task of the same kind beside the first
            // Sleep blocks the GUI thread, so answers that finish during the pause stay queued
            // until processEvents below.
            Sleep(DWORD(c.pauseMs));
            QElapsedTimer timer;
            timer.start();
            RoomwebApp::destroy();
            EXPECT_LT(timer.elapsed(), 2000) << c.name << ": a poll ends once the app goes";
            QCoreApplication::processEvents();
            EXPECT_FALSE(RoomwebApp::exists()) << c.name;
            ComRootHolder::release();
        }
    }
}

// An AI entry needs both the enableAi join info and an AI record for this channel. Its page is the
// initial URL, so a later poll answer is ignored and no navigation happens.
TEST_F(Entry, AnEntryFromTheAiFeatureLandsOnItsPage) {
    setCommandLine(L"lumo.exe -pdid 5001");
    use302();
    services.logic->joinInfo[3] = "enableAi";
    memories.writeAiMode({1, 5001, 5001, "https://ai.test/start"});
    enter();
    EXPECT_TRUE(app()->isInAiMode());
    EXPECT_EQ(mainUrl(), "https://ai.test/start");
    EXPECT_TRUE(log.contains("m_inAiMode is true set url to entAiUrl"));
    memories.writeWebLink({1, 5001, 5001, 0, 302, "https://a.test/poll"});
    ASSERT_TRUE(waitFor([&] { return log.contains("url:https://a.test/poll, code:"); }));
    EXPECT_EQ(mainUrl(), "https://ai.test/start") << "a later answer is ignored";
    EXPECT_EQ(navigations(), 0);

    // Each new entry starts outside AI mode: other join info is logged and returns, and a record
    // for channel 5002 does not match 5001.
    services.logic->joinInfo[3] = "other";
    app()->initCefWeb();
    EXPECT_FALSE(app()->isInAiMode()) << "each entry starts outside AI mode";
    EXPECT_TRUE(log.contains("join from others but ai, so return"));

    services.logic->joinInfo[3] = "enableAi";
    memories.writeAiMode({1, 5002, 5002, "https://ai.test/start"});
    app()->initCefWeb();
    EXPECT_FALSE(app()->isInAiMode()) << "the record is for another channel";
}

// Without a landing URL, handle_first_entryUrl acts by template: with 0x2000007 it leaves no main
// browser, with 0 it shows the channel page, and a closed page ends the pending landing.
TEST_F(EntryWithoutMemories, FirstLandingWithoutAUrl) {
    setCommandLine(L"lumo.exe -pdid 5001");
    enter();
    app()->_handleTemplateChange(5001, 0x2000007);
    EXPECT_EQ(mainUrl(), kTemplate5001) << "no reload while the template was unknown";
    app()->handle_first_entryUrl();
    EXPECT_TRUE(log.contains("case 3"));
    EXPECT_FALSE(app()->hasMainBrowser()) << "the client's own channel page shows";

    app()->initCefWeb();
    app()->_handleTemplateChange(5001, 0);
    app()->handle_first_entryUrl();
    EXPECT_TRUE(log.contains("case 2"));
    EXPECT_EQ(mainUrl(), kChannelPage);

    app()->initCefWeb();
    app()->closeCefWeb();
    app()->handle_first_entryUrl();
    EXPECT_FALSE(app()->hasMainBrowser()) << "a closed page ends the pending first landing";
    EXPECT_FALSE(app()->isFirstLandingPending());
}

TEST_F(EntryWithoutMemories, EntryReportsAndNotes) {
    LumoCefPerformReport::getInstance()->setHasCommonInfo(true);
    client.debus->setAnswer("ChannelService", "IChannel", "getChannelTempKeyValueMap",
                            QVariant(QStringLiteral("1700000000123")));
    setCommandLine(L"lumo.exe -pdid 5001 --type=renderer");
    enter();
    // The entry's usage reports; the main browser's load reports go elsewhere.
    auto entryReports = [] {
        QList<lt::SentReport> out;
        for (const auto& r : lt::sentReports()) {
            if (r.source == "perform")
                out << r;
        }
        return out;
    };
    const auto reports = entryReports();
    ASSERT_GE(reports.size(), 2);
    // The start report is second to last: statis_obj 16 with entry_mark 1, the channel start time
    // from the debus answer above, and 302 fetching off; the landing report that follows has
    // statis_obj 17 and the entry URL.
    const auto& start = reports[reports.size() - 2];
    EXPECT_EQ(start.eventId, "40003097");
    EXPECT_EQ(start.fields.value("statis_obj"), "16");
    EXPECT_EQ(start.fields.value("entry_mark"), "1");
    EXPECT_EQ(start.fields.value("channel_start_time_point"), "1700000000123");
    EXPECT_EQ(start.fields.value("use_curl_fetch_302"), "0");
    EXPECT_EQ(start.fields.value("channel_in_lumo"), "0");
    const auto& landing = reports.last();
    EXPECT_EQ(landing.fields.value("statis_obj"), "17");
    EXPECT_EQ(landing.fields.value("entryUrl"), kTemplate5001);
    EXPECT_FALSE(landing.fields.contains("use_curl_fetch_302")) << "not kept";

    app()->initCefWeb();
    // entry_mark counts entries, so the second initCefWeb sends 2.
    EXPECT_EQ(entryReports().at(entryReports().size() - 2).fields.value("entry_mark"), "2");

    const auto calls = crashCalls();
    ASSERT_GE(calls.size(), 2u);
    // The crash product pairs quarn2 with the _renderer suffix from --type=renderer, and the
    // version is 2.1.2.0.
    EXPECT_EQ(calls[0], "SetProductNameAndId(quarn2,quarn2_renderer)");
    EXPECT_EQ(calls[1], "SetProductVer(2.1.2.0)");
    bool noted = false;
    for (const auto& note : kzbase::testing::eventNotes())
        noted = noted || note.event == "RoomwebApp::initCefWeb";
    EXPECT_TRUE(noted);
}

}  // namespace
