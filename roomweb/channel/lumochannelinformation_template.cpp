// "ChannelInformation": the template's load progress, the template button, and the
// client windows it opens at a place.
#include <QWidget>
#include <algorithm>
#include <climits>
#include <set>

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "gexfw/framewindow.h"
#include "roomweb/channel/lumochannelinformation.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/screenareas.h"
#include "roomweb/host/comservice.h"

namespace {

// The log tag for every record in this file.
const char* const kTag = "ChannelInformation";

// Install codes from this one on are failures.
constexpr int kFirstFailureCode = 2001;
// The permission kind that allows changing the template.
constexpr uint32_t kChangeTemplateKind = 16;

// The channel window's sub-windows.
constexpr int kTemplateChooserWindow = 5;
// Sub-window numbers passed to createSubWindow for the template chooser and the video window.
constexpr int kVideoWindow = 6;

}  // namespace

// ---- Load progress ----

void LumoChannelInformation::on_channel_templateChanged(quint32 uChannelId, quint32 uSubChannelId,
                                                        quint32, quint32 uNewTemplateId) {
    // Notices for other channels or sub-channels are ignored; for the current one the load bits
    // start again from 0 for the new template id.
    if (uChannelId != _currentSid() || uSubChannelId != _currentSubSid())
        return;
    m_loadStateBits = 0;
    m_templateId = uNewTemplateId;
}

void LumoChannelInformation::on_component_loading(QString name, quint32 id,
                                                  ILumoTemplateSupport::Stage,
                                                  ILumoComStoreTaskPtr task) {
    // Only the component of the current template id is followed; its name is then used to match
    // install notices.
    if (id != m_templateId)
        return;
    m_templateName = name;
    m_installTask = task;
    // A null task means there is nothing to install, so the template counts as installed at once
    // (bit 1).
    if (!task) {
        _updateTemplateLoadState(2);
        return;
    }
    // Qt::UniqueConnection keeps a task announced again from reporting each step twice.
    connect(task.get(), SIGNAL(install_status(const QString&, int, int, int)), this,
            SLOT(on_component_install_state(QString, int, int, int)), Qt::UniqueConnection);
    connect(task.get(), SIGNAL(install_complete(const QString&, int, const QString&)), this,
            SLOT(on_component_install_completed(QString, int, QString)), Qt::UniqueConnection);
    emit changeTemplateProgress(0);
}

// In 64 bits and kept within 0 to 100: the client's steps and counts are its own.
void LumoChannelInformation::on_component_install_state(QString name, int step, int total,
                                                        int current) {
    if (name != m_templateName)
        return;
    // A total of 0 is treated as 1 so the division never fails. Example: step 3, current 2, total
    // 2 gives 100·3·2/8 = 75; values past 100 or below 0 are clamped.
    const qint64 whole = 4 * qint64(total == 0 ? 1 : total);
    const qint64 progress = 100 * qint64(step) * qint64(current) / whole;
    emit changeTemplateProgress(quint32(std::clamp<qint64>(progress, 0, 100)));
}

void LumoChannelInformation::on_component_install_completed(QString name, int code,
                                                            QString instPath) {
    if (name != m_templateName) {
        LUMO_LOG(kTag, 1) << "m_channelTemplateName != name " << m_templateName << " " << name;
        return;
    }
    // Codes below kFirstFailureCode count as success and set the installed bit; failures are only
    // logged and the progress stays where it was.
    if (code < kFirstFailureCode) {
        LUMO_LOG(kTag, 1) << "template installed, name:" << name << " code:" << code
                          << " path:" << instPath;
        _updateTemplateLoadState(2);
        return;
    }
    LUMO_LOG(kTag, 1) << QString::fromUtf8("模板下载失败。name:") << name
                      << QString::fromUtf8(", 错误码：") << code;
}

