// The Utility object's local files and folders. Raw reads, writes and deletions, and
// extraction, stay inside the client's own folders (roomweb/core/pagefolders.h); the
// text readers, listings and folder checks take any path.
#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTextStream>
#include <QThreadPool>
#include <QtConcurrent>

#include "client/channelwindow.h"
#include "gexfw/framewindow.h"
#include "kzutility/ufile.h"
#include "kzutility/zip.h"
#include "lumocefcore/resourcefetcher.h"
#include "lumocefcore/unzip.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/finishedfuture.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "roomweb/pages/lumoutilityapi_p.h"
#include "roomweb/core/pagefolders.h"

using namespace utility_detail;

QString LumoUtilityApi::getAppPath(QString name) {
    return lumo::clientFolder(name);
}

bool LumoUtilityApi::fsExists(QString filepath) {
    // GetFileAttributesExW succeeds for folders as well as files, so true for either. The path is
    // not limited to the client's folders.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(filepath.toStdWString().c_str(), GetFileExInfoStandard, &data) !=
           FALSE;
}

QByteArray LumoUtilityApi::readBinaryFile(QString filepath) {
    const QString path =
        lumo::allowedFilePath(filepath, lumo::pageFileFolders(), lumo::PathUse::Read);
    QFile file(path);
    // A refused path, an unreadable file and an empty file all give the same empty array.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Only "a" appends; every other mode, "A" too, truncates.
bool LumoUtilityApi::writeBinaryFile(QString filepath, QByteArray content, QString mode) {
    const QString path =
        lumo::allowedFilePath(filepath, lumo::pageFileFolders(), lumo::PathUse::Change);
    if (path.isEmpty())
        return false;
    // Missing parent folders are made first, so a write into a new subfolder can open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const QIODevice::OpenMode openMode = mode == QLatin1String("a")
                                             ? QIODevice::WriteOnly | QIODevice::Append
                                             : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(openMode))
        return false;
    file.write(content);
    return true;
}

bool LumoUtilityApi::deleteFile(QString filepath) {
    const QString path =
        lumo::allowedFilePath(filepath, lumo::pageFileFolders(), lumo::PathUse::Change);
    // Deletion shares its roots with writes, the page-file folders, and not the wider client
    // folders used by deleteFileOrDirectory.
    return !path.isEmpty() && kzutility::ufile::DeleteFileOrDirectory(path.toStdWString());
}

// Deletes whole folders, so only inside the client's own folders.
bool LumoUtilityApi::deleteFileOrDirectory(QString path) {
    const QString allowed =
        lumo::allowedFilePath(path, lumo::clientFolders(), lumo::PathUse::Change);
    const bool ret =
        !allowed.isEmpty() && kzutility::ufile::DeleteFileOrDirectory(allowed.toStdWString());
    LUMO_LOG(kTag, 1) << "ret=" << (ret ? "true" : "false") << ", path=" << path;
    return ret;
}

QString LumoUtilityApi::readTextFile(QString filepath) {
    // QIODevice::Text turns "\r\n" into "\n" while reading; a file that will not open gives an
    // empty string.
    QFile file(lumo::cleanPagePath(filepath));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream stream(&file);
    return stream.readAll();
}

QString LumoUtilityApi::readFileData(QString fileName) {
    std::string data;
    // data starts empty, so if the file cannot be read the page gets an empty string; the bytes
    // are then read as UTF-8.
    kzutility::ufile::ReadFileData(fileName.toStdWString(), data);
    LUMO_LOG(kTag, 1) << "filename=" << fileName << ", data.size()=" << data.size();
    return QString::fromUtf8(data.data(), int(data.size()));
}

QStringList LumoUtilityApi::getFileList(QString foldName) {
    const QStringList files =
        QDir(lumo::cleanPagePath(foldName)).entryList(QDir::Files, QDir::Name);
    LUMO_LOG(kTag, 1) << "foldName=" << foldName << ", fileList=" << files.join(QLatin1Char('\n'));
    return files;
}

// A true noCreate is the one that creates.
bool LumoUtilityApi::checkLocalPath(QString path, bool noCreate) {
    const std::wstring folder = path.toStdWString();
    // An existing folder gives true whatever noCreate says.
    if (kzutility::ufile::CheckDirectoryExist(folder))
        return true;
    return noCreate && kzutility::ufile::CreateAllDirectory(folder);
}

// The archive may come from anywhere; what it holds lands only in the client's own
// folders. The extractors get the cleaned target, the one that was tested.
QFuture<bool> LumoUtilityApi::unzipFileToDisk(QString filepath, QString dirpath) {
    // The archive's contents may go to the page-file folders or to the client's "cache" folder.
    QStringList roots = lumo::pageFileFolders();
    roots << lumo::clientFolder(QStringLiteral("cache"));
    const QString target = lumo::allowedFolderPath(dirpath, roots);
    if (target.isEmpty()) {
        LUMO_LOG(kTag, 1) << "refused, not a folder of the client: " << dirpath;
        return finishedFuture(false);
    }
    // Both encodings are made on the calling thread, and the lambda captures them by value, so
    // they outlive this call.
    const std::string archive7z = lumo::toClientText(filepath);
    const std::string target7z = lumo::toClientText(target);
    const std::wstring archive = filepath.toStdWString();
    const std::wstring folder = target.toStdWString();
    return QtConcurrent::run(QThreadPool::globalInstance(), [=] {
        return lumo::guarded("LumoUtilityApi::unzipFileToDisk", false, [&] {
            // The 7z extractor goes first; the second extractor runs only when the first answers
            // false.
            return kzutility::zip::UnZip7zToDisk(archive7z, target7z) ||
                   client::UnZipToDisk(archive, folder);
        });
    });
}

void LumoUtilityApi::openFolderDialog(QString title, QString defaultPath) {
    auto channelWindow = clientInterface<ILumoChannelWindow>(lumo::service::kChannelService);
    if (!channelWindow)
        return;
    // Without a parent the dialog is a top-level window. It must not quit the app when it closes,
    // and it deletes itself once closed.
    auto* dialog = new QFileDialog(nullptr, title, defaultPath, QString());
    dialog->setAttribute(Qt::WA_QuitOnClose, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Owned by the channel's window, so that it stays above it.
    if (GexFrameWindow* frame = channelWindow->getChannelFrameWindow()) {
        // GWL_HWNDPARENT sets the native owner window, since the dialog has no Qt parent.
        SetWindowLongW(reinterpret_cast<HWND>(dialog->winId()), GWL_HWNDPARENT,
                       LONG(reinterpret_cast<intptr_t>(frame->nativeHandle())));
    }
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // setLabelText applies only to Qt's own dialog, so the native one would not show these labels.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("查看"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("确定"));
    // fileSelected carries the chosen folder; Cancel emits nothing, so folderSelected is not sent.
    connect(dialog, &QFileDialog::fileSelected, this, &LumoUtilityApi::folderSelected);
    dialog->show();
}

QString LumoUtilityApi::mapRemoteRcUrlToLocalDir(QString remoteRcUrl) {
    return RemoteResourceFetcher::getInstance().getLocalPath(QStringLiteral("http://") +
                                                             remoteRcUrl);
}
