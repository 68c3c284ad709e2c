// Interfaces of the client for pictures: the save dialog for pictures and the capture
// tool of the common service ("com.lumo.commonservice"), and the chat's picture store of
// the channel service ("com.lumo.channelservice").
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "kzbase/unk.h"

class QWidget;

class ILumoUtilityEx : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    KZ_UNUSED_SLOT(9)
    KZ_UNUSED_SLOT(10)
    KZ_UNUSED_SLOT(11)
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    KZ_UNUSED_SLOT(17)
    // slot 18: the client's save dialog for the picture file `fromPath`, above `parent`
    // (may be null), proposing `name`; the client copies the file where the user chooses.
    // Callers pass an empty `text`.
    virtual void saveImageAs(const QString& fromPath, QWidget* parent, const QString& text,
                             const QString& name) = 0;

protected:
    ~ILumoUtilityEx() = default;
};
KZ_INTERFACE_ID(ILumoUtilityEx)

// The client's capture tool, with which the user picks an area of the screen. Its class
// declares the signals
//     screenCaptureSuccess()  screenCaptureFailed()  screenCaptureCancel()
// one of which ends each start of the tool, on the GUI thread.
class ILumoScreenCapture : public QObject, public IUnk {
public:
    // slot 4: QObject::connect of the tool's `signal` to `receiver`'s `method` (both as
    // SIGNAL() and SLOT() give them); false when either is unknown.
    virtual bool connectSignal(const char* signal, QObject* receiver, const char* method,
                               Qt::ConnectionType type) = 0;
    // slot 5: the matching QObject::disconnect; false when there was no such connection.
    virtual bool disconnectSignal(const char* signal, QObject* receiver, const char* method) = 0;
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    virtual void startCapture() = 0;  // slot 8
    KZ_UNUSED_SLOT(9)
    // slot 10: the file the last capture was saved to.
    virtual void capturedFile(QString& path) = 0;

protected:
    ~ILumoScreenCapture() override = default;
};
KZ_INTERFACE_ID(ILumoScreenCapture)

// Pictures for the chat: each is stored by the client, which answers the picture's web
// address and its local file.
class ILumoChannelUserChatImage : public IUnk {
public:
    // slot 4: the picture file at `path`; 0 on success.
    virtual int imageFromFile(const std::wstring& path, std::wstring& url, std::wstring& file) = 0;
    // slot 5: the picture's bytes; 0 on success.
    virtual int imageFromBytes(const std::string& bytes, std::wstring& url, std::wstring& file) = 0;

protected:
    ~ILumoChannelUserChatImage() = default;
};
KZ_INTERFACE_ID(ILumoChannelUserChatImage)
