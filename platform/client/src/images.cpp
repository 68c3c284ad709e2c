// The client's picture services: the save dialog, the capture tool, the chat's pictures.
#include "client/testing.h"
#include "recordedconnect.h"

namespace client::testing {

void ImageSaver::saveImageAs(const QString& fromPath, QWidget* parent, const QString& text,
                             const QString& name) {
    // The parent pointer is kept in call order, while the record names it only as "parent" or
    // "null", so the text never depends on an address.
    parents.push_back(parent);
    calls.record(
        QStringLiteral("saveAs(%1,%2,%3,%4)")
            .arg(fromPath, parent ? QStringLiteral("parent") : QStringLiteral("null"), text, name));
}

bool ScreenCapture::connectSignal(const char* signal, QObject* receiver, const char* method,
                                  Qt::ConnectionType type) {
    // recordedConnect handles both the connection and its record, with this object as the sender.
    return recordedConnect(this, calls, signal, receiver, method, type);
}

bool ScreenCapture::disconnectSignal(const char* signal, QObject* receiver, const char* method) {
    // The request is recorded before the null check, so a rejected disconnect still appears, with
    // null names shown as empty text.
    calls.record(QStringLiteral("disconnect(%1,%2)")
                     .arg(QString::fromLatin1(signal ? signal : ""),
                          QString::fromLatin1(method ? method : "")));
    if (!signal || !receiver || !method)
        return false;
    return QObject::disconnect(this, signal, receiver, method);
}

void ScreenCapture::startCapture() {
    calls.record(QStringLiteral("start"));
}

void ScreenCapture::capturedFile(QString& path) {
    calls.record(QStringLiteral("capturedFile"));
    // Hands back whatever `file` holds at the moment of the call.
    path = file;
}

int ChatImages::imageFromFile(const std::wstring& path, std::wstring& outUrl,
                              std::wstring& outFile) {
    calls.record(QStringLiteral("fromFile(%1)").arg(QString::fromStdWString(path)));
    // Only a zero result fills the outputs. Any other result leaves outUrl and outFile as the
    // caller passed them.
    if (fileResult == 0) {
        outUrl = url;
        outFile = file;
    }
    return fileResult;
}

int ChatImages::imageFromBytes(const std::string& bytes, std::wstring& outUrl,
                               std::wstring& outFile) {
    // The bytes are recorded as text and also kept whole in lastBytes for later inspection.
    calls.record(QStringLiteral("fromBytes(%1)").arg(QString::fromStdString(bytes)));
    lastBytes = bytes;
    if (bytesResult == 0) {
        outUrl = url;
        outFile = file;
    }
    return bytesResult;
}

ImageServices installImageServices() {
    // The returned struct holds the same objects that are registered, so a test can set results
    // and read records through it. The saver and the capture tool share one service name under
    // different interfaces.
    ImageServices s;
    s.saver = make<ImageSaver>();
    s.capture = make<ScreenCapture>();
    s.chatImages = make<ChatImages>();
    setServiceInterface<ILumoUtilityEx>("com.lumo.commonservice", s.saver);
    setServiceInterface<ILumoScreenCapture>("com.lumo.commonservice", s.capture);
    setServiceInterface<ILumoChannelUserChatImage>("com.lumo.channelservice", s.chatImages);
    return s;
}

}  // namespace client::testing
