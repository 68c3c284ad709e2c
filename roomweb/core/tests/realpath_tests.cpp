// Where paths land, and the one test that keeps them inside folders, over a folder with
// links that lead inside, outside and nowhere.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "roomweb/core/realpath.h"
#include "tests/support/linkedfolder.h"
#include "tests/support/logcapture.h"

namespace {

// Each test gets a fresh temporary folder holding an inside folder with its links and an outside
// folder, plus a capture of the log lines written during the test.
class RealPath : public ::testing::Test {
protected:
    RealPath() { EXPECT_TRUE(folder.build()); }

    QTemporaryDir base;
    // Declared after base, so base already exists when its path is read here, because members are
    // built in declaration order.
    LinkedFolder folder{base.path() + "/inside", base.path() + "/outside"};
    LogCapture log;
};

// Paths holding a zero, a control character, any of " * ? < > |, or a surrogate without its
// partner are refused, and realPath gives empty for them. Colons, non-ASCII text and paired
// surrogates are allowed.
TEST(RealPathNames, CharactersThatNoFilesPathMayHold) {
    // clang-format off
    const struct { const char* name; QString path; bool nameable; } rows[] = {
        {"plain",                  "/a/b.txt",                      true},
        {"Windows form",           "C:\\a\\b c.txt",                 true},
        {"a colon and non-ASCII",  QString::fromUtf8("/a:b/\xe4\xb8\xad"), true},
        {"a pair of surrogates",   QString::fromUtf16(u"/a\U0001F600"), true},
        {"a zero",                 QString("/a") + QChar(0) + "b",  false},
        {"a zero first",           QString(QChar(0)),               false},
        {"a line break",           "/a\nb",                         false},
        {"a tab",                  "/a\tb",                         false},
        {"a quote",                "/a\"b",                         false},
        {"a star",                 "/a*",                           false},
        {"a question mark",        "/a?",                           false},
        {"angle brackets",         "/a<b>",                         false},
        {"a bar",                  "/a|b",                          false},
        {"a lone high surrogate",  QString("/a") + QChar(0xD800),   false},
        {"a lone low surrogate",   QString("/a") + QChar(0xDC00) + "b", false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lumo::isNameablePath(row.path), row.nameable);
        if (!row.nameable) {
            EXPECT_EQ(lumo::realPath(row.path), "");
        }
    }
}

// Each row is a path below the folder with links: where it lands, and what the tests for
// a read, a change and a folder answer.
TEST_F(RealPath, EachPathAnsweredWhereItLands) {
    const QString inside = folder.inside();
    const QString outside = folder.outside();
    // clang-format off
    const struct {
        const char* name;
        QString path;
        // Empty when the path, or a link along it, leads nowhere or holds a zero.
        QString lands;  // "" for nowhere
        bool read, change, asFolder;
    } rows[] = {
        {"a file",                          folder.path("sub/f"),       inside + "/sub/f",   true,  true,  true},
        {"a file still to be made",         folder.path("new/x/f"),     inside + "/new/x/f", true,  true,  true},
        {"mixed separators",                inside + "\\sub/f",         inside + "/sub/f",   true,  true,  true},
        {"dots that stay inside",           folder.path("./new/../f"),  inside + "/f",       true,  true,  true},
        {"through a link that stays inside", folder.path("in/f"),       inside + "/sub/f",   true,  true,  true},
        {"a link that stays inside",        folder.path("in"),          inside + "/sub",     true,  false, true},
        {"through a link to outside",       folder.path("out/f"),       outside + "/f",      false, false, false},
        {"a link to outside",               folder.path("out"),         outside,             false, false, false},
        {"a link to a file outside",        folder.path("outfile"),     outside + "/secret", false, false, false},
        {"a link that leads nowhere",       folder.path("dead"),        "",                  false, false, false},
        {"below a link that leads nowhere", folder.path("dead/f"),      "",                  false, false, false},
        {"a zero after a name",             folder.path("sub/f") + QChar(0), "",             false, false, false},
        {"a zero for the name",             folder.path("") + QChar(0), "",                  false, false, false},
        {"a zero before a climb",           folder.path("out") + QChar(0) + "/../f", "",     false, false, false},
        {"the folder",                      inside,                     inside,              false, false, true},
        {"the folder with its separator",   inside + "\\",              inside,              false, false, true},
        {"the folder through a dot",        folder.path("."),           inside,              false, false, true},
        {"the folder through its link",     folder.path("in/.."),       inside,              false, false, true},
        {"climbing out",                    folder.path("sub/../../outside/f"), outside + "/f", false, false, false},
        {"a sibling that begins the same",  inside + "2/f",             inside + "2/f",      false, false, false},
        {"the folder in other letters",     base.path() + "/INSIDE/sub/f", base.path() + "/INSIDE/sub/f", false, false, false},
    };
    // clang-format on
    for (const auto& row : rows) {
        // A link named by itself may be read but not changed, and the folder itself counts only as
        // a folder, never as a path inside it. inside2 and INSIDE are not inside, because folders
        // match whole names with case kept.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lumo::realPath(row.path), row.lands);
        // Answers are the cleaned form of the path as asked, not where it lands, so a path through
        // the in link comes back naming the link.
        const QString clean = lumo::absoluteCleanPath(row.path);
        EXPECT_EQ(lumo::pathInFolders(row.path, {inside}, lumo::PathUse::Read),
                  row.read ? clean : QString());
        EXPECT_EQ(lumo::pathInFolders(row.path, {inside}, lumo::PathUse::Change),
                  row.change ? clean : QString());
        EXPECT_EQ(lumo::folderInFolders(row.path, {inside}), row.asFolder ? clean : QString());
    }
    // Three rows hold a zero, and each is refused with a log line by each of the three folder
    // tests, giving nine.
    EXPECT_EQ(log.find("a character that no file's path may hold").size(), 3u * 3u)
        << "each path with a zero refused with a log line by each test";
}

// The allowed folders are resolved through links too. The in link accepts what lies in sub, and
// the out link accepts its own target even though that target lies outside.
TEST_F(RealPath, FoldersAreComparedWhereTheyLandToo) {
    const QString f = folder.path("sub/f");
    EXPECT_EQ(lumo::pathInFolders(f, {folder.path("in")}, lumo::PathUse::Read), f)
        << "a folder named through a link";
    EXPECT_EQ(lumo::pathInFolders(folder.path("in/f"), {folder.inside() + "\\sub\\"},
                                  lumo::PathUse::Change),
              folder.path("in/f"));
    EXPECT_EQ(
        lumo::pathInFolders(folder.outside() + "/f", {folder.path("out")}, lumo::PathUse::Read),
        folder.outside() + "/f")
        << "a link's target is inside the link";
    // An empty folder, a folder behind a dangling link, or a folder holding a zero matches
    // nothing.
    EXPECT_EQ(lumo::pathInFolders(f, {""}, lumo::PathUse::Read), "") << "an empty folder";
    EXPECT_EQ(lumo::pathInFolders(f, {folder.path("dead")}, lumo::PathUse::Read), "");
    EXPECT_EQ(lumo::pathInFolders(f, {folder.inside() + QChar(0)}, lumo::PathUse::Read), "");
    // One matching folder in the list is enough, even when earlier entries are empty or do not
    // match.
    EXPECT_EQ(lumo::pathInFolders(f, {"", folder.outside(), folder.inside()}, lumo::PathUse::Read),
              f)
        << "any of the folders";
    // The root contains the paths below it but, like any folder, not itself, and an empty path
    // lies in no folder.
    EXPECT_EQ(lumo::pathInFolders("/f", {"/"}, lumo::PathUse::Read), "/f") << "the root";
    EXPECT_EQ(lumo::pathInFolders("/", {"/"}, lumo::PathUse::Read), "");
    EXPECT_EQ(lumo::pathInFolders("", {folder.inside()}, lumo::PathUse::Read), "");
}

// Cleaning turns backslashes into slashes, resolves dots, drops a trailing separator and makes a
// relative path absolute against the current folder. An empty path stays empty.
TEST(RealPathCleaning, AbsoluteWithSlashesAndNoDots) {
    EXPECT_EQ(lumo::absoluteCleanPath(""), "");
    EXPECT_EQ(lumo::absoluteCleanPath("/a\\b/./c/../d/"), "/a/b/d");
    EXPECT_EQ(lumo::absoluteCleanPath("x/y"), QDir::currentPath() + "/x/y");
    // A leading colon is kept as an ordinary name, not treated as a Qt resource path.
    EXPECT_EQ(lumo::absoluteCleanPath(":/a/../b"), QDir::currentPath() + "/:/b")
        << "a file, not one of Qt's resources";
}

}  // namespace