void LumoChannelInformation::on_getTemplateDependsLoadSignal(QString, quint32 id, int curr,
                                                             int total,
                                                             ILumoTemplateSupport::Stage) {
    if (id != m_templateId) {
        LUMO_LOG(kTag, 1) << "on_getTemplateDependsLoadSignal: m_uChannelTemplateId != id";
        return;
    }
    // Only a finished dependency load (curr equal to total) sets bit 0; an unfinished one ORs in
    // nothing but still sends the current progress.
    _updateTemplateLoadState(curr == total ? 1 : 0);
}

void LumoChannelInformation::_updateTemplateLoadState(qint8 state) {
    // Bits only accumulate until the template changes. Dependencies only give 1, installed only
    // gives 99, both give 100: state 1 then 2 sends 1, then 100.
    m_loadStateBits |= quint8(state);
    quint32 progress = 1;
    if ((m_loadStateBits & 3) == 3)
        progress = 100;
    else if (m_loadStateBits & 2)
        progress = 99;
    emit changeTemplateProgress(progress);
}

// Sent on every download that was not forced; the code and type are always 0.
void LumoChannelInformation::on_template_download_completed_not_force() {
    emit templateMessageTip({
        {QStringLiteral("code"), 0},
        {QStringLiteral("type"), 0},
        {QStringLiteral("message"), QString::fromUtf8("模板已升级，请重新进入频道体验最新功能。")},
    });
}

void LumoChannelInformation::onChannelTemplateChanged(quint32 sid, quint32 subsid, quint32 oldid,
                                                      quint32 newid) {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    // The client is told to change the template only for the current channel and sub-channel, and
    // only when the id really differs.
    if (!info || sid != info->getSid() || subsid != info->getSubSid() || oldid == newid)
        return;
    info->changeTemplate();
}

void LumoChannelInformation::onCurrentSubChannelChanged(uint32_t newSid) {
    lumo::guarded("LumoChannelInformation::onCurrentSubChannelChanged", [&] {
        // The button is checked again for the new sub-channel, and the template changed only when
        // the notice names the sub-channel now current.
        _checkTemplateButton();
        comptr<ILumoChannelInfomation> info = _channelInfo();
        if (info && newSid == info->getSubSid())
            info->changeTemplate();
    });
}

// ---- The template button ----

void LumoChannelInformation::triggerTemplateComponentsVisible() {
    _checkTemplateButton();
}

void LumoChannelInformation::onSelfInfoLoaded() {
    lumo::guarded("LumoChannelInformation::onSelfInfoLoaded", [&] { _checkTemplateButton(); });
}

void LumoChannelInformation::onMyUinfoChanged(IPropBagList*) {
    lumo::guarded("LumoChannelInformation::onMyUinfoChanged", [&] { _checkTemplateButton(); });
}

void LumoChannelInformation::_checkTemplateButton() {
    comptr<ILumoChannelRulerChecker> checker = _checker();
    // With the checker's result signal the permission is asked for asynchronously under m_cookie,
    // and the answer arrives in on_sigRulerCheckerArrived; otherwise the button is decided at
    // once.
    if (checker && checker->checkResult()) {
        const std::string request = checker->prepareCheck({kChangeTemplateKind});
        checker->asyncCheck(_currentSubSid(), 0, m_cookie, request);
        return;
    }
    _handleTemplateButtonVisible();
}

void LumoChannelInformation::on_sigRulerCheckerArrived(uintptr_t hostId) {
    // Answers carrying another object's number are dropped.
    if (hostId != m_cookie)
        return;
    lumo::guarded("LumoChannelInformation::on_sigRulerCheckerArrived",
                  [&] { _handleTemplateButtonVisible(); });
}

void LumoChannelInformation::_handleTemplateButtonVisible() {
    comptr<ILumoChannelInfomation> info = _channelInfo();
    if (!info) {
        LUMO_LOG(kTag, 1) << "_handleTemplateButtonVisible channelInfo == nullptr";
        return;
    }
    comptr<ILumoChannelRulerChecker> checker = _checker();
    if (!checker)
        return;
    // The checker is pointed at the current sub-channel before it is asked, so the answer is for
    // that sub-channel.
    checker->setCurrentChannel(info->getSubSid());
    const bool cando = checker->mayChangeTemplate();
    LUMO_LOG(kTag, 1) << "_handleTemplateButtonVisible cando = " << cando;
    emit templateComponentsVisible(cando);
}

