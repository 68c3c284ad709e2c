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
#include "kzutility/zip.h"
#include "platform/archive.h"

namespace kt = kzutility::testing;

namespace {

// One case: the raw bytes to encode and the Base64 text expected for them.
struct Base64Case {
    std::string bytes;
    const char* text;
};

// Inputs of 0 to 6 bytes cover each padding case: one byte left over gives two '=', two bytes give
// one, a full group of three gives none. The last case holds a NUL and high bytes, so the input
// must be taken as raw bytes of its stated length, with '/' and '+' in the output.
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

// Each GetLumoTempFile call creates a new, empty file and records its path; reset deletes every
// recorded file and clears the list.
TEST(KzutilityFiles, TemporaryFilesAreNewEmptyAndGoneAfterReset) {
    const QString first = QString::fromStdWString(kzutility::ufile::GetLumoTempFile());
    const QString second = QString::fromStdWString(kzutility::ufile::GetLumoTempFile());
    EXPECT_NE(first, second);
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_EQ(QFileInfo(first).size(), 0);
    // The record keeps the files in the order they were made.
    EXPECT_EQ(kt::lumoTempFiles(),
              (std::vector<std::wstring>{first.toStdWString(), second.toStdWString()}));
    kt::reset();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(kt::lumoTempFiles().empty());
}

// The real values are captured first, so the comparison after reset proves they are restored, not
// merely changed.
TEST(KzutilityReset, RestoresTheMachineAndTheFolders) {
    const std::string mac = kzutility::minfo::getMacInfo();
    const std::wstring cpu = kzutility::system::getCPUName();
    const unsigned cores = kzutility::system::getCoreNumber();
    const std::wstring testIni = kzutility::ufile::getTestConfigFilePath();
    const std::wstring business = AppDataPath::GetBusinessPath();
    const std::wstring temp = AppDataPath::GetTempPathW();
    const std::wstring mainframe = AppDataPath::GetMainframePath();
    // Every value the hooks cover is changed, and one opened URL and one extraction are left in
    // the records, all of which reset must undo.
    kt::setApplicationName(L"other");
    kt::setTempPath(L"/t/temp");
    kt::setMainframePath(L"/t/main/");
    kzutility::system::openUrl(L"https://a.example/");
    kt::setUnZip7zWorks(false);
    // With extraction switched off the call fails, but it is still recorded, which gives the
    // single call expected below.
    kzutility::zip::UnZip7zToDisk("/t/a.7z", "/t/a");
    kt::setMacInfo("00-00-00-00-00-01");
    kt::setCpu(L"Other", 64);
    kt::setTestConfigFilePath(L"/t/test.ini");
    kt::setBusinessPath(L"/t/business");
    EXPECT_EQ(kzutility::minfo::getMacInfo(), "00-00-00-00-00-01");
    EXPECT_EQ(kzutility::system::getCPUName(), L"Other");
    EXPECT_EQ(kzutility::system::getCoreNumber(), 64u);
    EXPECT_EQ(kzutility::ufile::getTestConfigFilePath(), L"/t/test.ini");
    EXPECT_EQ(AppDataPath::GetBusinessPath(), L"/t/business");
    EXPECT_EQ(AppDataPath::applicationName(), L"other");
    // setTempPath was given a path without a trailing slash, and GetTempPathW answers it with one
    // added.
    EXPECT_EQ(AppDataPath::GetTempPathW(), L"/t/temp/");
    EXPECT_EQ(AppDataPath::GetMainframePath(), L"/t/main/");
    EXPECT_EQ(kt::openedUrls(), std::vector<std::wstring>{L"https://a.example/"});
    EXPECT_EQ(kt::unZip7zCalls().size(), 1u);

    kt::reset();

    EXPECT_EQ(kzutility::minfo::getMacInfo(), mac);
    EXPECT_EQ(kzutility::system::getCPUName(), cpu);
    EXPECT_EQ(kzutility::system::getCoreNumber(), cores);
    EXPECT_EQ(kzutility::ufile::getTestConfigFilePath(), testIni);
    EXPECT_EQ(AppDataPath::GetBusinessPath(), business);
    // After reset the application name is lumo, whatever the test set before.
    EXPECT_EQ(AppDataPath::applicationName(), L"lumo");
    EXPECT_EQ(AppDataPath::GetTempPathW(), temp);
    EXPECT_EQ(AppDataPath::GetMainframePath(), mainframe);
    EXPECT_TRUE(kt::openedUrls().empty());
    EXPECT_TRUE(kt::unZip7zCalls().empty());
    // reset also switches extraction back on, shown by a real extraction that succeeds.
    QTemporaryDir dir;
    ASSERT_TRUE(platform::archive::write(dir.path().toStdString() + "/a.7z", {{"a", "A"}}));
    EXPECT_TRUE(kzutility::zip::UnZip7zToDisk(dir.path().toStdString() + "/a.7z",
                                              dir.path().toStdString() + "/t"))
        << "extraction works again";
}

}  // namespace
