// The Utility object's downloads and image saving, uploads, screen captures and image
// processing. Until they are built here, each answers its default at once: nothing
// happens, futures are finished with an empty text, maps are empty, ids are 0.
#include "roomweb/finishedfuture.h"
#include "roomweb/jsapi/lumoutilityapi.h"

void LumoUtilityApi::_on_saveAsImgDownload_done(bool) {}

void LumoUtilityApi::_on_downloadDone(bool) {}

void LumoUtilityApi::on_uploadResponse(bool) {}

void LumoUtilityApi::on_screenCaptureSuccess() {}

void LumoUtilityApi::on_screenCaptureFailed() {}

void LumoUtilityApi::on_screenCaptureCancel() {}

void LumoUtilityApi::saveAsImage(QString, QString) {}

QFuture<QString> LumoUtilityApi::downloadFile(QString) {
    return finishedFuture(QString());
}

QVariantMap LumoUtilityApi::lmrFormatNinePatchsImgProcess(QString) {
    return {};
}

QVariantMap LumoUtilityApi::processPic10(QString) {
    return {};
}

QVariantMap LumoUtilityApi::uploadImage(QVariantMap) {
    return {};
}

quint32 LumoUtilityApi::uploadFile(QString, QString, QString) {
    return 0;
}

QVariantMap LumoUtilityApi::screenCapture(QString) {
    return {};
}

QVariantMap LumoUtilityApi::areaCapture(int, int, int, int, QString) {
    return {};
}

QVariantMap LumoUtilityApi::areaCapture2(int, int, int, int) {
    return {};
}

QVariantMap LumoUtilityApi::makeWaterMarkImage(QVariantMap) {
    return {};
}

QFuture<QString> LumoUtilityApi::captureScreen() {
    return finishedFuture(QString());
}
