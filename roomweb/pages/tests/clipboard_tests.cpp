// The Utility object's clipboard members and the rewriting of cached pictures in the
// clipboard's HTML.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include "lumocefcore/testing.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"
#include "roomweb/pages/tests/utilityfixture.h"

namespace {

QClipboard* clipboard() {
    return QGuiApplication::clipboard();
}

// A null string leaves that flavour out, so a caller can offer HTML alone, text alone or both; the
// clipboard takes ownership of the mime data.
void putOnClipboard(const QString& html, const QString& text) {
    auto* mime = new QMimeData;
    if (!html.isNull())
        mime->setHtml(html);
    if (!text.isNull())
        mime->setText(text);
    clipboard()->setMimeData(mime);
}

// The rows show paragraphs joined by one newline with no break after the last, inline tags dropped
// and entities decoded: "<p>a</p><p>b</p>" gives "a\nb", and "x &amp; y" gives "x & y".
TEST(HtmlPlainText, BlocksJoinedWithoutATrailingBreak) {
    // clang-format off
    const struct { const char* html; const char* text; } rows[] = {
        {"<p>a</p><p>b</p>",            "a\nb"},
        {"<div>a<b>b</b></div>",        "ab"},
        {"plain",                       "plain"},
        {"",                            ""},
        {"<p>x &amp; y</p>",            "x & y"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.html);
        EXPECT_EQ(utility_detail::htmlPlainText(row.html), row.text);
    }
}

// One row of the rewrite table: the HTML fed in, the cache the lookup answers from, and the
// expected output, with "F/" standing for the temporary folder.
struct RewriteCase {
    const char* name;
    const char* html;
    QMap<QString, QString> cached;  // address to local file name ("" for a missing file)
    const char* expected;           // "" when nothing is cached
};

// Local files are named relative to the test's folder, written "F/" in the rows.
TEST(RewriteCachedImages, OnlyPicturesWithALocalFileAndNeverInsideALongerAddress) {
    // The two empty files give the cached names "a.png" and "b.png" a real file, while "gone.png"
    // has none, so that row expects no rewrite.
    QTemporaryDir dir;
    for (const char* name : {"a.png", "b.png"}) {
        QFile file(dir.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // clang-format off
    const RewriteCase rows[] = {
        {"one cached picture",
         R"(<img src="http://h/x.png">)", {{"http://h/x.png", "a.png"}},
         R"(<img src="file:///F/a.png">)"},
        {"https, and every occurrence of the address",
         R"(<img src="https://h/x.png"><a href="https://h/x.png">l</a>)", {{"https://h/x.png", "a.png"}},
         R"(<img src="file:///F/a.png"><a href="file:///F/a.png">l</a>)"},
        {"not cached",
         R"(<img src="http://h/x.png">)", {},
         ""},
        {"cached to a file that is gone",
         R"(<img src="http://h/x.png">)", {{"http://h/x.png", "gone.png"}},
         ""},
        {"a local picture is left alone",
         R"(<img src="file:///c/x.png"><img src="HTTP://h/x.png">)", {{"file:///c/x.png", "a.png"}, {"HTTP://h/x.png", "a.png"}},
         ""},
        {"an uncached longer address keeps its start",
         R"(<img src="http://h/a.png?x=1"><img src="http://h/a.png">)", {{"http://h/a.png", "a.png"}},
         R"(<img src="http://h/a.png?x=1"><img src="file:///F/a.png">)"},
        {"both cached, the longer first",
         R"(<img src="http://h/a.png"><img src="http://h/a.png.big">)", {{"http://h/a.png", "a.png"}, {"http://h/a.png.big", "b.png"}},
         R"(<img src="file:///F/a.png"><img src="file:///F/b.png">)"},
        {"an address with dots and a query only where it occurs literally",
         R"(<img src="http://h/x.png?q=1">http://hAx.png?q=1)", {{"http://h/x.png?q=1", "a.png"}},
         R"(<img src="file:///F/a.png">http://hAx.png?q=1)"},
    };
    // clang-format on
    QString folder = dir.path();
    if (folder.startsWith('/'))
        folder = folder.mid(1);
    for (const RewriteCase& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList asked;
        // The lookup records each address it is asked about and answers with the full local path,
        // or a null string when the row caches nothing for that address.
        const QString out = utility_detail::rewriteCachedImages(row.html, [&](const QString& url) {
            asked << url;
            const QString name = row.cached.value(url);
            return name.isEmpty() ? QString() : dir.path() + "/" + name;
        });
        EXPECT_EQ(out, QString(row.expected).replace("F/", folder + "/"));
        for (const QString& url : asked)
            EXPECT_TRUE(url.startsWith("http://") || url.startsWith("https://"))
                << url.toStdString();
    }
}

class ClipboardTest : public UtilityTest {
protected:
    // Emptying the clipboard keeps a flavour left by an earlier test from being read here.
    void SetUp() override {
        utility = start();
        clipboard()->clear();
    }
    LumoUtilityApi* utility = nullptr;
};

TEST_F(ClipboardTest, CopyPutsThePlainTextOfTheFragment) {
    // Copy stores the fragment's plain text, while copyTextToClipboard stores its argument
    // unchanged, tags included.
    utility->Copy("<p>a</p><p>b</p>");
    EXPECT_EQ(clipboard()->text(), "a\nb");
    EXPECT_EQ(utility->readFromClipBoard(), "a\nb");
    utility->copyTextToClipboard("<b>as it is</b>");
    EXPECT_EQ(utility->readFromClipBoard(), "<b>as it is</b>");
}

TEST_F(ClipboardTest, CachedPicturesPointAtTheirFilesWithHtmlOnly) {
    QTemporaryDir dir;
    const QString local = dir.path() + "/F.png";
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The web address is mapped to the file just created, so copyToClipBoard finds a local file
    // for the picture.
    lumocefcore::testing::setCachedResource("http://h/x.png", local);
    putOnClipboard(R"(<p><img src="http://h/x.png"></p>)", "plain flavour");

    EXPECT_TRUE(utility->copyToClipBoard({}));

    const QMimeData* mime = clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->html().contains("file:///" + local.mid(1))) << mime->html().toStdString();
    EXPECT_FALSE(mime->html().contains("http://h/x.png"));
    // After a rewrite the clipboard holds the HTML flavour alone; the plain text put there
    // beforehand is not carried over.
    EXPECT_FALSE(mime->hasText()) << "the plain flavour is gone";
    EXPECT_EQ(mime->formats(), QStringList{"text/html"});
}

TEST_F(ClipboardTest, NothingCachedLeavesTheClipboardAsItWas) {
    putOnClipboard(R"(<img src="http://h/x.png">)", "plain flavour");
    const QMimeData* before = clipboard()->mimeData();
    EXPECT_TRUE(utility->copyToClipBoard({}));
    // Comparing pointers shows that when nothing is cached the mime data object is not replaced at
    // all.
    EXPECT_EQ(clipboard()->mimeData(), before);
    EXPECT_EQ(clipboard()->text(), "plain flavour");

    // Text without any HTML still counts as success and is left as it was.
    putOnClipboard(QString(), "text only");
    EXPECT_TRUE(utility->copyToClipBoard({}));
    EXPECT_EQ(clipboard()->text(), "text only");

    clipboard()->clear();
    // Once the clipboard is cleared, copyToClipBoard reports failure.
    EXPECT_FALSE(utility->copyToClipBoard({})) << "no mime data";
}

}  // namespace
