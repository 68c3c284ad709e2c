// The Utility object with the client's picture services, a folder of the test's own for
// files, the cache and the application-data folder, and helpers for the HTTP manager's
// requests, pictures and futures.
#pragma once

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <vector>

#include "client/testing.h"
#include "gexfw/testing.h"
#include "kzutility/testing.h"
#include "roomweb/pages/tests/utilityfixture.h"
#include "tests/support/fakewindowsapi.h"
#include "tests/support/testfiles.h"
#include "win32/testing.h"

class TransfersTest : public UtilityTest {
protected:
    TransfersTest() {
        kzutility::testing::setCachePath(dir.filePath(QStringLiteral("cache")).toStdWString());
    }

    // A file of the test's folder with `bytes`; its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        return writeTestFile(dir.filePath(name), bytes);
    }
    // A picture of one colour saved in the test's folder (its format from the name).
    QString writePicture(const QString& name, int width, int height, QRgb colour = 0xff3366cc) {
        return writeTestPicture(dir.filePath(name), width, height, colour);
    }
    // The application-data folder that a "WindowsApi" beside the Utility reports.
    QString giveAppData() {
        const QString folder = dir.filePath(QStringLiteral("roaming"));
        new FakeWindowsApi(root.get(), folder);
        return folder;
    }

    QTemporaryDir dir;
    SystemTempFolder systemTemp{dir.filePath(QStringLiteral("systemp"))};
    client::testing::ImageServices images = client::testing::installImageServices();
};

// The result of a finished future, or "<running>" / "<no result>".
inline QString outcome(const QFuture<QString>& future) {
    if (!future.isFinished())
        return QStringLiteral("<running>");
    return future.resultCount() > 0 ? future.result() : QStringLiteral("<no result>");
}
