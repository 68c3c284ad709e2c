// The Utility object's local files and folders, and the test that keeps a page's raw
// file access inside the client's folders.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

#include "gexfw/framewindow.h"
#include "kzutility/testing.h"
#include "lumocefcore/testing.h"
#include "platform/archive.h"
#include "roomweb/core/pagefolders.h"
#include "roomweb/pages/tests/utilityfixture.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// Creates missing parent folders first; if the file cannot be opened, the ASSERT fails the test
// and returns from this void helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Every folder of the client in a temporary folder of its own: the roaming folder (so the
// application-data folder is roaming/kyzel/lumo), the client's temporary, log and cache
// folders, the system's temporary folder (TMPDIR) and a folder outside all of them.
class FolderTest : public UtilityTest {
protected:
    // Members are built before this body runs, in declaration order. base comes first, so
    // systemTemp gets its path from base before this body makes the folder itself.
    FolderTest() {
        for (const char* name : {"roaming", "clienttemp", "log", "cache", "systemp", "outside"})
            QDir(base.path()).mkpath(name);
        win32::testing::setShellFolder(CSIDL_APPDATA, path("roaming").toStdWString());
        kzutility::testing::setTempPath(path("clienttemp").toStdWString());
        kzutility::testing::setLogPath(path("log").toStdWString());
        kzutility::testing::setCachePath(path("cache").toStdWString());
        appdata = path("roaming/kyzel/lumo");
        outside = path("outside");
    }

    QString path(const QString& name) const { return base.path() + "/" + name; }

    QTemporaryDir base;
    SystemTempFolder systemTemp{path("systemp")};
    QString appdata;
    QString outside;
};

// Names match exactly and case matters, so Appdata gives nothing. The application data and client
// temporary folders come back with a trailing separator, the others without. Only the application
// data, client temporary and system temporary folders are roots for a page's raw files. The
// application data folder follows the application name, and with no roaming folder the answer is
// empty rather than a folder under the root.
TEST_F(FolderTest, TheClientsFoldersByExactName) {
    LumoUtilityApi* utility = start();
    // clang-format off
    const struct { const char* name; QString folder; } rows[] = {
        {"appdata", path("roaming/kyzel/lumo/")},
        {"log",     path("log")},
        {"temp",    path("clienttemp/")},
        {"systemp", path("systemp")},
        {"cache",   path("cache")},
        {"Appdata", ""},
        {"other",   ""},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utility->getAppPath(row.name), row.folder);
    }
    EXPECT_EQ(lumo::pageFileFolders(), (QStringList{appdata, path("clienttemp"), path("systemp")}));
    kzutility::testing::setApplicationName(L"other");
    EXPECT_EQ(utility->getAppPath("appdata"), path("roaming/kyzel/other/"));
    win32::testing::failShellFolders(true);
    EXPECT_EQ(utility->getAppPath("appdata"), "")
        << "no roaming folder names no folder, not one at the root";
}

struct AllowedCase {
    const char* name;
    QString path;
    bool allowed;
};

