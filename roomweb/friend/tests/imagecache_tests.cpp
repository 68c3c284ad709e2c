// The friend module's picture cache: file names, storing, the provider and the factory's
// reply slots, with requests made through the UI framework's HTTP manager as the factory's
// requesters would make them.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include "gexfw/http.h"
#include "gexfw/testing.h"
#include "roomweb/core/cachefiles.h"
#include "roomweb/friend/logic/imagecachehelper.h"
#include "roomweb/friend/logic/imagefactory.h"
#include "roomweb/friend/tests/friendobjectsfixture.h"

namespace cache = logic::ImageCacheHelper;
namespace gt = gexfw::testing;

namespace {

// Hashes the address's Latin-1 bytes with MD5 and returns lowercase hex, so the expected cache
// file names are computed here rather than taken from the helper under test.
QString md5(const QString& url) {
    return QString::fromLatin1(
        QCryptographicHash::hash(url.toLatin1(), QCryptographicHash::Md5).toHex());
}

class ImageCacheTest : public FriendObjectTest {
protected:
    // The fixture's constructor gave the utility library the cache path "cache" inside the test's
    // temporary folder, so every cache path the helper builds is expected under this root.
    QString cacheRoot() const { return dir.filePath(QStringLiteral("cache")); }
    // A download of `url` with the factory as receiver; the index of its request.
    int download(const QString& url) {
        // Makes the request as the factory's requesters would, with the factory's on_downloadDone
        // slot as receiver; the returned index is the last recorded HTTP call, which
        // gt::answerHttp answers, and the assertions after each answer rely on the slot having run
        // by then.
        KZHttpManager::getNocachedResponse(url, QStringLiteral("image"), &factory,
                                           SLOT(on_downloadDone(bool)));
        return gt::httpCalls().size() - 1;
    }

    // The factory under test receives the downloads and upload replies, and owns the provider
    // returned for index 0.
    logic::ImageFactory factory;
};

// The extension comes from the last path segment only: the query is dropped, and 1 to 8 ASCII
// letters or digits must follow the last dot. "b.tar.gz" gives ".gz", and "JPEG2000" has eight
// characters so it is kept. A fragment, a percent escape, a colon or a non-ASCII letter gives no
// extension.
TEST_F(ImageCacheTest, AnExtensionIsOneToEightLettersOrDigitsAfterTheLastDot) {
    // clang-format off
    const struct {
        const char* url;
        const char* extension;
    } rows[] = {
        {"http://h/a/b.png?x=1",          ".png"},
        {"http://h/a/b",                  ""},
        {"C:\\x\\y.jpg",                  ".jpg"},
        {"http://h/a.b/c",                ""},       // the dot is not in the last segment
        {"http://h/a/b.tar.gz",           ".gz"},
        {"http://h/a/b.JPEG2000",         ".JPEG2000"},
        {"http://h/a/b.abcdefghi",        ""},       // nine
        {"http://h/a/b.",                 ""},
        {"http://h/a/b.?x=1",             ""},
        {"http://h/a/b.php:stream",       ""},       // a stream name on Windows
        {"http://h/a/b.png#top",          ""},
        {"http://h/a/b.p%6Eg",            ""},
        {"http://h/a/b.\u00e9",           ""},
    };
    // clang-format on
    for (const auto& row : rows) {
        // Names the failing row's address in the failure output.
        SCOPED_TRACE(row.url);
        EXPECT_EQ(cache::fileExtension(QString::fromUtf8(row.url)), row.extension);
    }
}

// The whole address is hashed, query included, so a and b differ only after "?" yet get different
// files, while the extension still comes from the path. Building a path also creates both cache
// folders, and an empty address gives an empty path.
TEST_F(ImageCacheTest, CacheFilesAreNamedByTheWholeAddressInTheirFolder) {
    const QString a = QStringLiteral("http://img.example/p/b.png?x=1");
    const QString b = QStringLiteral("http://img.example/p/b.png?x=2");
    EXPECT_EQ(cache::cacheFilePath(a, false), cacheRoot() + "/razaruzizid/" + md5(a) + ".png");
    EXPECT_EQ(cache::cacheFilePath(b, false), cacheRoot() + "/razaruzizid/" + md5(b) + ".png");
    // A head photo's path is the avatar file for the address plus ".png", not a name in the
    // picture folder.
    EXPECT_EQ(cache::cacheFilePath(a, true), lumo::avatarFile(a) + ".png")
        << "head photos follow the avatar's rule";
    EXPECT_TRUE(QDir(cacheRoot() + "/razaruzizid").exists());
    EXPECT_TRUE(QDir(cacheRoot() + "/imheadphoto").exists());
    EXPECT_EQ(cache::cacheFilePath(QString(), false), QString());
}

// The old file is longer than the new bytes, so reading back exactly "new" shows that saving
// truncates the file instead of writing over its start.
TEST_F(ImageCacheTest, SavingWritesTheFileOrLogsWhyNot) {
    const QString url = QStringLiteral("http://img.example/a.png");
    const QString file = cache::cacheFilePath(url, false);
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old and longer");
    }
    EXPECT_EQ(cache::saveCacheFile("new", url, file), file);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("new"));

    // The folder does not exist, so opening fails: the call returns empty and logs exactly one
    // line under the tag and function checked below.
    const QString nowhere = dir.filePath("missing/folder/a.png");
    EXPECT_EQ(cache::saveCacheFile("x", url, nowhere), QString());
    const auto lines = log.find("saveCacheFile fail!code=");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "MakeFriendError");
    EXPECT_EQ(lines[0].function, "logic::ImageCacheHelper::saveCacheFile");
    // An empty address or an empty file path also returns empty; the log was counted before these
    // calls, so only the missing-folder failure is counted.
    EXPECT_EQ(cache::saveCacheFile("x", QString(), file), QString());
    EXPECT_EQ(cache::saveCacheFile("x", url, QString()), QString());
}

