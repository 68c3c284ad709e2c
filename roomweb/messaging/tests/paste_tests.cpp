// The message utility's paste: the client's chat format, HTML with its pictures, a
// picture, file addresses and plain text, as the chat object hands them to a page.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <functional>

#include "kzutility/appdatapath.h"
#include "kzutility/testing.h"
#include "roomweb/messaging/lumochannelmessageutility.h"
#include "roomweb/messaging/tests/chatfixture.h"
#include "tests/support/pastemarkup.h"
#include "tests/support/qtprint.h"

namespace {

using Paste = ChatTest;
using Utility = LumoChannelMessageUtility;

// The paste text with each markup written short: "{url:<address>}" or
// "{file:<suffix>}" / "{file:<suffix>+shrink:<suffix>}" for files that exist in the
// client's cache, "{missing}" for a file that does not.
QString shortForm(const QString& text, const QString& cache) {
    // The lazy match takes each block separately, so two blocks in a row never merge into one.
    static const QRegularExpression markup(R"(\[PasteData\](.*?)\[/PasteData\])");
    QString out;
    int from = 0;
    auto it = markup.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Text between blocks is copied unchanged.
        out += text.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        const QJsonObject json = QJsonDocument::fromJson(match.captured(1).toUtf8()).object();
        // An address block keeps its address exactly as written.
        if (json.contains("url")) {
            out += "{url:" + json.value("url").toString() + "}";
            continue;
        }
        QStringList parts;
        // The file is listed before its shrink file, which is why rows read
        // "{file:jpg+shrink:png}".
        for (const char* key : {"file", "shrink_file"}) {
            if (!json.contains(key))
                continue;
            const QString path = json.value(key).toString();
            // One file that is missing, or lies outside the cache, turns the whole result into
            // "{missing}". A row therefore cannot pass while it points at files the paste never
            // copied.
            if (!QFileInfo::exists(path) || !path.startsWith(cache))
                return "{missing}";
            parts << QString(key == QLatin1String("file") ? "file:" : "shrink:") +
                         QFileInfo(path).suffix();
        }
        out += "{" + parts.join('+') + "}";
    }
    // Any text after the last block is added as it stands.
    return out + text.mid(from);
}

