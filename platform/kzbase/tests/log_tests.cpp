#include <gtest/gtest.h>

#include "kzbase/log.h"
#include "kzbase/perf.h"
#include "kzbase/testing.h"

namespace kt = kzbase::testing;

TEST(KzbaseLog, NamedLogsAreSharedAndRecordTheirName) {
    kt::clearLog();
    LogExport* a = GetLogInstance(L"lumocef.lg");
    EXPECT_EQ(a, GetLogInstance(L"lumocef.lg"));
    EXPECT_NE(a, GetLogInstance(L"other.lg"));
    a->write(1, "tag", "f.cpp", 7, "fn", u"hello", "libroomweb.so");
    auto lines = kt::logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].logName, "lumocef.lg");
    EXPECT_EQ(lines[0].textUtf8(), "hello");
    EXPECT_EQ(lines[0].line, 7);
}

TEST(KzbaseLog, LevelSwitchesApplyToObjectsAndDefaultLog) {
    kt::clearLog();
    kt::setLogLevelEnabled(3, false);
    EXPECT_FALSE(IsLogLevelEnabled(3));
    EXPECT_FALSE(GetLogInstance(L"lumocef.lg")->isLevelEnabled(3));
    EXPECT_TRUE(IsLogLevelEnabled(1));
    kt::enableAllLogLevels();
    EXPECT_TRUE(IsLogLevelEnabled(3));
}

TEST(KzbasePerf, StringTableGivesStableIds) {
    uint16_t a = Perf::AddToStrTable("alpha");
    EXPECT_EQ(a, Perf::AddToStrTable("alpha"));
    EXPECT_NE(a, Perf::AddToStrTable("beta"));
    EXPECT_EQ(kt::perfString(a), "alpha");
}
