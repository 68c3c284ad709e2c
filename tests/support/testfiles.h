// Files of a test's own: the system's temporary folder pointed elsewhere, and files and
// pictures written into a test's folders.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

// Points the system's temporary folder (TMPDIR, Qt's temporary location and the Utility's
// "systemp") at `folder` for the object's life, so that a test's own files beside it lie
// outside every folder where pages may write.
class SystemTempFolder {
public:
    explicit SystemTempFolder(const QString& folder)
        : m_before(qgetenv("TMPDIR")), m_wasSet(qEnvironmentVariableIsSet("TMPDIR")) {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~SystemTempFolder() {
        if (m_wasSet)
            qputenv("TMPDIR", m_before);
        else
            qunsetenv("TMPDIR");
    }
    SystemTempFolder(const SystemTempFolder&) = delete;
    SystemTempFolder& operator=(const SystemTempFolder&) = delete;

private:
    QByteArray m_before;
    bool m_wasSet;
};

// A file at `path` (its folders made) holding `bytes`; the path.
inline QString writeTestFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// A picture of one colour saved at `path` (its folders made), its format from the name;
// the path.
inline QString writeTestPicture(const QString& path, int width, int height, QRgb colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}
