/*
 * Tests the startup usage report and the perf record. The AppTest fixture provides the client
 * configuration, and lumocefcore::testing::sentReports returns the reports that were sent. The
 * win32 testing hooks set or fail the process creation time and make the running module answer to
 * the client's name. One call of sendStartupUsageReport sends two reports, statis_obj 1 and 3, and
 * a later call in the same process sends nothing more.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "roomweb/app/perfrecord.h"
#include "roomweb/app/startupreport.h"
#include "tests/support/appfixture.h"

namespace lt = lumocefcore::testing;

namespace {

using StartupReport = AppTest;

TEST_F(StartupReport, SentOnceWithTheProcessCreationTimeOutsideTheClient) {
    client.config->texts[L"ProductVersionForStat"] = L"9.1.0";
    // The value counts 100 ns ticks since 1601: 133000000000000000 / 10000 = 13300000000000 ms,
    // minus 11644473600000 ms up to 1970, gives the 1655526400000 expected below.
    win32::testing::setProcessCreationTime(133000000000000000ull);
    // The arguments are the uid 123, the version 131330 reported as quarn2_ver, the load time 456,
    // and a start time 999 that is not used outside the client.
    sendStartupUsageReport(123, 131330, 456, 999);
    // This second call sends nothing: both reports carry the first call's uid and values.
    sendStartupUsageReport(124, 131331, 457, 1000);
    // The hook is reset so later tests see the real creation time again.
    win32::testing::setProcessCreationTime(0);
    const auto sent = lt::sentReports();
    ASSERT_EQ(sent.size(), 2);
    for (const auto& r : sent) {
        EXPECT_EQ(r.eventId, "40003097");
        EXPECT_EQ(r.appKey, "ieaxab");
        EXPECT_EQ(r.version, "9.1.0");
        EXPECT_EQ(r.uid, 123u);
        EXPECT_EQ(r.fields.value("uid"), "123");
        EXPECT_EQ(r.fields.value("proc_type"), "roomweb");
        EXPECT_EQ(r.fields.value("quarn2_ver"), "131330");
        EXPECT_EQ(r.fields.value("proc_start_time_point"), "1655526400000");
        EXPECT_FALSE(r.fields.value("proc_id").isEmpty());
    }
    // Only the second report carries the load time and its time point.
    EXPECT_EQ(sent[0].fields.value("statis_obj"), "1");
    EXPECT_FALSE(sent[0].fields.contains("cef_load_time_consume"));
    EXPECT_EQ(sent[1].fields.value("statis_obj"), "3");
    EXPECT_EQ(sent[1].fields.value("cef_load_time_consume"), "456");
    EXPECT_TRUE(sent[1].fields.contains("cef_load_time_point"));
}

TEST_F(StartupReport, InsideTheClientThePassedStartTime) {
    // With the running module also answering to "lumo.exe" the code runs as if inside the client,
    // so the passed 4444 becomes the start time.
    win32::testing::addModuleAlias("lumo.exe", GetModuleHandleW(nullptr));
    sendStartupUsageReport(1, 2, 3, 4444);
    const auto sent = lt::sentReports();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].fields.value("proc_start_time_point"), "4444");
}

TEST_F(StartupReport, UnknownCreationTimeCountsAsZero) {
    // When the process-times query fails, the creation time comes back as 0.
    win32::testing::failProcessTimes(true);
    EXPECT_EQ(processCreationTimeMs(), 0);
    win32::testing::failProcessTimes(false);
}

// GetInstance returns the same object each time, with every field zero. Copy and move assignment
// both carry every field over, including m_text[259], the last element written here.
TEST(PerfRecord, OneZeroedInstanceAndBothAssignments) {
    Perf::CPerfRecord* a = Perf::CPerfRecord::GetInstance();
    EXPECT_EQ(a, Perf::CPerfRecord::GetInstance());
    EXPECT_EQ(a->m_value1, 0u);
    EXPECT_EQ(a->m_value2, 0u);
    EXPECT_EQ(a->m_value3, 0u);
    EXPECT_EQ(a->m_text[0], L'\0');
    Perf::CPerfRecord b;
    b.m_value1 = 1;
    b.m_value3 = 3;
    b.m_text[0] = L'x';
    b.m_text[259] = L'z';
    Perf::CPerfRecord c;
    c = b;
    EXPECT_EQ(c.m_value1, 1u);
    EXPECT_EQ(c.m_text[259], L'z');
    Perf::CPerfRecord d;
    d = std::move(b);
    EXPECT_EQ(d.m_value3, 3u);
    EXPECT_EQ(d.m_text[0], L'x');
}

}  // namespace
