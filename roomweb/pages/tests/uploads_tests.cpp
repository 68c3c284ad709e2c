// The Utility's uploads to the file server, the form they send and the ids their answers
// carry, and pictures handed to the chat's picture store.
#include <gtest/gtest.h>

#include <windows.h>

#include <QSignalSpy>

#include "roomweb/pages/tests/transfersfixture.h"
#include "roomweb/core/transferformats.h"

namespace gt = gexfw::testing;

namespace {

// The boundary of the upload form. The Content-Type header names it as it stands, each part line
// puts two more dashes before it, and the closing line adds two dashes after it. A bucket or file
// content holding it gets the upload refused.
constexpr char kBoundary[] = "--MFCefBoundarykmyQFSh7f9SoshX4--";

class UploadTest : public TransfersTest {
protected:
    // Uid 42 is sent as the form's uid field and appears in made-up file names as "quarn2_42_".
    UploadTest() { client.auth->uid = 42; }

    // The id of each imgUplaodDone so far with its URL, as "id:url".
    static QStringList heard(const QSignalSpy& spy) {
        QStringList out;
        for (const QList<QVariant>& signal : spy)
            out << QStringLiteral("%1:%2").arg(signal[0].toUInt()).arg(signal[1].toString());
        return out;
    }
};

TEST_F(UploadTest, SendsTheFormByteForByteWithItsHeaders) {
    // The upload returns a nonzero id and makes one request. The request is recorded as kind
    // "get", over HTTPS, with cache policy 0, this tag and these two headers in this order.
    LumoUtilityApi* utility = make();
    const QString file = writeFile("up/source.png", "XY");
    EXPECT_NE(utility->uploadFile(file, "n.png", "b"), 0u);
    ASSERT_EQ(gt::httpCalls().size(), 1);
    const gt::HttpCall call = gt::httpCalls()[0];
    EXPECT_EQ(call.kind, "get");
    EXPECT_EQ(call.url, "https://fs.lumo.example/fs/uploadfile");
    EXPECT_TRUE(call.https);
    EXPECT_TRUE(call.flag);
    EXPECT_EQ(call.cachePolicy, 0);
    EXPECT_EQ(call.tag, "CefMFImageUpload@@");
    EXPECT_EQ(
        call.headers,
        (QList<QPair<QString, QString>>{
            {"Content-Type", "multipart/form-data; boundary=--MFCefBoundarykmyQFSh7f9SoshX4--"},
            {"User-Agent",
             "Mozilla/5.0 (Windows NT 6.2; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
             "Chrome/49.0.2623.110 Safari/537.36"}}));
    // The body has three parts, bucket, uid and file, in that order. Each value ends in CRLF, the
    // file part takes its filename from the name argument and is typed application/octet-stream,
    // and the last boundary ends in an extra "--".
    EXPECT_EQ(call.body, QByteArray("----MFCefBoundarykmyQFSh7f9SoshX4--\r\n"
                                    "Content-Disposition: form-data; name=\"bucket\"\r\n\r\n"
                                    "b\r\n"
                                    "----MFCefBoundarykmyQFSh7f9SoshX4--\r\n"
                                    "Content-Disposition: form-data; name=\"uid\"\r\n\r\n"
                                    "42\r\n"
                                    "----MFCefBoundarykmyQFSh7f9SoshX4--\r\n"
                                    "Content-Disposition: form-data; name=\"file\"; "
                                    "filename=\"n.png\"\r\n"
                                    "Content-Type: application/octet-stream\r\n\r\n"
                                    "XY\r\n"
                                    "----MFCefBoundarykmyQFSh7f9SoshX4----"));
    EXPECT_TRUE(log.contains("filePath=" + file.toStdString() + ", saveFileName=n.png, bucket=b"));
}

TEST_F(UploadTest, FilesUpToTheLimitAreSent) {
    // The limit is 5242880 bytes. A file one byte smaller is sent, and a file of exactly 5242880
    // bytes answers 0 and logs its path and size.
    LumoUtilityApi* utility = make();
    const QString largest = writeFile("largest.bin", QByteArray(5242879, 'a'));
    const QString tooLarge = writeFile("too-large.bin", QByteArray(5242880, 'a'));
    const quint32 before = utility->uploadFile(writeFile("small.bin", "a"), "x", "b");
    EXPECT_EQ(utility->uploadFile(tooLarge, "x", "b"), 0u);
    EXPECT_TRUE(
        log.contains("file size is too large, path=" + tooLarge.toStdString() + ", size=5242880"));
    EXPECT_EQ(gt::httpCalls().size(), 1);
    // The refused file took no id, so the next sent upload gets the id right after the last sent
    // one.
    EXPECT_EQ(utility->uploadFile(largest, "x", "b"), before + 1) << "the refused file used no id";
    ASSERT_EQ(gt::httpCalls().size(), 2);
    // The whole content sits in the body, followed by CRLF and the next boundary line.
    EXPECT_TRUE(gt::httpCalls()[1].body.contains(QByteArray(5242879, 'a') + "\r\n--"));
}

struct RefusalCase {
    const char* name;
    QByteArray content;  // empty with `missing`: no file
    bool missing;
    // The bucket value sent in the form.
    QString bucket;
    const char* logged;  // a part of the line written, or ""
};

// Refused uploads answer 0, use no id and send nothing: the next one still gets the next
// number.
TEST_F(UploadTest, RefusedUploadsUseNoId) {
    // Every refusal is followed by a good upload, whose id must be exactly one past the last good
    // one, so ids only move on for uploads that are sent. An empty file and an empty bucket are
    // refused without a log line. A bucket with CR or LF, and a bucket or file holding the
    // boundary, are refused with a log line.
    LumoUtilityApi* utility = make();
    // clang-format off
    const RefusalCase cases[] = {
        {"no such file",              "", true,  "b",                    "open file fail, path="},
        {"empty file",                "", false, "b",                    ""},
        {"empty bucket",              "XY", false, "",                   ""},
        {"bucket with a line break",  "XY", false, "b\r\nX-Evil: 1",     "bucket refused"},
        {"bucket with a new line",    "XY", false, "b\nc",               "bucket refused"},
        {"bucket with the boundary",  "XY", false, QString("b") + kBoundary, "bucket refused"},
        {"file with the boundary",    QByteArray("ab") + kBoundary + "cd", false, "b",
                                                                         "content holds the form boundary"},
    };
    // clang-format on
    quint32 expected = utility->uploadFile(writeFile("first.bin", "XY"), "n.png", "b") + 1;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            c.missing ? dir.filePath("missing.bin") : writeFile("f.bin", c.content);
        EXPECT_EQ(utility->uploadFile(path, "n.png", c.bucket), 0u);
        // An empty logged string skips the log check for that case.
        if (*c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        EXPECT_EQ(utility->uploadFile(writeFile("ok.bin", "XY"), "n.png", "b"), expected++);
    }
    // Only the good uploads reached the HTTP manager: one for the first good upload and one after
    // each case.
    EXPECT_EQ(gt::httpCalls().size(), int(std::size(cases)) + 1);
}

TEST_F(UploadTest, TheStoredNameLosesLineBreaksAndQuotesOrIsMadeUp) {
    LumoUtilityApi* utility = make();
    const QString file = writeFile("photo.jpeg", "XY");
    // CR, LF and double quotes are removed from the name, which gives "abContent-Type: x.png", so
    // a name cannot add a header line or close the filename quote early.
    utility->uploadFile(file, "a\"b\r\nContent-Type: x.png", "b");
    // The made-up names hold a tick count, which must lie between these two readings.
    const DWORD before = GetTickCount();
    utility->uploadFile(file, "", "b");
    utility->uploadFile(file, "\r\n\"", "b");
    const DWORD after = GetTickCount();
    const QList<gt::HttpCall> calls = gt::httpCalls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_TRUE(calls[0].body.contains("filename=\"abContent-Type: x.png\"\r\n"));
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QByteArray body = calls[i].body;
        // The 20 skips the text filename="quarn2_42_, leaving the tick count and any suffix.
        const int at = body.indexOf("filename=\"quarn2_42_") + 20;
        const int end = body.indexOf('"', at);
        const QByteArray tail = body.mid(at, end - at);
        // An empty name takes the source file's suffix ".jpeg". A name made only of removed
        // characters ends up with no suffix.
        const QByteArray suffix = i == 1 ? ".jpeg" : "";
        ASSERT_TRUE(tail.endsWith(suffix)) << tail.constData();
        bool number = false;
        const uint tick = tail.left(tail.size() - suffix.size()).toUInt(&number);
        EXPECT_TRUE(number) << tail.constData();
        EXPECT_GE(tick, before);
        EXPECT_LE(tick, after);
    }
}

