/*
 * Implements the WindowsApi page service on Win32: profile-file entries, the roaming
 * application-data folder and the default output's volume. Both profile calls first pass the
 * page-given file name through _profileFile, which resolves it against appdataPath() with
 * fileInsideFolder and refuses anything outside; only then is the Win32 profile function called.
 * Both volume calls go through withEndpointVolume, which builds the chain enumerator, default
 * render device, endpoint volume and hands the volume interface to a lambda, whose answer becomes
 * the helper's.
 */
#include "roomweb/pages/windowsapi.h"

#include <audioclient.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>
#include <shlobj.h>
#include <windows.h>

#include <QVariant>
#include <algorithm>
#include <string>

#include "roomweb/core/logrecord.h"
#include "roomweb/core/realpath.h"

static const char* const kTag = "LumoUtilityApi";

namespace {

std::wstring wide(const QString& text) {
    return text.toStdWString();
}

// An interface pointer released when it goes.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_p)
            m_p->Release();
    }
    // Copying is barred so that each interface is released exactly once.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    // These hand the slot to a COM call that fills it; the slot must still be null then, since a
    // pointer already held would be overwritten without a Release. Each ComRef here is filled
    // once.
    T** out() { return &m_p; }
    void** outVoid() { return reinterpret_cast<void**>(&m_p); }

private:
    T* m_p = nullptr;
};

// Runs `use` on the volume interface of the default output. The audio client is
// activated (and let go) as well, and every failing step fails the whole call.
template <typename F>
bool withEndpointVolume(F&& use) {
    ComRef<IMMDeviceEnumerator> enumerator;
    if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL,
                                IID_IMMDeviceEnumerator, enumerator.outVoid())) ||
        !enumerator.get())
        return false;
    ComRef<IMMDevice> device;
    if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eMultimedia, device.out())) ||
        !device.get())
        return false;
    ComRef<IAudioEndpointVolume> volume;
    if (FAILED(device->Activate(IID_IAudioEndpointVolume, CLSCTX_ALL, nullptr, volume.outVoid())) ||
        !volume.get())
        return false;
    // Locals are destroyed in reverse order, so client, volume, device and enumerator are released
    // in that order after use returns; a failing step returns false before use runs.
    ComRef<IAudioClient> client;
    if (FAILED(device->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr, client.outVoid())) ||
        !client.get())
        return false;
    return use(volume.get());
}

}  // namespace

WindowsApi::WindowsApi(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("WindowsApi"));
    // A null parent gets no property, so the service can then not be found through it by name.
    if (parent)
        parent->setProperty("WindowsApi", QVariant::fromValue<QObject*>(this));
}

WindowsApi::~WindowsApi() = default;

QString WindowsApi::appdataPath() {
    // Cached for the process; a failed lookup leaves it empty and is tried again on the next call.
    static QString folder;
    if (folder.isEmpty()) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
            folder = QString::fromWCharArray(path);
    }
    return folder;
}

namespace lumo {

bool fileInsideFolder(const QString& folder, const QString& fileName, QString& path) {
    // pathInFolders gives "" for a name it refuses, which is what turns into false.
    path = pathInFolders(fileName, {folder}, PathUse::Change);
    return !path.isEmpty();
}

}  // namespace lumo

// A page names the file, so the file is held to the one folder that is the user's own
// application data; otherwise a page could write lines into any file the user may write.
bool WindowsApi::_profileFile(const QString& fileName, QString& path) {
    return lumo::fileInsideFolder(appdataPath(), fileName, path);
}

bool WindowsApi::writePrivateProfileString(QString appName, QString keyName, QString strValue,
                                           QString fileName) {
    if (appName.isEmpty() || keyName.isEmpty())
        return false;
    QString path;
    bool written = false;
    if (!_profileFile(fileName, path)) {
        // Sets the last error so that the failure log below reports access denied.
        SetLastError(ERROR_ACCESS_DENIED);
    } else {
        // Only for a file not there yet: the folder is the path up to and including its last '\\'
        // or '/', so "<appdata>\\x\\a.ini" gives "<appdata>\\x\\", made with all its missing
        // parents. A nonzero result returns false at once, without the failure log below.
        if (GetFileAttributesW(wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
            const int cut =
                std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
            const QString folder = path.left(cut + 1);
            if (cut >= 0 && GetFileAttributesW(wide(folder).c_str()) == INVALID_FILE_ATTRIBUTES) {
                const int result = SHCreateDirectoryExW(nullptr, wide(folder).c_str(), nullptr);
                LUMO_LOG(kTag, 1) << "result=" << result << ", path=" << folder;
                if (result != 0) {
                    LUMO_LOG(kTag, 1) << "error=" << GetLastError();
                    return false;
                }
            }
        }
        written = WritePrivateProfileStringW(wide(appName).c_str(), wide(keyName).c_str(),
                                             wide(strValue).c_str(), wide(path).c_str());
    }
    if (!written) {
        LUMO_LOG(kTag, 1) << "writePrivateProfileString, error=" << GetLastError()
                          << ", appName=" << appName << ", keyName=" << keyName
                          << ", strValue=" << strValue << ", fileName=" << fileName;
    }
    return written;
}

bool WindowsApi::clearPrivateProfileString(QString appName, QString fileName) {
    QString path;
    BOOL cleared = FALSE;
    DWORD error = 0;
    if (appName.isEmpty()) {
        error = ERROR_INVALID_PARAMETER;
    } else if (!_profileFile(fileName, path)) {
        error = ERROR_ACCESS_DENIED;
    } else {
        // A null key and value delete the whole section.
        cleared =
            WritePrivateProfileStringW(wide(appName).c_str(), nullptr, nullptr, wide(path).c_str());
        error = cleared ? 0 : GetLastError();
    }
    // Logged on every outcome, success included.
    LUMO_LOG(kTag, 1) << "clearPrivateProfileString, ret=" << int(cleared) << ", error=" << error
                      << ", appName=" << appName << ", fileName=" << fileName;
    return cleared != FALSE;
}

int WindowsApi::systemVolume() {
    int percent = -1;
    withEndpointVolume([&](IAudioEndpointVolume* volume) {
        float level = 0.0f;
        if (FAILED(volume->GetMasterVolumeLevelScalar(&level)))
            return false;
        // Rounds half up: a scalar of 0.555 gives 55.5 + 0.5, so 56; the cap keeps the answer at
        // 100 or less. percent stays -1 when any step fails.
        percent = std::min(100, static_cast<int>(double(level) * 100.0 + 0.5));
        return true;
    });
    return percent;
}

bool WindowsApi::setSystemVolum(int level) {
    if (level < -2 || level > 100)
        return false;
    return withEndpointVolume([level](IAudioEndpointVolume* volume) {
        if (level == -2)
            return SUCCEEDED(volume->SetMute(FALSE, nullptr));
        if (level == -1)
            return SUCCEEDED(volume->SetMute(TRUE, nullptr));
        // 0 to 100 maps onto the 0.0 to 1.0 scalar: 50 becomes 0.5.
        return SUCCEEDED(volume->SetMasterVolumeLevelScalar(float(level) / 100.0f, nullptr));
    });
}