// The test as a function of the path and the roots, over a folder A with links.
TEST_F(FolderTest, TheAllowedFolderTest) {
    // allowedFilePath cleans the path, turning backslashes into '/' and resolving dots, and
    // accepts it only strictly below a root. A itself, a sibling such as A2 that shares A's
    // letters, and a different letter case are refused. Missing folders are allowed. Links are
    // followed and refused when they lead outside or nowhere, and an empty path is refused.
    const QString a = path("A");
    QDir().mkpath(a + "/in");
    QDir().mkpath(a + "2");
    // out and outfile lead outside A, back leads to A/in, and dead points at a path that is never
    // created.
    ASSERT_TRUE(QFile::link(outside, a + "/out"));
    ASSERT_TRUE(QFile::link(a + "/in", a + "/back"));
    ASSERT_TRUE(QFile::link(outside + "/f", a + "/outfile"));
    ASSERT_TRUE(QFile::link(path("missing"), a + "/dead"));
    // clang-format off
    const AllowedCase rows[] = {
        {"a file in A",                   a + "/f",             true},
        {"missing folders below A",       a + "/x/y/f",         true},
        {"backslashes",                   a + "\\x\\f",         true},
        {"dots that stay inside",         a + "/./x/../f",      true},
        {"a sibling that begins like A",  a + "2/f",            false},
        {"climbing out",                  a + "/../f",          false},
        {"climbing out with backslashes", a + "\\..\\f",        false},
        {"A itself",                      a,                    false},
        {"another case",                  path("a/f"),          false},
        {"a link to a folder outside",    a + "/out/f",         false},
        {"a link to a file outside",      a + "/outfile",       false},
        {"a link that leads nowhere",     a + "/dead",          false},
        {"a link that stays inside",      a + "/back/f",        true},
        {"empty",                         "",                   false},
    };
    // clang-format on
    for (const AllowedCase& row : rows) {
        SCOPED_TRACE(row.name);
        const QString allowed = lumo::allowedFilePath(row.path, {a});
        EXPECT_EQ(!allowed.isEmpty(), row.allowed);
        if (row.allowed) {
            // The accepted value is the cleaned input, not the link's target, so back/f stays
            // back/f.
            EXPECT_EQ(allowed, QDir::cleanPath(QString(row.path).replace('\\', '/')));
        }
    }
    EXPECT_EQ(lumo::allowedFilePath(a + "/f", {a + "/"}), a + "/f") << "a root with its separator";
    EXPECT_EQ(lumo::allowedFilePath("/f", {""}), "") << "an empty root allows nothing";
    // An empty root among others is skipped, so the other root still allows the file.
    EXPECT_EQ(lumo::allowedFilePath(a + "/f", {"", a}), a + "/f");
    EXPECT_EQ(lumo::cleanPagePath(":/a/../b"), QDir::currentPath() + "/:/b")
        << "a file, not one of Qt's resources";
    // The folder check, unlike the file check, accepts the root itself, but it still refuses a
    // sibling and a link outside.
    EXPECT_EQ(lumo::allowedFolderPath(a, {a}), a);
    EXPECT_EQ(lumo::allowedFolderPath(a + "/x", {a}), a + "/x");
    EXPECT_EQ(lumo::allowedFolderPath(a + "2", {a}), "");
    EXPECT_EQ(lumo::allowedFolderPath(a + "/out", {a}), "");
}

// writeBinaryFile writes only below the page file roots, making missing folders; the cache is not
// a root. Mode w writes, a appends and A truncates. readBinaryFile gives an empty array both for a
// path outside the roots and for a missing file.
TEST_F(FolderTest, RawWritesOnlyInsideTheAllowedFolders) {
    LumoUtilityApi* utility = start();
    // clang-format off
    const struct { const char* name; QString path; bool written; } rows[] = {
        {"new folders under the application data", appdata + "/x/y/f.bin",  true},
        {"the client's temporary folder",          path("clienttemp/f"),    true},
        {"the system's temporary folder",          path("systemp/f"),       true},
        {"a sibling of the application data",      appdata + "2/f.bin",     false},
        {"climbing out of it",                     appdata + "/../f.bin",   false},
        {"the cache is no place for raw writes",   path("cache/f"),         false},
        {"outside",                                outside + "/f",          false},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utility->writeBinaryFile(row.path, "xy", "w"), row.written);
        // The climbing row's cleaned path lies outside, so this check also shows that nothing was
        // written there.
        EXPECT_EQ(QFile::exists(QDir::cleanPath(row.path)), row.written);
    }
    EXPECT_FALSE(QDir(appdata + "2").exists()) << "no folder made for a refused write";

    // Backslashes are accepted and lead to the same file written above.
    const QString file = appdata + "\\x\\y\\f.bin";
    EXPECT_TRUE(utility->writeBinaryFile(file, "ab", "a"));
    EXPECT_EQ(contentOf(appdata + "/x/y/f.bin"), "xyab") << "a appends";
    EXPECT_TRUE(utility->writeBinaryFile(file, "c", "A"));
    EXPECT_EQ(contentOf(appdata + "/x/y/f.bin"), "c") << "A truncates";
    EXPECT_EQ(utility->readBinaryFile(file), "c");

    writeFile(outside + "/secret", "s");
    EXPECT_EQ(utility->readBinaryFile(outside + "/secret"), QByteArray());
    EXPECT_EQ(utility->readBinaryFile(appdata + "/missing"), QByteArray());
}

