// The wrapper's cached and fetched local resources and its zip extractor.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "lumocefcore/coreapp.h"
#include "lumocefcore/resourcefetcher.h"
#include "lumocefcore/testing.h"
#include "lumocefcore/unzip.h"
#include "platform/archive.h"

namespace lt = lumocefcore::testing;

namespace {

// Resources are answered by exact url, and unknown urls get an empty string. The fetcher logs
// every url asked for, whether it was found or not.
TEST(LocalResources, AnsweredAsTestsSetThem) {
    LumoCefCoreApp* core = LumoCefCoreApp::getInstance();
    lt::setCachedResource("https://h/a.png", "/c/a.png");
    lt::setFetchedResource("http://h/r", "/c/r");
    EXPECT_EQ(core->urlToLocalResource("https://h/a.png"), "/c/a.png");
    EXPECT_EQ(core->urlToLocalResource("https://h/b.png"), "");
    EXPECT_EQ(RemoteResourceFetcher::getInstance().getLocalPath("http://h/r"), "/c/r");
    EXPECT_EQ(RemoteResourceFetcher::getInstance().getLocalPath("h/r"), "");
    EXPECT_EQ(lt::fetcherRequests(), (QStringList{"http://h/r", "h/r"}));
    lt::setCachedResource("https://h/a.png", "");
    EXPECT_EQ(core->urlToLocalResource("https://h/a.png"), "");
}

TEST(UnZipToDisk, ExtractsInsideTheTargetOrFailsAsTestsSay) {
    QTemporaryDir dir;
    const std::string archive = dir.path().toStdString() + "/a.zip";
    const std::string escaping = dir.path().toStdString() + "/b.zip";
    // Archive entries use backslash paths, so d\a.txt lands at d/a.txt under the target.
    ASSERT_TRUE(platform::archive::write(archive, {{"d\\a.txt", "A"}}));
    // An entry naming .. would leave the target, so extraction fails and nothing is written
    // outside it.
    ASSERT_TRUE(platform::archive::write(escaping, {{"..\\out.txt", "X"}}));
    // A folder name outside ASCII exercises the wide to UTF-8 conversion on the way to extraction.
    const std::wstring target = (dir.path() + "/目录").toStdWString();
    EXPECT_TRUE(client::UnZipToDisk(QString::fromStdString(archive).toStdWString(), target));
    EXPECT_TRUE(QFile::exists(dir.path() + "/目录/d/a.txt"));
    EXPECT_FALSE(client::UnZipToDisk(QString::fromStdString(escaping).toStdWString(), target));
    EXPECT_FALSE(QFile::exists(dir.path() + "/out.txt"));
    lt::setUnZipWorks(false);
    EXPECT_FALSE(client::UnZipToDisk(QString::fromStdString(archive).toStdWString(), target));
    const auto calls = lt::unZipCalls();
    // All three calls are logged, the failing ones included, with their paths converted to UTF-8.
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[2].archive, archive);
    EXPECT_EQ(calls[2].folder, (dir.path() + "/目录").toStdString());
}

}  // namespace
