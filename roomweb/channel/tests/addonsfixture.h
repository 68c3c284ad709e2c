// The usual stand-in client (see ClientTest) with what the channel's avatar, theme and
// add-ons ask: the user-information query and the channel window (UserServices), the
// add-on box and the on-air card (AddonServices), and the client's cache and business
// folders in a folder of the test's own. Objects are made on their own under a plain
// object that stands for the channel; no app exists unless a test makes one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

#include "client/testing.h"
#include "kzutility/testing.h"
#include "tests/support/clientfixture.h"

class AddonTest : public ClientTest {
protected:
    AddonTest() {
        kzutility::testing::setCachePath(dir.filePath("cache").toStdWString());
        kzutility::testing::setBusinessPath(dir.filePath("business").toStdWString());
    }

    static bool writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    QTemporaryDir dir;
    client::testing::UserServices users = client::testing::installUserServices();
    client::testing::AddonServices addons = client::testing::installAddonServices();
    std::unique_ptr<QObject> channel = std::make_unique<QObject>();
};

// A GIF of 1 x 1 pixels whose two frames (black, then white) show for 100 and 150 ms.
inline QByteArray twoFrameGif() {
    static const unsigned char bytes[] = {
        'G',  'I',  'F', '8',  '9',  'a',  1, 0, 1, 0, 0x80, 0, 0,              // screen, 2 colours
        0,    0,    0,   0xff, 0xff, 0xff,                                      // the colours
        0x21, 0xf9, 4,   0,    10,   0,    0, 0,                                // 10 hundredths
        0x2c, 0,    0,   0,    0,    1,    0, 1, 0, 0, 2,    2, 0x44, 0x01, 0,  // pixel 0
        0x21, 0xf9, 4,   0,    15,   0,    0, 0,                                // 15 hundredths
        0x2c, 0,    0,   0,    0,    1,    0, 1, 0, 0, 2,    2, 0x4c, 0x01, 0,  // pixel 1
        0x3b};
    return QByteArray(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
}