// Only an address registered with addPendingDownload is written and announced, and imageDone
// carries the address and the stored file.
TEST_F(ImageCacheTest, ADownloadIsStoredOnlyForAnAddressThatWaitsForIt) {
    QSignalSpy done(&factory, &logic::ImageFactory::imageDone);
    const QString url = QStringLiteral("http://img.example/a.png");
    const QString file = cache::cacheFilePath(url, false);
    factory.addPendingDownload(url, file);

    ASSERT_TRUE(gt::answerHttp(download(url), {true, {}, "picture bytes", {}}));
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0], (QVariantList{url, file}));
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("picture bytes"));
    EXPECT_TRUE(
        log.contains("GlobalImages downDoned:  url= " + url.toStdString() + ", successed=true"));

    // The entry stays: the address's next answer is stored again. An empty answer, or one
    // for an address nobody waits for, is not announced.
    ASSERT_TRUE(gt::answerHttp(download(url), {true, {}, "again", {}}));
    // The empty body and the answer for other.png, which nobody waits for, add nothing, so only
    // the "again" answer raises the count from 1 to 2.
    ASSERT_TRUE(gt::answerHttp(download(url), {true, {}, "", {}}));
    ASSERT_TRUE(gt::answerHttp(download("http://img.example/other.png"), {true, {}, "x", {}}));
    EXPECT_EQ(done.size(), 2);

    // A failed one is always announced, without a file, and the address waits no more.
    ASSERT_TRUE(gt::answerHttp(download(url), {false, {}, "", {}}));
    ASSERT_TRUE(gt::answerHttp(download("http://img.example/other.png"), {false, {}, "", {}}));
    // Failures are announced with an empty file whether or not the address was waiting: the count
    // is 2 plus 2 = 4.
    ASSERT_EQ(done.size(), 4);
    EXPECT_EQ(done[2], (QVariantList{url, QString()}));
    EXPECT_EQ(done[3], (QVariantList{"http://img.example/other.png", QString()}));
    // The failure removed the pending entry, so even a successful answer for the address is no
    // longer stored or announced.
    ASSERT_TRUE(gt::answerHttp(download(url), {true, {}, "late", {}}));
    EXPECT_EQ(done.size(), 4);
}