// deleteFile uses the raw-file roots, so the cache is refused. deleteFileOrDirectory also allows
// the cache and removes a folder with its contents. It refuses a root itself and logs each result
// with the path.
TEST_F(FolderTest, DeletionsStayInsideTheClientsFolders) {
    LumoUtilityApi* utility = start();
    writeFile(outside + "/f", "o");
    writeFile(appdata + "/f", "a");
    writeFile(path("cache/sub/g"), "c");
    EXPECT_FALSE(utility->deleteFile(outside + "/f"));
    EXPECT_TRUE(QFile::exists(outside + "/f"));
    EXPECT_TRUE(utility->deleteFile(appdata + "/f"));
    EXPECT_FALSE(QFile::exists(appdata + "/f"));
    EXPECT_FALSE(utility->deleteFile(path("cache/sub/g"))) << "raw deletions: not in the cache";

    EXPECT_FALSE(utility->deleteFileOrDirectory(outside + "/f"));
    EXPECT_TRUE(QFile::exists(outside + "/f"));
    EXPECT_TRUE(log.contains("ret=false, path=" + (outside + "/f").toStdString()));
    EXPECT_TRUE(utility->deleteFileOrDirectory(path("cache/sub")));
    EXPECT_FALSE(QDir(path("cache/sub")).exists()) << "the folder with what it held";
    EXPECT_TRUE(log.contains("ret=true, path=" + path("cache/sub").toStdString()));
    EXPECT_FALSE(utility->deleteFileOrDirectory(path("cache"))) << "not the folder itself";
}

// No root applies to these calls. getFileList returns only files, sorted, leaving out the dot file
// and the sub-folder, and logs them joined by newlines. readFileData decodes UTF-8 and logs the
// byte count: 3, for h plus a two-byte letter. A path starting with ':/' is read as a file, not as
// a Qt resource, and checkLocalPath creates the folder only when asked to.
TEST_F(FolderTest, ReadersListingsAndChecksTakeAnyPath) {
    LumoUtilityApi* utility = start();
    writeFile(outside + "/list/b", "");
    writeFile(outside + "/list/a", "");
    writeFile(outside + "/list/.h", "");
    QDir().mkpath(outside + "/list/folder");
    EXPECT_EQ(utility->getFileList(outside + "/list"), (QStringList{"a", "b"}));
    EXPECT_TRUE(log.contains("foldName=" + (outside + "/list").toStdString() + ", fileList=a\nb"));
    EXPECT_EQ(utility->getFileList(outside + "/missing"), QStringList());

    writeFile(outside + "/t.txt", "h\xc3\xa9");
    EXPECT_EQ(utility->readFileData(outside + "/t.txt"), QString::fromUtf8("h\xc3\xa9"));
    EXPECT_TRUE(log.contains("filename=" + (outside + "/t.txt").toStdString() + ", data.size()=3"));
    EXPECT_EQ(utility->readFileData(outside + "/missing"), "");
    EXPECT_EQ(utility->readTextFile(outside + "\\t.txt"), QString::fromUtf8("h\xc3\xa9"));
    EXPECT_EQ(utility->readTextFile(outside + "/missing"), "");
    ASSERT_TRUE(QFile::exists(":/theme/quarn2/layout/webmenu.xml"));
    EXPECT_EQ(utility->readTextFile(":/theme/quarn2/layout/webmenu.xml"), "")
        << "a file of that name, not the library's resource";

    EXPECT_TRUE(utility->fsExists(outside + "/t.txt"));
    EXPECT_TRUE(utility->fsExists(outside + "/list"));
    EXPECT_FALSE(utility->fsExists(outside + "/missing"));
    // The attribute query gets the path as passed, with its forward slashes kept.
    EXPECT_EQ(win32::testing::fileAttributeQueries().back(), (outside + "/missing").toStdString());

    const QString folder = outside + "/new/deeper";
    EXPECT_FALSE(utility->checkLocalPath(folder, false));
    EXPECT_FALSE(QDir(folder).exists()) << "false creates nothing";
    EXPECT_TRUE(utility->checkLocalPath(folder, true));
    EXPECT_TRUE(QDir(folder).exists()) << "true creates";
    EXPECT_TRUE(utility->checkLocalPath(folder, false));
}

