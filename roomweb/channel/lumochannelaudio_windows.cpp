// "ChannelAudio": the client's audio notices and device events as notices for pages, the
// accompaniment, recording, and the audio windows of the client placed at the cursor.
#include <windows.h>

#include <QMetaObject>
#include <QVariantMap>

#include "gexfw/framewindow.h"
#include "gexfw/settings.h"
#include "roomweb/channel/lumochannelaudio.h"
#include "roomweb/channel/lumochannelaudio_p.h"
#include "roomweb/channel/recordname.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/screenareas.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/messaging/echomessage.h"

#include <shlobj.h>

using lumo::audio::channelService;
using lumo::audio::kTag;
using lumo::audio::logic;

namespace {

// The device notice sent last, shared by every object of the process: a second notice
// of the same event within this time is dropped.
constexpr DWORD kDeviceNoticeQuietMs = 2000;
struct DeviceNotices {
    bool sent = false;
    DWORD stamp = 0;
    int event = 0;
};
DeviceNotices g_deviceNotices;

enum SubWindowKind { SoundMixingWindow = 0, KaraokeSettingWindow = 1, RecordWindow = 3 };
enum SettingsPageKind { PlayerSettingsPage = 0, VoiceWizardPage = 2 };

// Places a setting window so that it stands above the cursor, its left edge 10 pixels
// left of it.
void placeAtCursor(GexFrameWindow* window) {
    const QPoint cursor = lumo::cursorPosition();
    window->move(cursor.x() - 10, cursor.y() - window->height());
}

// Brings a shown window to the front without taking the focus from where the user is.
void raiseWithoutActivating(GexFrameWindow* window) {
    const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
    SetWindowPos(window->nativeHandle(), HWND_TOPMOST, 0, 0, 0, 0, flags);
    SetWindowPos(window->nativeHandle(), HWND_NOTOPMOST, 0, 0, 0, 0, flags);
}

// The channel window's new sub-window of that kind, shown above the cursor and raised;
// null without the channel window or the window, each logged under the caller's name.
GexFrameWindow* showAtCursor(int kind, const char* noWindowText, const char* caller) {
    comptr<ILumoChannelWindow> channelWindow = channelService<ILumoChannelWindow>();
    if (!channelWindow) {
        LogRecord(kTag, 1, __FILE__, __LINE__, caller, moduleLog()) << "channelWindowPtr == NULL";
        return nullptr;
    }
    GexFrameWindow* window = channelWindow->createSubWindow(kind, QVariantMap());
    if (!window) {
        LogRecord(kTag, 1, __FILE__, __LINE__, caller, moduleLog()) << noWindowText;
        return nullptr;
    }
    placeAtCursor(window);
    window->show();
    raiseWithoutActivating(window);
    return window;
}

// A page of the client's settings; false without the channel window, logged under the
// caller's name.
bool showSettingsPage(int kind, const char* caller) {
    comptr<ILumoChannelWindow> channelWindow = channelService<ILumoChannelWindow>();
    if (!channelWindow) {
        LogRecord(kTag, 1, __FILE__, __LINE__, caller, moduleLog()) << "channelWindowPtr == NULL";
        return false;
    }
    channelWindow->showSettingsPage(kind, QVariantMap());
    return true;
}

// A translated folder text of the record path without the separators around it.
QString folderPart(const QString& text) {
    QString part = text;
    while (part.startsWith(QLatin1Char('\\')) || part.startsWith(QLatin1Char('/')))
        part.remove(0, 1);
    while (part.endsWith(QLatin1Char('\\')) || part.endsWith(QLatin1Char('/')))
        part.chop(1);
    return part;
}

}  // namespace

void LumoChannelAudio::resetDeviceNotices() {
    g_deviceNotices = DeviceNotices();
}

void LumoChannelAudio::_emitTip(int code, int type, const QString& message,
                                const QString& messageClick, int enableClick) {
    emit audioMessageTip({{QStringLiteral("code"), code},
                          {QStringLiteral("type"), type},
                          {QStringLiteral("message"), message},
                          {QStringLiteral("messageClick"), messageClick},
                          {QStringLiteral("enableClick"), enableClick}});
}

// ---- Notices ----

