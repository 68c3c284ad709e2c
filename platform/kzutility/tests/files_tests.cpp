// The utility-library stand-in's files, folders and 7z extractor, its XML document and URL
// encoding.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <string>

#include "kzutility/testing.h"
#include "kzutility/text.h"
#include "kzutility/ufile.h"
#include "kzutility/xmldocument.h"
#include "kzutility/zip.h"
#include "platform/archive.h"

namespace kt = kzutility::testing;

namespace {

// Converts to the wide strings that the ufile and XML functions take.
std::wstring wide(const QString& text) {
    return text.toStdWString();
}

// Writes raw bytes, embedded NULs included, because the QByteArray carries its own length. A
// failed open ends only this helper, not the calling test, since a gtest ASSERT inside a void
// function just returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Paths are built with backslashes and checked through QDir with forward slashes, so the ufile
// functions must accept either separator.
TEST(KzutilityFiles, FoldersAndFilesWithEitherSeparator) {
    QTemporaryDir dir;
    const QString nested = dir.path() + "\\a\\b";
    EXPECT_FALSE(kzutility::ufile::CheckDirectoryExist(wide(nested)));
    EXPECT_TRUE(kzutility::ufile::CreateAllDirectory(wide(nested)));
    EXPECT_TRUE(QDir(dir.path() + "/a/b").exists());
    EXPECT_TRUE(kzutility::ufile::CheckDirectoryExist(wide(nested)));

    // The file holds three bytes with a NUL in the middle, so ReadFileData must keep the full
    // length rather than stop at the NUL.
    writeFile(dir.path() + "/a/b/f.bin", QByteArray("x\0y", 3));
    // Preset to a non-empty value so the test can see ReadFileData replace the output on success
    // and clear it to empty when asked to read a folder.
    std::string data = "stale";
    EXPECT_TRUE(kzutility::ufile::ReadFileData(wide(dir.path() + "\\a\\b\\f.bin"), data));
    EXPECT_EQ(data, std::string("x\0y", 3));
    EXPECT_FALSE(kzutility::ufile::ReadFileData(wide(dir.path() + "/a"), data)) << "a folder";
    EXPECT_EQ(data, "");

    // Deleting a non-empty folder removes its contents too; deleting the same path again and
    // deleting an empty path both fail.
    EXPECT_TRUE(kzutility::ufile::DeleteFileOrDirectory(wide(dir.path() + "\\a")));
    EXPECT_FALSE(QDir(dir.path() + "/a").exists()) << "the folder with what it held";
    EXPECT_FALSE(kzutility::ufile::DeleteFileOrDirectory(wide(dir.path() + "/a")));
    EXPECT_FALSE(kzutility::ufile::DeleteFileOrDirectory(L""));
}

// One archive to write: a label for the trace, the entries to put in it, and whether extraction is
// expected to succeed.
struct ArchiveCase {
    const char* name;
    std::vector<platform::archive::Entry> entries;
    bool extracted;
};

// An archive that names any file outside the target folder is refused as a whole. In the second
// case a.txt comes before the escaping entry, yet it must not be extracted either.
TEST(KzutilityZip, ExtractsStandInArchivesOnlyInsideTheTarget) {
    // clang-format off
    const ArchiveCase cases[] = {
        {"two files",         {{"a.txt", "A"}, {"sub\\b.txt", "B"}}, true},
        {"climbing out",      {{"a.txt", "A"}, {"../out.txt", "X"}}, false},
        {"climbing out deep", {{"sub/../../out.txt", "X"}},          false},
        {"an absolute name",  {{"@/out.txt", "X"}},                  false},
    };
    // clang-format on
    for (const ArchiveCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::vector<platform::archive::Entry> entries = c.entries;
        for (auto& e : entries) {
            // A leading '@' is replaced by the temporary folder's path, giving an absolute name
            // that points at out.txt beside the target rather than inside it. No name in the table
            // is empty, so index 0 is always readable.
            if (e.name[0] == '@')
                e.name = dir.path().toStdString() + e.name.substr(1);
        }
        // The archive lives in dir next to target, so any entry escaping the target by one level
        // would land in dir, which is where the last check looks.
        const QString archive = dir.path() + "/a.7z";
        ASSERT_TRUE(platform::archive::write(archive.toStdString(), entries));
        const QString target = dir.path() + "/target";
        EXPECT_EQ(kzutility::zip::UnZip7zToDisk(archive.toStdString(), target.toStdString()),
                  c.extracted);
        // Only the "two files" case both succeeds and has two entries, so a.txt is expected in the
        // target there alone.
        EXPECT_EQ(QFile::exists(target + "/a.txt"), c.extracted && c.entries.size() == 2);
        EXPECT_FALSE(QFile::exists(dir.path() + "/out.txt"));
    }
}

TEST(KzutilityZip, PathsInTheClientCodePageAndFailuresAsTestsSay) {
    QTemporaryDir dir;
    // The archive and the target folder carry Chinese characters so that their narrow forms differ
    // between GBK and UTF-8.
    const QString archive = dir.path() + "/包.7z";
    ASSERT_TRUE(platform::archive::write(archive.toStdString(), {{"a.txt", "A"}}));
    QTextCodec* gbk = QTextCodec::codecForName("GBK");
    // The paths are handed over in GBK, the code page UnZip7zToDisk reads its narrow arguments in.
    // The recorded call shows them converted back to the UTF-8 form of the same path.
    const std::string narrowArchive = gbk->fromUnicode(archive).toStdString();
    const std::string narrowTarget = gbk->fromUnicode(dir.path() + "/目录").toStdString();
    EXPECT_TRUE(kzutility::zip::UnZip7zToDisk(narrowArchive, narrowTarget));
    EXPECT_TRUE(QFile::exists(dir.path() + "/目录/a.txt"));
    // With extraction switched off the call fails but is still recorded, which is why two calls
    // are expected.
    kt::setUnZip7zWorks(false);
    EXPECT_FALSE(kzutility::zip::UnZip7zToDisk(narrowArchive, narrowTarget));
    const auto calls = kt::unZip7zCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].archive, archive.toStdString());
    EXPECT_EQ(calls[1].folder, (dir.path() + "/目录").toStdString());
    EXPECT_FALSE(
        kzutility::zip::UnZip7zToDisk(dir.path().toStdString() + "/missing.7z", narrowTarget));
}