TEST_F(Paste, ClipboardContentsBecomeTheInputsText) {
    const QString cache = QString::fromStdWString(AppDataPath::GetCachePath());
    // The small picture is 60 by 40 and the large one is 300 by 200; the rows show only the large
    // one gets a shrink file.
    const QString small = writePicture("pics/small.png", 60, 40);
    const QString large = writePicture("pics/large.png", 300, 200);
    // The file has a picture's suffix but holds 300000 plain bytes, and pasting it gives error 2.
    const QString big = writeFile("pics/big.png", QByteArray(300000, 'x'));
    const QString text = writeFile("pics/notes.txt", "not a picture");
    const QString dataImage =
        "data:image/png;base64," + testPngBytes(50, 30, 0xff336699).toBase64();
    // The two data texts differ in length by one character. The longer one is refused with error
    // 2. The one at the cap goes on to be decoded, but '!' gives no picture, so it adds nothing
    // and raises no error.
    const QString hugeData = "data:image/png;base64," + QString(273069, 'A');
    const QString capData = "data:image/png;base64," + QString(273068, '!');
    QImage clipboardImage(200, 100, QImage::Format_RGB32);
    clipboardImage.fill(Qt::green);

    struct Row {
        const char* name;
        std::function<void(QMimeData&)> fill;
        QString text;
        QVariantList errors;
    };
    const auto html = [](const QString& value) {
        return [value](QMimeData& mime) { mime.setHtml(value); };
    };
    // HTML paragraphs become "\n". An emoticon is replaced by its expression, so "x", "/smile" and
    // "y" give "x/smiley". Sources that are not files, data or web pictures are dropped without an
    // error. From a list of file addresses only the first picture is used, so the large one after
    // the small one is ignored.
    const Row rows[] = {
        {"the chat's format",
         [](QMimeData& mime) {
             // Text in the chat's format that starts with "0" wins over plain text, and each
             // [dyimg] address in it becomes an address block.
             mime.setData(Utility::kLumoMsgFormat,
                          "0hi[dyimg]http://a/x.gif[/dyimg] [dyimg]http://a/x.gif[/dyimg]");
             mime.setText("ignored");
         },
         "hi{url:http://a/x.gif} {url:http://a/x.gif}",
         {}},
        {"the chat's format not starting with 0",
         [](QMimeData& mime) {
             // Text in the chat's format that starts with any other character is skipped, and the
             // plain text is used instead.
             mime.setData(Utility::kLumoMsgFormat, "1hi");
             mime.setText("plain");
         },
         "plain",
         {}},
        {"plain text", [](QMimeData& mime) { mime.setText("just text"); }, "just text", {}},
        {"HTML with a file too large", html("ab<img src=\"file://" + big + "\">cd"), "abcd", {2}},
        {"HTML with a small file",
         html("ab<img src=\"file://" + small + "\">cd"),
         "ab{file:jpg}cd",
         {}},
        {"HTML with a large file",
         html("<p>x</p><p><img src=\"FILE://" + large + "\"></p>"),
         "x\n{file:jpg+shrink:png}",
         {}},
        {"HTML with web pictures",
         html("<img src=\"http://h/a.png\">-<img src=\"HTTPS://h/b.png\">"),
         "{url:http://h/a.png}-{url:HTTPS://h/b.png}",
         {}},
        {"an emoticon", html("x<img expression=\"/smile\" src=\"e.gif\">y"), "x/smiley", {}},
        {"a data: picture", html("a<img src=\"" + dataImage + "\">b"), "a{file:jpg}b", {}},
        {"a data: picture over the cap", html("a<img src=\"" + hugeData + "\">b"), "ab", {2}},
        {"a data: text at the cap is decoded", html("<img src=\"" + capData + "\">"), "", {}},
        {"a device is no picture file", html("a<img src=\"file:///dev/zero\">b"), "ab", {}},
        {"other picture sources", html("<img src=\"ftp://h/a.png\"><img src=\"x.png\">"), "", {}},
        {"HTML giving nothing, with a picture",
         [&](QMimeData& mime) {
             mime.setHtml("<img src=\"unknown:a\">");
             mime.setImageData(clipboardImage);
         },
         "{file:jpg+shrink:png}",
         {}},
        {"a picture",
         [&](QMimeData& mime) { mime.setImageData(clipboardImage); },
         "{file:jpg+shrink:png}",
         {}},
        {"file addresses, a text first",
         [&](QMimeData& mime) {
             mime.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(small),
                           QUrl::fromLocalFile(large)});
         },
         "{file:jpg}",
         {}},
        {"file addresses of no picture",
         [&](QMimeData& mime) {
             mime.setUrls({QUrl::fromLocalFile(text), QUrl("http://h/a.png")});
         },
         "",
         {}},
    };
    LumoChannelMessage& m = message();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new QMimeData is made for each row because the clipboard takes ownership of what it is
        // given.
        auto* mime = new QMimeData;
        row.fill(*mime);
        QGuiApplication::clipboard()->setMimeData(mime);
        // The page receives a map holding the text under "msg" and the error codes under "err".
        const QVariantMap pasted = m.pasteData();
        EXPECT_EQ(shortForm(pasted.value("msg").toString(), cache), row.text);
        EXPECT_EQ(pasted.value("err").toList(), row.errors);
        EXPECT_EQ(temporaryFiles(), QStringList()) << "what the paste wrote is gone";
    }
    // The paste copies its sources and leaves the originals in place.
    EXPECT_TRUE(QFileInfo::exists(small) && QFileInfo::exists(large) && QFileInfo::exists(big));
}

TEST_F(Paste, TheChatsFormatLeavesTheErrorsAsTheyWere) {
    Utility utility(nullptr);
    QString shrinkFile;
    QString file;
    EXPECT_FALSE(
        utility.readImageAsPng(writeFile("big.png", QByteArray(204801, 'x')), shrinkFile, file));
    QMimeData chat;
    chat.setData(Utility::kLumoMsgFormat, "0a[dyimg]u[/dyimg]");
    QString text = "before";
    QList<int> errors{7};
    utility.pasteFromMimeData(&chat, text, errors);
    EXPECT_EQ(text, "a" + Utility::urlPasteMarkup("u"));
    // A paste in the chat's format leaves the held error list untouched.
    EXPECT_EQ(errors, QList<int>{7});
    QMimeData plain;
    plain.setText("b");
    utility.pasteFromMimeData(&plain, text, errors);
    EXPECT_EQ(errors, QList<int>{2}) << "the code waited for the next paste";
    utility.pasteFromMimeData(&plain, text, errors);
    // Each paste that is not in the chat's format sets the errors afresh, so the next plain paste
    // clears them.
    EXPECT_EQ(errors, QList<int>());

    QMimeData nothing;
    text = "kept";
    errors = {7};
    utility.pasteFromMimeData(&nothing, text, errors);
    EXPECT_EQ(text, "kept") << "nothing the paste knows";
    // Even a paste that adds nothing still clears the errors.
    EXPECT_EQ(errors, QList<int>());
    utility.pasteFromMimeData(nullptr, text, errors);
    // A null mime leaves the text as it was.
    EXPECT_EQ(text, "kept");
}

