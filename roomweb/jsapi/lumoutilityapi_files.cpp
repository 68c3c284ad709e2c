// The Utility object's clipboard and rich text, local files and folders, the test INI
// file and the graphics capability file, links, client windows and client commands.
// Until they are built here, each answers its default at once: nothing happens, texts,
// lists and maps are empty, futures are finished with false; the graphics answers are
// true, as for a machine without a capability file.
#include "kzutility/system.h"
#include "kzutility/ufile.h"
#include "roomweb/finishedfuture.h"
#include "roomweb/jsapi/lumoutilityapi.h"

QString LumoUtilityApi::testiniPath() const {
    return QString::fromStdWString(kzutility::ufile::getTestConfigFilePath());
}

// Least form, for the channel's guild pages: an address that needs no ticket opens the
// system way; the account jump of one that does is not built yet.
void LumoUtilityApi::openUrl(QString url, bool needTicket) {
    if (!needTicket)
        kzutility::system::openUrl(url.toStdWString());
}

void LumoUtilityApi::openGlimmerdomeTab(QString) {}

void LumoUtilityApi::openFashionShowWeb(QString) {}

bool LumoUtilityApi::copyToClipBoard(QVariantMap) {
    return false;
}

void LumoUtilityApi::joinTemplateWithData(QString) {}

void LumoUtilityApi::copyTextToClipboard(QString) {}

QString LumoUtilityApi::readFromClipBoard() {
    return QString();
}

void LumoUtilityApi::Copy(QString) {}

void LumoUtilityApi::openSharedDialog(QString) {}

void LumoUtilityApi::debusCall(QString, QString, QString, QVariantList) {}

void LumoUtilityApi::openVipClientWindow() {}

bool LumoUtilityApi::checkLocalPath(QString, bool) {
    return false;
}

void LumoUtilityApi::openFolderDialog(QString, QString) {}

QString LumoUtilityApi::mapRemoteRcUrlToLocalDir(QString) {
    return QString();
}

QString LumoUtilityApi::readFileData(QString) {
    return QString();
}

QStringList LumoUtilityApi::getFileList(QString) {
    return {};
}

bool LumoUtilityApi::deleteFileOrDirectory(QString) {
    return false;
}

void LumoUtilityApi::handleExtraInfo(QString) {}

void LumoUtilityApi::openMessageBox(QString, QString) {}

void LumoUtilityApi::openWaringBox(QString, QString) {}

QString LumoUtilityApi::getAppPath(QString) {
    return QString();
}

QString LumoUtilityApi::readTextFile(QString) {
    return QString();
}

bool LumoUtilityApi::fsExists(QString) {
    return false;
}

QFuture<bool> LumoUtilityApi::unzipFileToDisk(QString, QString) {
    return finishedFuture(false);
}

QByteArray LumoUtilityApi::readBinaryFile(QString) {
    return QByteArray();
}

bool LumoUtilityApi::writeBinaryFile(QString, QByteArray, QString) {
    return false;
}

bool LumoUtilityApi::deleteFile(QString) {
    return false;
}

QVariantMap LumoUtilityApi::getTestIniInfo(QString) {
    return {};
}

QString LumoUtilityApi::getTestIniAllInfo() {
    return QString();
}

bool LumoUtilityApi::isDX9Supported() {
    return true;
}

bool LumoUtilityApi::isDX11Supported() {
    return true;
}