// query takes a slash-separated path of element names starting at the root element and answers the
// text of the first match, with surrounding spaces trimmed.
TEST(KzutilityDocuments, XmlTextsByElementPath) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/d.xml",
              "<dxchecker><d3d11><support> 1 </support><support>2</support></d3d11>"
              "<d3d9 support=\"7\"/></dxchecker>");
    writeFile(dir.path() + "/broken.xml", "<dxchecker><d3d11>");
    KZXmlDocument document;
    EXPECT_TRUE(document.loadFromFile(wide(dir.path() + "\\d.xml")));
    EXPECT_TRUE(document.isValid());
    EXPECT_EQ(document.query(L"dxchecker/d3d11/support"), L"1") << "the first one, trimmed";
    EXPECT_EQ(document.query(L"dxchecker/d3d9/support"), L"") << "attributes are not elements";
    EXPECT_EQ(document.query(L"d3d11/support"), L"") << "paths start at the root";
    // Each failed load follows a successful one on the same document, so the checks show that a
    // failure discards the previous content.
    for (const char* file : {"/broken.xml", "/missing.xml"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(document.loadFromFile(wide(dir.path() + file)));
        EXPECT_FALSE(document.isValid());
        EXPECT_EQ(document.query(L"dxchecker/d3d11/support"), L"");
    }
}

// Only letters, digits and ~ _ - . pass unchanged; everything else, the space and '!' included,
// becomes %XX with uppercase hex. A non-ASCII character becomes three escapes here, one per byte
// of its UTF-8 form.
TEST(KzutilityText, UrlEncodeKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(kzutility::text::URLEncode(L"https://a.example/p?q=1&r=a b+c~_-.!"),
              L"https%3A%2F%2Fa.example%2Fp%3Fq%3D1%26r%3Da%20b%2Bc~_-.%21");
    EXPECT_EQ(kzutility::text::URLEncode(L"中"), L"%E4%B8%AD");
    EXPECT_EQ(kzutility::text::URLEncode(L""), L"");
}

}  // namespace