// ---- Windows at a place ----

namespace {

// Coordinates from pages are unsigned; the sums and differences below are signed.
int signedOf(quint32 value) {
    // Values above INT32_MAX are capped so the sums below cannot turn negative: 3000000000 gives
    // 2147483647.
    return int(std::min<quint32>(value, INT32_MAX));
}

// The frame's rectangle, from the channel window.
QRect channelFrame(ILumoChannelWindow* window) {
    // Without a window or frame the rectangle is empty, so its left and top are 0 and page
    // coordinates are used as they stand.
    GexFrameWindow* frame = window ? window->getChannelFrameWindow() : nullptr;
    return frame ? frame->realFrameGeometry() : QRect();
}

// Where a window goes that was asked for without a place: above the cursor.
QPoint aboveCursor(const QWidget* window) {
    const QPoint cursor = lumo::cursorPosition();
    // The window's bottom edge lands 20 pixels above the cursor, its left edge at the cursor's x.
    return {cursor.x(), cursor.y() - window->height() - 20};
}

}  // namespace

void LumoChannelInformation::changeTemplate(quint32 left, quint32 top, quint32 right,
                                            quint32 bottom) {
    comptr<ILumoChannelWindow> window =
        getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
    if (!window) {
        LUMO_LOG(kTag, 1) << "channelWindowPtr == NULL";
        return;
    }
    GexFrameWindow* chooser = window->createSubWindow(kTemplateChooserWindow, QVariantMap());
    if (!chooser) {
        LUMO_LOG(kTag, 1) << "subWin::ChangeTemplate == NULL";
        return;
    }
    // A place is used only when all four edges are non-zero; any zero puts the chooser above the
    // cursor.
    if (left && top && right && bottom) {
        const QRect frame = channelFrame(window.get());
        // The chooser's bottom edge meets the page's top coordinate. Example: frame at (100, 50),
        // left 30, top 200, chooser 120 high gives (130, 130).
        chooser->move(frame.left() + signedOf(left),
                      frame.top() + signedOf(top) - chooser->height());
    } else {
        chooser->move(aboveCursor(chooser));
    }
    chooser->show();
}

void LumoChannelInformation::popAppCenter(quint32 left, quint32 top, quint32 right,
                                          quint32 bottom) {
    comptr<ILumoAddonBox> box =
        getServiceInterface<ILumoAddonBox>(comRoot(), lumo::service::kChannelService);
    GexFrameWindow* appCenter = box ? box->appCenterWindow() : nullptr;
    if (!appCenter) {
        LUMO_LOG(kTag, 1) << "subWin::popAppCenter == NULL";
        return;
    }
    if (left && top && right && bottom) {
        comptr<ILumoChannelWindow> window =
            getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
        const QRect frame = channelFrame(window.get());
        // The app centre is right-aligned to the page's right coordinate and sits on top of its
        // top coordinate.
        appCenter->move(frame.left() + signedOf(right) - appCenter->width(),
                        frame.top() + signedOf(top) - appCenter->height());
    } else {
        appCenter->move(aboveCursor(appCenter));
    }
    appCenter->show();
    // The app centre hides when it loses activation; Qt::UniqueConnection keeps repeated pops from
    // adding more connections.
    connect(appCenter, SIGNAL(deactivated()), appCenter, SLOT(hide()), Qt::UniqueConnection);
}

void LumoChannelInformation::onOpenVideo(quint32 x, quint32 y) {
    comptr<ILumoChannelWindow> window =
        getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
    if (!window)
        return;
    GexFrameWindow* video = window->createSubWindow(kVideoWindow, QVariantMap());
    if (!video)
        return;
    const QRect frame = channelFrame(window.get());
    // The video window is centred on x and its top sits 10 pixels above y; the point is used even
    // when it is 0.
    video->move(frame.left() + signedOf(x) - video->width() / 2, frame.top() + signedOf(y) - 10);
    video->show();
}
