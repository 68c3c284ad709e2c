// The utility-library stand-in: Base64, the machine's facts and the one reset.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <string>

#include "kzutility/appdatapath.h"
#include "kzutility/minfo.h"
#include "kzutility/system.h"
#include "kzutility/testing.h"
#include "kzutility/text.h"
#include "kzutility/ufile.h"

namespace kt = kzutility::testing;

namespace {

struct Base64Case {
    std::string bytes;
    const char* text;
};

TEST(KzutilityText, Base64WithPadding) {
    // clang-format off
    const Base64Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"},
    };
    // clang-format on
    for (const Base64Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kzutility::text::toBase64String(c.bytes), c.text);
    }
}

TEST(KzutilityFiles, TemporaryFilesAreNewEmptyAndGoneAfterReset) {
    const QString first = QString::fromStdWString(kzutility::ufile::GetLumoTempFile());
    const QString second = QString::fromStdWString(kzutility::ufile::GetLumoTempFile());
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_EQ(QFileInfo(first).size(), 0);
    EXPECT_EQ(kt::lumoTempFiles(),
              (std::vector<std::wstring>{first.toStdWString(), second.toStdWString()}));
    kt::reset();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(kt::lumoTempFiles().empty());
}

TEST(KzutilityReset, RestoresTheMachineAndTheFolders) {
    const std::string mac = kzutility::minfo::getMacInfo();
    const std::wstring cpu = kzutility::system::getCPUName();
    const unsigned cores = kzutility::system::getCoreNumber();
    const std::wstring testIni = kzutility::ufile::getTestConfigFilePath();
    const std::wstring business = AppDataPath::GetBusinessPath();
    kt::setMacInfo("00-00-00-00-00-01");
    kt::setCpu(L"Other", 64);
    kt::setTestConfigFilePath(L"/t/test.ini");
    kt::setBusinessPath(L"/t/business");
    EXPECT_EQ(kzutility::minfo::getMacInfo(), "00-00-00-00-00-01");
    EXPECT_EQ(kzutility::system::getCPUName(), L"Other");
    EXPECT_EQ(kzutility::system::getCoreNumber(), 64u);
    EXPECT_EQ(kzutility::ufile::getTestConfigFilePath(), L"/t/test.ini");
    EXPECT_EQ(AppDataPath::GetBusinessPath(), L"/t/business");

    kt::reset();

    EXPECT_EQ(kzutility::minfo::getMacInfo(), mac);
    EXPECT_EQ(kzutility::system::getCPUName(), cpu);
    EXPECT_EQ(kzutility::system::getCoreNumber(), cores);
    EXPECT_EQ(kzutility::ufile::getTestConfigFilePath(), testIni);
    EXPECT_EQ(AppDataPath::GetBusinessPath(), business);
}

}  // namespace