// Each reply case sends the address given under id 7 only when the request succeeded and the body
// is JSON with a "url"; otherwise the address is empty.
TEST_F(ImageCacheTest, AnUploadReplyGivesTheStoredAddressUnderItsId) {
    QSignalSpy done(&factory, &logic::ImageFactory::imgUplaodDone);
    for (const UploadReplyCase& row : uploadReplyCases()) {
        SCOPED_TRACE(row.name);
        kzbase::testing::clearLog();
        KZHttpResponse* response =
            KZHttpManager::get(new KZHttpRequest(QStringLiteral("https://fs.example/fs/uploadfile"),
                                                 QStringLiteral("CefMFImageUpload@@"),
                                                 KZHttpRequest::KzHttpCachePolicy(0), true),
                               &factory, SLOT(on_uploadResponse(bool)));
        ASSERT_TRUE(response);
        // The id is set on the response after the request is made and before it is answered; the
        // slot reads it back for both the signal and the log.
        response->setProperty("id", 7u);
        ASSERT_TRUE(gt::answerHttp(gt::httpCalls().size() - 1, {row.success, {}, row.body, {}}));
        ASSERT_FALSE(done.isEmpty());
        EXPECT_EQ(done.takeLast(), (QVariantList{7u, row.url}));
        // Only the "not JSON" row writes this line.
        EXPECT_EQ(log.contains("图片上次返回参数无效: "), row.notJsonLogged);
        EXPECT_TRUE(log.contains("id=7, url=" + row.url.toStdString()));
        // at(0) throws when no line matched, which fails the row as well.
        EXPECT_EQ(log.find("id=7, succ=").at(0).function, "logic::ImageFactory::on_uploadResponse");
    }
}

// A file stored under the cache path is loaded directly (4x3). Any other http address is looked up
// in the framework's cache root under "webimage" (2x2). A plain path is loaded as given (1x1). An
// upper-case scheme is not treated as an address, so the load fails and the size is 0x0.
TEST_F(ImageCacheTest, TheProviderLoadsACachedFileOrAsksTheFrameworksCacheForTheAddress) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString cached = QStringLiteral("https://img.example/cached.png");
    ASSERT_TRUE(picture.save(cache::cacheFilePath(cached, false)));
    const QString frameworkRoot = dir.filePath("framework");
    gt::setHttpCacheRoot(frameworkRoot);
    const QString uncached = QStringLiteral("http://img.example/elsewhere.png");
    const QString inFramework =
        frameworkRoot + "/webimage/" + KZHttpManager::getUrlCacheFile(uncached);
    QDir().mkpath(frameworkRoot + "/webimage");
    ASSERT_TRUE(picture.scaled(2, 2).save(inFramework, "PNG"));
    const QString local = dir.filePath("local.png");
    ASSERT_TRUE(picture.scaled(1, 1).save(local));

    // clang-format off
    const struct {
        QString name;
        QString text;
        QStringList calls;
        QSize size;
    } rows[] = {
        {"cached", cached, {"loadImage(" + cache::cacheFilePath(cached, false) + ")"}, {4, 3}},
        {"framework", uncached,
         {"getCacheRootPath", "getUrlCacheFile(" + uncached + ")", "loadImage(" + inFramework + ")"},
         {2, 2}},
        {"a path", local, {"loadImage(" + local + ")"}, {1, 1}},
        {"upper-case scheme", "HTTP://img.example/x.png", {"loadImage(HTTP://img.example/x.png)"},
         {0, 0}},
    };
    // clang-format on
    logic::WebImageProvider* provider = factory.provider(0);
    ASSERT_TRUE(provider);
    // Only index 0 has a provider.
    EXPECT_FALSE(factory.provider(1));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // The recorded calls are cleared per row, and the framework root is set again so every row
        // sees the same folder.
        gt::reset();
        gt::setHttpCacheRoot(frameworkRoot);
        QImage out;
        // The provider reads the address from the map under kUrlKey.
        provider->load(out, {{logic::WebImageProvider::kUrlKey, row.text}});
        EXPECT_EQ(gt::cacheCalls(), row.calls);
        EXPECT_EQ(out.size(), row.size);
    }
}

}  // namespace