void LumoChannelAudio::on_audioNotice(int code, int type, QString text, QVariantList params) {
    LUMO_LOG(kTag, 1) << "on_audioNotice code=" << code << " type=" << type;
    const auto general = [&] { _emitTip(-1, type, text, QString(), 1); };
    switch (code) {
        case 1:
            _selectPlayer();
            break;
        case 2:
        case 14:
        case 17:
            _emitTip(code, type, params.value(1).toString(), params.value(2).toString(), 1);
            break;
        case 4:
            _recordFinished(params.value(1).toString());
            _activeRecord();
            break;
        case 5:
        case 7:
        case 8:
        case 9:
            general();
            _activeRecord();
            break;
        case 6:
        case 11:
        case 12:
        case 20:
            break;
        case 13:
            if (comptr<ILumoChannelMessageList> list = channelService<ILumoChannelMessageList>())
                appendEchoMessage(list.get(), text);
            break;
        default:
            general();
            break;
    }
}

// Connected and removed devices are told once while the same event repeats within the
// quiet time; every repeat starts the quiet time afresh.
void LumoChannelAudio::on_deviceEvent(int event) {
    LUMO_LOG(kTag, 1) << "on_deviceEvent " << event;
    if (event == 0) {
        _emitTip(100, 1, QStringLiteral("检测到新的音频设备，是否使用它？"),
                 QStringLiteral("使用新的设备"), 1);
        return;
    }
    if (event != 2 && event != 3)
        return;
    const DWORD now = GetTickCount();
    DeviceNotices& last = g_deviceNotices;
    const bool repeat =
        last.sent && last.event == event && now - last.stamp <= kDeviceNoticeQuietMs;
    last.sent = true;
    last.stamp = now;
    last.event = event;
    if (repeat)
        return;
    if (event == 2)
        _emitTip(102, 1, QString(), QStringLiteral("音频设备连接成功"), 0);
    else
        _emitTip(103, 1, QString(), QStringLiteral("检测到音频设备被拔出"), 0);
}

// ---- Accompaniment ----

void LumoChannelAudio::karaoke() {
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio)
        return;
    if (m_speakState == MicphoneOff && audio->accompanyOn.get() == 0) {
        emit accompanyStateUpdated(0, 0);
        _emitTip(-1, 1, QStringLiteral("您的麦克风禁音中，暂不能播放伴奏！"), QString(), 1);
        return;
    }
    if (audio->accompanyReady.get() != 0 || audio->accompanyOn.get() != 0) {
        lumo::audio::toggle(audio->accompanyOn);
        return;
    }
    emit accompanyStateUpdated(1, 2);
    _selectPlayer();
}

void LumoChannelAudio::_selectPlayer() {
    GexFrameWindow* window =
        showAtCursor(KaraokeSettingWindow, "subWin::KalaokSetting win = NULL", __PRETTY_FUNCTION__);
    if (!window)
        return;
    emit accompanyStateUpdated(1, 2);
    connect(window, SIGNAL(aboutToClose()), this, SLOT(on_selectedPlayer()), Qt::UniqueConnection);
}

void LumoChannelAudio::on_selectedPlayer() {
    comptr<IChannelAudioLogic> audio = logic();
    emit accompanyStateUpdated(1, audio && audio->accompanyOn.get() == 1 ? 1 : 0);
}

void LumoChannelAudio::startKaraoke() {
    comptr<ILumoChannelAudio> channelAudio = channelService<ILumoChannelAudio>();
    comptr<IChannelAudioLogic> audio = logic();
    if (!channelAudio || !audio)
        return;
    // The client starts from its own choice of music, not from a ready one.
    const bool wasReady = audio->accompanyReady.get() == 1;
    if (wasReady)
        audio->accompanyReady.set(0);
    channelAudio->startAccompany();
    if (wasReady)
        audio->accompanyReady.set(1);
}

void LumoChannelAudio::stopKaraoke() {
    if (comptr<ILumoChannelAudio> channelAudio = channelService<ILumoChannelAudio>())
        channelAudio->stopAccompany();
}

// ---- The client's audio windows ----

void LumoChannelAudio::soundMixing() {
    showAtCursor(SoundMixingWindow, "subWin::AudioSetting win = NULL", __PRETTY_FUNCTION__);
}

bool LumoChannelAudio::setPlayer() {
    return showSettingsPage(PlayerSettingsPage, __PRETTY_FUNCTION__);
}

bool LumoChannelAudio::voiceWizard() {
    return showSettingsPage(VoiceWizardPage, __PRETTY_FUNCTION__);
}

// ---- Recording ----