TEST_F(UploadTest, EachAnswerCarriesItsOwnIdInAnyOrder) {
    // Two uploads are answered in reverse order: request 1 first, then request 0. Each signal
    // carries the id of its own upload, so the second id is heard first.
    LumoUtilityApi* utility = make();
    QSignalSpy done(utility, &LumoUtilityApi::imgUplaodDone);
    const QString file = writeFile("a.png", "XY");
    const quint32 first = utility->uploadFile(file, "", "b");
    const quint32 second = utility->uploadFile(file, "", "b");
    ASSERT_TRUE(gt::answerHttp(1, {true, {}, R"({"url":"https://f/2.png"})", {}}));
    ASSERT_TRUE(gt::answerHttp(0, {true, {}, R"({"url":"https://f/1.png"})", {}}));
    EXPECT_EQ(heard(done), (QStringList{QStringLiteral("%1:https://f/2.png").arg(second),
                                        QStringLiteral("%1:https://f/1.png").arg(first)}));

    done.clear();
    // With the answer given inside the request, the signal fires before uploadFile returns and
    // already carries the id it then returns. That id is one past the second.
    gt::setHttpAnswerInCall([](const gt::HttpCall&) {
        return gt::HttpAnswer{true, {}, R"({"url":"https://f/3.png"})", {}};
    });
    const quint32 third = utility->uploadFile(file, "", "b");
    EXPECT_EQ(third, second + 1);
    EXPECT_EQ(heard(done), QStringList{QStringLiteral("%1:https://f/3.png").arg(third)})
        << "answered inside the request";
}

struct ReplyCase {
    bool success;
    QByteArray body;
    const char* url;
};

TEST_F(UploadTest, EverySentUploadEndsInOneSignalWithTheUrlOrNothing) {
    // Each case sends one new upload and answers it by its position among the recorded requests.
    // There is exactly one signal for each, with a URL only when the request succeeded and the
    // body is a JSON object holding a string "url". An object with 255 arrays inside it, depth
    // 256, is read; one more level is refused.
    LumoUtilityApi* utility = make();
    QSignalSpy done(utility, &LumoUtilityApi::imgUplaodDone);
    // clang-format off
    const ReplyCase cases[] = {
        {true,  R"({"url":"https://f/x.png"})", "https://f/x.png"},
        {true,  "xx",                           ""},
        {true,  R"({"path":"/x.png"})",         ""},
        {true,  R"({"url":5})",                 ""},
        {true,  R"(["https://f/x.png"])",       ""},
        {true,  "",                             ""},
        {false, R"({"url":"https://f/x.png"})", ""},
        {true,  R"({"url":"https://f/x.png","a":)" + QByteArray(255, '[') + QByteArray(255, ']') + "}", "https://f/x.png"},
        {true,  R"({"url":"https://f/x.png","a":)" + QByteArray(256, '[') + QByteArray(256, ']') + "}", ""},
    };
    // clang-format on
    const QString file = writeFile("a.png", "XY");
    int index = 0;
    quint32 firstId = 0;
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.body.constData());
        done.clear();
        const quint32 id = utility->uploadFile(file, "", "b");
        // Keeps the first case's id. No upload here is refused, so no id is 0.
        firstId = firstId ? firstId : id;
        ASSERT_TRUE(gt::answerHttp(index++, {c.success, {}, c.body, {}}));
        EXPECT_EQ(heard(done), QStringList{QStringLiteral("%1:%2").arg(id).arg(c.url)});
    }
    // The first case logs success and its URL. The seventh case, firstId + 6, is the failed
    // request and logs succ=false.
    EXPECT_TRUE(log.contains(QStringLiteral("id=%1, succ=true").arg(firstId).toStdString()));
    EXPECT_TRUE(
        log.contains(QStringLiteral("id=%1, url=https://f/x.png").arg(firstId).toStdString()));
    EXPECT_TRUE(log.contains(QStringLiteral("id=%1, succ=false").arg(firstId + 6).toStdString()));
    // The other cases without a URL (no "url" key, a URL that is not a string, an array) do not
    // write this line.
    EXPECT_EQ(log.find(QStringLiteral("图片上次返回参数无效: ").toStdString()).size(), 3u)
        << "not JSON, empty, and nested deeper than 256";
}

TEST(UploadForm, DataUrlsGiveTheBytesBehindTheirMarker) {
    // clang-format off
    const struct {
        const char* url;
        bool found;
        QByteArray bytes;
    } cases[] = {
        {"data:image/png;base64,WFk=",       true,  "XY"},
        {"data:image/png;base64,",           true,  ""},
        {"text;base64,QUI=",                 true,  "AB"},
        {"data:image/png,WFk=",              false, ""},
        {"data:image/png;BASE64,WFk=",       false, ""},
        {"data:;base64,%%%",                 true,  ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Filled before each call, so every case also checks that the output is overwritten, set
        // to empty when nothing is found.
        QByteArray bytes = "left over";
        // Only the lowercase marker ";base64," counts, and no "data:" prefix is needed:
        // "text;base64,QUI=" gives "AB". Nothing after the marker, or text that is not Base64 such
        // as "%%%", still counts as found and gives no bytes.
        EXPECT_EQ(lumo::dataUrlBytes(c.url, bytes), c.found);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST_F(UploadTest, PicturesForTheChatGoToTheClientByFileOrByData) {
    // start() gives the client services that make() lacks. When fromFile succeeds, the store's
    // file and URL come back and the data is never passed on.
    LumoUtilityApi* utility = start();
    const QString file = writeFile("chat.png", "XY");
    const QVariantMap stored{{"file", "/lumo/cache/chat/1.png"},
                             {"url", "https://img.lumo.example/chat/1.png"}};
    EXPECT_EQ(utility->uploadImage({{"filePath", file}, {"fileData", "data:;base64,QUI="}}),
              stored);
    EXPECT_EQ(images.chatImages->calls.calls(), QStringList{"fromFile(" + file + ")"});

    images.chatImages->calls.clear();
    // A nonzero result from fromFile makes the Utility pass the data's bytes, "AB", to fromBytes.
    // Its success gives the same answer.
    images.chatImages->fileResult = 1;
    EXPECT_EQ(utility->uploadImage({{"filePath", file}, {"fileData", "data:;base64,QUI="}}),
              stored);
    EXPECT_EQ(images.chatImages->calls.calls(),
              (QStringList{"fromFile(" + file + ")", "fromBytes(AB)"}))
        << "refused by file, then given as data";

    images.chatImages->calls.clear();
    EXPECT_EQ(utility->uploadImage(
                  {{"filePath", dir.filePath("none.png")}, {"fileData", "data:image/png,QUI="}}),
              QVariantMap());
    EXPECT_TRUE(images.chatImages->calls.calls().isEmpty())
        << "no such file, and data without \";base64,\" is no data";
    // An empty Base64 part still calls fromBytes with no bytes, and the success returns the stored
    // map.
    EXPECT_EQ(utility->uploadImage({{"fileData", "data:image/png;base64,"}}), stored);
    EXPECT_EQ(images.chatImages->lastBytes, "") << "empty data is still asked";
    // A nonzero result from fromBytes, and an empty argument, both answer an empty map.
    images.chatImages->bytesResult = 4;
    EXPECT_EQ(utility->uploadImage({{"fileData", "data:image/png;base64,QUI="}}), QVariantMap());
    EXPECT_EQ(utility->uploadImage({}), QVariantMap());

    // With the channel service gone, even valid data reaches no picture store and the answer is
    // empty.
    client::testing::removeService("com.lumo.channelservice");
    images.chatImages->calls.clear();
    images.chatImages->bytesResult = 0;
    EXPECT_EQ(utility->uploadImage({{"fileData", "data:;base64,QUI="}}), QVariantMap());
    EXPECT_TRUE(images.chatImages->calls.calls().isEmpty());
}

}  // namespace
