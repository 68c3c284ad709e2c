// The page service "WindowsApi": entries of profile files under the user's application-
// data folder, that folder itself, and the volume of the default audio output. Made by
// the root with the root as parent, which gets the property "WindowsApi"; other code asks
// it for the application-data folder by name (appDataPathFromWindowsApi). Failures are
// answers (false, -1, "") with log lines. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

#include "kzbase/sigslot.h"

class WindowsApi : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // Sets the parent's property "WindowsApi" to this object.
    explicit WindowsApi(QObject* parent);
    ~WindowsApi() override;

    // Writes keyName=strValue into section appName of fileName, making the file's missing
    // folders. Only files that land inside the application-data folder are written (see
    // fileInsideFolder); empty names write nothing.
    Q_INVOKABLE bool writePrivateProfileString(QString appName, QString keyName, QString strValue,
                                               QString fileName);
    // Deletes section appName of fileName, under the same rule.
    Q_INVOKABLE bool clearPrivateProfileString(QString appName, QString fileName);
    // The user's roaming application-data folder. The first answer found holds for the
    // rest of the process; "" while none was found.
    Q_INVOKABLE QString appdataPath();
    // The default output's master volume in percent (half up), -1 on failure.
    Q_INVOKABLE int systemVolume();
    // -2 unmutes, -1 mutes, 0 to 100 sets the master volume; other levels change nothing
    // and answer false.
    Q_INVOKABLE bool setSystemVolum(int level);

private:
    // The profile file as it is written: inside the application-data folder; false for any
    // other.
    bool _profileFile(const QString& fileName, QString& path);
};

namespace lumo {
// True when `fileName` lands strictly inside `folder` as a file to change
// (roomweb/core/realpath.h): '\\' read as '/', "." and ".." resolved, links on the way
// followed and a last part that is a link refused; `path` is then the file's clean
// absolute path, the one to write. An empty folder holds nothing.
bool fileInsideFolder(const QString& folder, const QString& fileName, QString& path);
}  // namespace lumo