// The first extractor is made to fail, so success here comes from the second, and both see the
// same archive and target. The call returns a future, so the test waits for it.
TEST_F(FolderTest, ExtractionTriesTheSecondExtractorAfterTheFirst) {
    LumoUtilityApi* utility = start();
    const QString archive = outside + "/a.zip";
    ASSERT_TRUE(platform::archive::write(archive.toStdString(), {{"d/a.txt", "A"}}));
    kzutility::testing::setUnZip7zWorks(false);
    QFuture<bool> done = utility->unzipFileToDisk(archive, appdata + "/x");
    done.waitForFinished();
    EXPECT_TRUE(done.result());
    EXPECT_EQ(contentOf(appdata + "/x/d/a.txt"), "A");
    const auto first = kzutility::testing::unZip7zCalls();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].archive, archive.toStdString());
    EXPECT_EQ(first[0].folder, (appdata + "/x").toStdString());
    const auto second = lumocefcore::testing::unZipCalls();
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].archive, archive.toStdString());
    EXPECT_EQ(second[0].folder, (appdata + "/x").toStdString());

    // With both extractors failing the result is false. The cache, refused for raw writes, is
    // accepted as an extraction target, as the second call count shows.
    lumocefcore::testing::setUnZipWorks(false);
    done = utility->unzipFileToDisk(archive, path("cache/y"));
    done.waitForFinished();
    EXPECT_FALSE(done.result()) << "both failed";
    EXPECT_EQ(lumocefcore::testing::unZipCalls().size(), 2) << "the cache is a target";
}

// Targets outside the client's folders, a climb out of the application data and the log folder are
// each refused before either extractor runs.
TEST_F(FolderTest, ExtractionOutsideTheClientsFoldersIsRefused) {
    LumoUtilityApi* utility = start();
    const QString archive = outside + "/a.zip";
    ASSERT_TRUE(platform::archive::write(archive.toStdString(), {{"a.txt", "A"}}));
    for (const QString& target : {outside + "/x", appdata + "/../x", path("log/x")}) {
        SCOPED_TRACE(target.toStdString());
        QFuture<bool> done = utility->unzipFileToDisk(archive, target);
        done.waitForFinished();
        EXPECT_FALSE(done.result());
    }
    EXPECT_TRUE(kzutility::testing::unZip7zCalls().empty());
    EXPECT_TRUE(lumocefcore::testing::unZipCalls().isEmpty());
    EXPECT_FALSE(QFile::exists(outside + "/x/a.txt"));
}

TEST_F(FolderTest, RemoteResourcesAreAskedForAsHttp) {
    LumoUtilityApi* utility = start();
    lumocefcore::testing::setFetchedResource("http://r.example/a.js", "/c/a.js");
    EXPECT_EQ(utility->mapRemoteRcUrlToLocalDir("r.example/a.js"), "/c/a.js");
    EXPECT_EQ(utility->mapRemoteRcUrlToLocalDir("other"), "");
    EXPECT_EQ(lumocefcore::testing::fetcherRequests(),
              (QStringList{"http://r.example/a.js", "http://other"}));
}

// Returns the first file dialog among the top-level windows, or null when there is none.
QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget))
            return dialog;
    }
    return nullptr;
}

// With no channel window, no dialog opens. With one, a non-modal Qt folder dialog opens at the
// given folder with the given title, owned by the channel window's frame through one owner change.
// Closing it leaves the application running and deletes the dialog, and a chosen folder is passed
// on as folderSelected.
TEST_F(FolderTest, TheFolderDialogIsQtsOwnOwnedByTheChannelWindow) {
    LumoUtilityApi* utility = start();
    // An empty pointer is registered as the channel window, so the service exists but yields no
    // window.
    ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice",
                                                comptr<ct::ChannelWindow>());
    utility->openFolderDialog("choose", outside);
    EXPECT_EQ(openDialog(), nullptr) << "no channel window";

    ct::setServiceInterface<ILumoChannelWindow>("com.lumo.channelservice", entry.channelWindow);
    GexFrameWindow frame;
    entry.channelWindow->frame = &frame;
    // The spy is made before the dialog opens so no emission is missed.
    QSignalSpy selected(utility, &LumoUtilityApi::folderSelected);
    utility->openFolderDialog("choose", outside);
    QPointer<QFileDialog> dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "choose");
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(), outside);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), "查看");
    EXPECT_EQ(dialog->labelText(QFileDialog::Reject), "取消");
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "确定");
    EXPECT_FALSE(dialog->testAttribute(Qt::WA_QuitOnClose));
    // Exactly one owner change, tying the dialog's native window to the frame's handle.
    const auto owners = win32::testing::ownerChanges();
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(owners[0].window, reinterpret_cast<HWND>(dialog->winId()));
    EXPECT_EQ(owners[0].owner, LONG(reinterpret_cast<intptr_t>(frame.nativeHandle())));

    emit dialog->fileSelected(outside + "/chosen");
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toString(), outside + "/chosen");
    dialog->close();
    // Runs the pending deferred deletion so the guarded pointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the dialog deletes itself when closed";
}

}  // namespace
