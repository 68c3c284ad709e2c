/*
 * Tests that a perform report sends kept fields every time and pending ones only once, and that
 * each quarn report object keeps its own common fields and uid.
 */
#include <gtest/gtest.h>

#include "lumocefcore/reports.h"
#include "lumocefcore/testing.h"

namespace lt = lumocefcore::testing;

TEST(PerformReport, KeptFieldsStayPendingOnesGoWithTheNextReport) {
    auto* r = LumoCefPerformReport::getInstance();
    r->startReportSDK("app", "1.2", "", 9);
    r->appendMoreInfo("kept", "k", true);
    r->appendMoreInfo("once", quint32(1), false);
    r->reportByPCSdkEx("e1");
    r->appendMoreInfo("n", qint64(-5), false);
    r->reportByPCSdkEx("e2");
    auto sent = lt::sentReports();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].fields, (QMap<QString, QString>{{"kept", "k"}, {"once", "1"}}));
    EXPECT_EQ(sent[1].fields, (QMap<QString, QString>{{"kept", "k"}, {"n", "-5"}}));
    EXPECT_EQ(sent[1].uid, 9u);
    EXPECT_EQ(sent[1].appKey, "app");
    // The unique string is fixed for the whole process, so two calls agree.
    EXPECT_EQ(r->generateUniqueString(), r->generateUniqueString());
}

TEST(QuarnReport, CommonFieldsPerObject) {
    {
        LumoQuarnReport a;
        LumoQuarnReport b;
        a.appendCommonMoreInfo("client_name", "quarn2");
        a.setUid(3);
        b.reportByPCSdkEx("b");
        a.reportByPCSdkEx("a");
    }
    auto sent = lt::sentReports();
    ASSERT_EQ(sent.size(), 2);
    // b was told nothing, so its report has no fields even though a's fields were set before b
    // reported.
    EXPECT_TRUE(sent[0].fields.isEmpty());
    EXPECT_EQ(sent[1].fields.value("client_name"), "quarn2");
    EXPECT_EQ(sent[1].uid, 3u);
}