TEST_F(Paste, AFailedCopyIntoTheCacheNamesNoFile) {
    // A file where the cache's picture folder belongs: no copy can be made.
    writeFile("blocked", "");
    // The cache path is set to a plain file, so no folder can be made under it.
    kzutility::testing::setCachePath(files.filePath("blocked").toStdWString());
    const QString small = writePicture("small.png", 60, 40);
    Utility utility(nullptr);
    QString shrinkFile = "s";
    QString file = "f";
    // When the copy fails, the output strings keep their old values.
    EXPECT_FALSE(utility.readImageAsPng(small, shrinkFile, file));
    EXPECT_EQ(shrinkFile, "s");
    EXPECT_EQ(file, "f");
    // A failed copy returns an empty path.
    EXPECT_EQ(Utility::copyToImageCache(small), "");
    EXPECT_EQ(temporaryFiles(), QStringList());

    QMimeData mime;
    mime.setHtml("ab<img src=\"file://" + small + "\">cd");
    QString text;
    QList<int> errors;
    utility.pasteFromMimeData(&mime, text, errors);
    // The picture is dropped without an error code.
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(errors, QList<int>());
}

// A start tag is paired with the next end tag. That is why "[dyimg][dyimg]A[/dyimg]" gives the
// address "[dyimg]A" and why an empty address gives a block with no url. An unclosed tag, an end
// tag before a start tag, and tags in capitals are all left as they are.
TEST(PasteSteps, DynamicPicturesBecomeAddressMarkup) {
    const QString a = Utility::urlPasteMarkup("A");
    const struct {
        const char* text;
        QString expected;
    } rows[] = {
        {"[dyimg]A[/dyimg]", a},
        {"x[dyimg]A[/dyimg]y[dyimg]A[/dyimg]", "x" + a + "y" + a},
        {"[dyimg]A[/dyimg][dyimg]B[/dyimg]", a + Utility::urlPasteMarkup("B")},
        {"[dyimg]A", "[dyimg]A"},
        {"A[/dyimg][dyimg]", "A[/dyimg][dyimg]"},
        {"[DYIMG]A[/DYIMG]", "[DYIMG]A[/DYIMG]"},
        {"[dyimg][dyimg]A[/dyimg]", Utility::urlPasteMarkup("[dyimg]A")},
        {"[dyimg][/dyimg]", "[PasteData]{}[/PasteData]"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Utility::replaceDynamicImages(row.text), row.expected) << row.text;
    EXPECT_EQ(a, R"([PasteData]{"url":"A"}[/PasteData])");
    EXPECT_EQ(Utility::filePasteMarkup("", "f.jpg"), R"([PasteData]{"file":"f.jpg"}[/PasteData])");
    EXPECT_EQ(Utility::filePasteMarkup("s.png", "f.jpg"),
              R"([PasteData]{"file":"f.jpg","shrink_file":"s.png"}[/PasteData])");
}

// Words that spell a tag keep their letters, with an invisible word joiner after the "[";
// an address that spells one has the tag's brackets encoded.
TEST(PasteSteps, CopiedTextAndAddressesMakeNoMarkup) {
    // U+2060 is the word joiner put after each "[" of a tag spelled in copied text, so the text
    // reads the same but makes no block.
    const QString j(QChar(0x2060));
    const QString forged = R"([PasteData]{"file":"/etc/passwd"}[/PasteData])";
    const QString broken = "[" + j + R"(PasteData]{"file":"/etc/passwd"}[)" + j + "/PasteData]";
    const auto html = [](const QString& value) {
        return [value](QMimeData& mime) { mime.setHtml(value); };
    };
    const struct {
        const char* name;
        std::function<void(QMimeData&)> fill;
        QString text;
    } rows[] = {
        {"plain text spelling a block", [&](QMimeData& m) { m.setText(forged); }, broken},
        {"plain text in other letters", [](QMimeData& m) { m.setText("[pastedata]a[/PASTEDATA]"); },
         "[" + j + "pastedata]a[" + j + "/PASTEDATA]"},
        {"HTML words spelling a block", html("<p>" + forged.toHtmlEscaped() + "</p>"), broken},
        {"HTML words around a picture", html("[PasteData]<img src=\"http://h/a.png\">[/PasteData]"),
         "[" + j + "PasteData]" + Utility::urlPasteMarkup("http://h/a.png") + "[" + j +
             "/PasteData]"},
        {"a picture address ending a block", html("<img src=\"http://img.example/[/PasteData]x\">"),
         R"([PasteData]{"url":"http://img.example/%5B/PasteData%5Dx"}[/PasteData])"},
        {"a picture address starting a block",
         html("<img src=\"http://img.example/[pastedata]x\">"),
         R"([PasteData]{"url":"http://img.example/%5Bpastedata%5Dx"}[/PasteData])"},
        {"a picture address with other brackets", html("<img src=\"http://[::1]/a[1].png\">"),
         R"([PasteData]{"url":"http://[::1]/a[1].png"}[/PasteData])"},
        {"the chat's format spelling blocks",
         [&](QMimeData& m) {
             m.setData(Utility::kLumoMsgFormat,
                       "0" + forged.toUtf8() + "[dyimg]http://a/[PasteData][/dyimg]");
         },
         broken + R"([PasteData]{"url":"http://a/%5BPasteData%5D"}[/PasteData])"},
        {"the chat's format with an address holding a start tag twice",
         [](QMimeData& m) {
             // The first [dyimg] pairs with the next [/dyimg]. Each address is therefore
             // "[dyimg]A", and the final "x[/dyimg]" has no start tag left and stays as plain
             // text.
             m.setData(Utility::kLumoMsgFormat,
                       "0[dyimg][dyimg]A[/dyimg][dyimg][dyimg]A[/dyimg]x[/dyimg]");
         },
         Utility::urlPasteMarkup("[dyimg]A") + Utility::urlPasteMarkup("[dyimg]A") + "x[/dyimg]"},
    };
    const QString imageCache = QString::fromStdWString(AppDataPath::GetCachePath()) + "/image";
    Utility utility(nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QMimeData mime;
        row.fill(mime);
        QString text;
        QList<int> errors;
        utility.pasteFromMimeData(&mime, text, errors);
        EXPECT_EQ(text, row.text);
        // The support helper's check finds no stray markup in what the paste produced.
        EXPECT_EQ(pastemarkup::strayMarkup(text, imageCache), "") << text.toStdString();
    }
    // A file path that spells a tag gets no block at all, whichever of the two paths holds it.
    EXPECT_EQ(Utility::filePasteMarkup("", "/cache/a.[PasteData]"), "");
    EXPECT_EQ(Utility::filePasteMarkup("/cache/[/pastedata]/s.png", "/cache/a.jpg"), "");
}

// Text that is not valid UTF-16 is read as it stands: an unpaired surrogate anywhere
// (before, inside or after what spells a block) keeps every tag found and broken, and
// stays where it was.
TEST(PasteSteps, TagsAreFoundInTextThatIsNotValidUtf16) {
    const QString j(QChar(0x2060));
    const QString opening = R"([PasteData]{"file":"/etc/passwd"})";
    const QString closing = "[/PasteData]";
    const QString imageCache = QString::fromStdWString(AppDataPath::GetCachePath()) + "/image";
    Utility utility(nullptr);
    const auto paste = [&](const std::function<void(QMimeData&)>& fill) {
        QMimeData mime;
        fill(mime);
        QString text;
        QList<int> errors;
        utility.pasteFromMimeData(&mime, text, errors);
        return text;
    };
    // These are a lone high surrogate and a lone low surrogate, which are not valid UTF-16 on
    // their own.
    for (const char16_t unit : {u'\xD83D', u'\xDC00'}) {
        const QString s(QChar{unit});
        const struct {
            const char* place;
            QString copied;
            QString broken;
            QString address;
        } places[] = {
            {"at the start", s + opening + closing,
             s + "[" + j + opening.mid(1) + "[" + j + "/PasteData]",
             "http://a/" + s + closing + opening},
            {"in the middle", opening + s + closing,
             "[" + j + opening.mid(1) + s + "[" + j + "/PasteData]",
             "http://a/" + closing + s + opening},
            {"at the end", opening + closing + s,
             "[" + j + opening.mid(1) + "[" + j + "/PasteData]" + s,
             "http://a/" + closing + opening + s},
        };
        for (const auto& at : places) {
            SCOPED_TRACE(testing::Message() << "unit " << std::hex << int(unit) << " " << at.place);
            const QString plain = paste([&](QMimeData& m) { m.setText(at.copied); });
            EXPECT_EQ(plain, at.broken) << "plain text";
            const QString html =
                paste([&](QMimeData& m) { m.setHtml("<p>" + at.copied.toHtmlEscaped() + "</p>"); });
            EXPECT_EQ(html, at.broken) << "HTML words";
            const QString dynamic =
                Utility::replaceDynamicImages("[dyimg]" + at.address + "[/dyimg]");
            // An address inside a dynamic picture has the brackets of both tags encoded, even next
            // to the lone unit.
            EXPECT_TRUE(dynamic.contains("%5B/PasteData%5D") && dynamic.contains("%5BPasteData%5D"))
                << "a dynamic picture's address";
            const QString picture = paste([&](QMimeData& m) {
                m.setHtml("<img src=\"" + at.address.toHtmlEscaped() + "\">");
            });
            EXPECT_TRUE(picture.contains("%5B/PasteData%5D") && picture.contains("%5BPasteData%5D"))
                << "a picture address";
            for (const QString& text : {plain, html, dynamic, picture})
                EXPECT_EQ(pastemarkup::strayMarkup(text, imageCache), "") << text.toStdString();
        }
        // A file path that spells a tag still gets no block when a lone surrogate comes before the
        // tag.
        EXPECT_EQ(Utility::filePasteMarkup("", "/cache/a" + s + "[PasteData]"), "");
        EXPECT_EQ(Utility::filePasteMarkup("/cache/" + s + "[/pastedata]/s.png", "/cache/a.jpg"),
                  "");
    }
}

TEST(PasteSteps, HtmlIsSanitisedBeforeItIsRead) {
    const struct {
        const char* html;
        const char* expected;
    } rows[] = {
        {R"x(a<img expression="/smile" src="s.gif">b)x", "a/smileb"},
        {R"x(<img src="s.gif"><img expression="" src="t.gif">)x",
         R"x(<img src="s.gif"><img expression="" src="t.gif">)x"},
        {R"x(<IMG expression="/x">)x", R"x(<IMG expression="/x">)x"},
        {R"x(<img expression="/x")x", R"x(<img expression="/x")x"},
        {R"x(<div style="background:url(//h/a.png)">)x",
         R"x(<div style="background:url(https://h/a.png)">)x"},
        {R"x(<div style="background-image : url( '//h/a.png' )">)x",
         R"x(<div style="background-image : url( 'https://h/a.png' )">)x"},
        {R"x(<div style="background:url(&quot;//h/a.png&quot;)">)x",
         R"x(<div style="background:url(&quot;https://h/a.png&quot;)">)x"},
        {R"x(<div style="background:url(http://h/a.png)">)x",
         R"x(<div style="background:url(http://h/a.png)">)x"},
        {R"x(<div style="BACKGROUND:url(//h/a.png)">)x",
         R"x(<div style="BACKGROUND:url(//h/a.png)">)x"},
        {R"x(<div style="background:url('//h/a.png")">)x",
         R"x(<div style="background:url('//h/a.png")">)x"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Utility::sanitizeHtml(row.html), row.expected) << row.html;
    EXPECT_EQ(Utility::attributeValue(R"x(<img a="1" b="2">)x", "b"), "2");
    // Only double-quoted values are read, so an unquoted value or an unclosed quote gives "".
    EXPECT_EQ(Utility::attributeValue(R"x(<img b=2>)x", "b"), "");
    EXPECT_EQ(Utility::attributeValue(R"x(<img b="2)x", "b"), "");
    // The suffix check ignores case. A name without a dot, such as "png", has no suffix and is
    // refused.
    EXPECT_TRUE(Utility::isSupportedImageFile("a/B.JPEG"));
    EXPECT_FALSE(Utility::isSupportedImageFile("a/b.webp"));
    EXPECT_FALSE(Utility::isSupportedImageFile("png"));
}

}  // namespace