void LumoChannelAudio::record() {
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio)
        return;
    lumo::audio::toggle(audio->recording);
    if (audio->recording.get() == 1) {
        m_customRecordName.clear();
    } else {
        // The record window shows up where the user stopped the recording.
        m_recordPoint = lumo::cursorPosition();
        m_recordNoPrompt = false;
    }
}

void LumoChannelAudio::recordCustomFileName(QString filename) {
    if (!lumo::isPlainRecordName(filename)) {
        LUMO_LOG(kTag, 1) << "recordCustomFileName refused " << filename;
        return;
    }
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio || audio->recording.get() == 1)
        return;
    audio->recording.set(1);
    m_recordPoint = lumo::cursorPosition();
    m_recordNoPrompt = true;
    m_customRecordName = filename;
}

void LumoChannelAudio::recordStopWithoutPrompt() {
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio || audio->recording.get() != 1)
        return;
    m_recordNoPrompt = true;
    audio->recording.set(0);
}

void LumoChannelAudio::_recordFinished(const QString& path) {
    LUMO_LOG(kTag, 1) << "_recordFinished " << path;
    if (m_recordWindow) {
        m_recordWindow->deleteLater();
        m_recordWindow.clear();
    }
    QString recordPath = path;
    if (!m_customRecordName.isEmpty()) {
        // Without the recorded file's path there is no folder to name the file in.
        const QString named =
            path.isEmpty() ? QString() : lumo::recordPathWithName(path, m_customRecordName);
        if (!path.isEmpty() && named.isEmpty()) {
            // Something of that name in the folder (a link) leads elsewhere: the recording
            // keeps its own name.
            LUMO_LOG(kTag, 1) << "recordCustomFileName refused " << m_customRecordName << " beside "
                              << path;
        } else {
            if (comptr<IChannelAudioLogic> audio = logic())
                audio->recordFileName.set(m_customRecordName.toStdWString());
            if (!named.isEmpty())
                recordPath = named;
        }
    }
    m_customRecordName.clear();

    comptr<ILumoChannelWindow> channelWindow = channelService<ILumoChannelWindow>();
    if (!channelWindow) {
        LUMO_LOG(kTag, 1) << "channelWindowPtr == NULL";
        return;
    }
    m_recordWindow =
        channelWindow->createSubWindow(RecordWindow, {{QStringLiteral("recordPath"), recordPath}});
    if (!m_recordWindow)
        return;
    if (m_recordNoPrompt) {
        LUMO_LOG(kTag, 1) << "recordNoPrompt";
        m_recordWindow->deleteLater();
        m_recordWindow.clear();
        m_recordNoPrompt = false;
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { on_reposSubWindows(); }, Qt::QueuedConnection);
}

void LumoChannelAudio::_activeRecord() {
    if (m_recordWindow)
        m_recordWindow->activateWindow();
}

// The record window stands above where the recording was stopped (or the cursor), its
// left edge 10 pixels left of that point.
void LumoChannelAudio::on_reposSubWindows() {
    if (m_recordWindow) {
        const QPoint at = m_recordPoint.isNull() ? lumo::cursorPosition() : m_recordPoint;
        m_recordWindow->move(at.x() - 10, at.y() - m_recordWindow->height() - 15);
        m_recordWindow->show();
        raiseWithoutActivating(m_recordWindow);
    }
    m_recordPoint = QPoint();
}

void LumoChannelAudio::on_recordRenameMsgBoxClick(ButtonClicked button) {
    if (button != FirstButton)
        return;
    // An empty name would tell the client to rename the recording to nothing.
    if (!m_renameText.isEmpty()) {
        if (comptr<IChannelAudioLogic> audio = logic())
            audio->recordFileName.set(m_renameText.toStdWString());
    }
    m_renameConfirmed = true;
}

void LumoChannelAudio::on_recordRenameMsgBoxDestroyed(QObject*) {
    m_renameText.clear();
    if (m_renameConfirmed) {
        if (m_recordWindow)
            QMetaObject::invokeMethod(m_recordWindow, "updateRecordName", Qt::QueuedConnection);
    } else {
        _activeRecord();
    }
    m_renameConfirmed = false;
}

QString LumoChannelAudio::getRecordAudioSaveDir() {
    const QString fallback =
        lumo::joinPath({lumo::shellFolder(CSIDL_PERSONAL), folderPart(tr("\\My Lumo")),
                        QString::number(getMyImId()), folderPart(tr("\\Channel Record"))});
    return KZSettings(QStringLiteral("misc"))
        .tagValue(QStringLiteral("misc/audio/recordFilePath"), fallback);
}
