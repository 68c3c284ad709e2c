/*
 * Implements the speaker row of a menu: a mute button, a muted icon and a volume slider for one
 * member, keyed by m_ownerUid. setItemData reads the member's mute flag from the channel user list
 * and the volume from the client, then wires the button and slider; the owner uid has to be in
 * place before that call. A mute toggle is written both to the user list and to the channel voice
 * service, and slider moves go to setUserSpeakerVolume. trigger() and the button share one toggle
 * path, guarded by a short re-arm timer.
 */
#include "roomweb/pages/webmenu/webspeakermenuitem.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVariant>

#include "client/channelservice.h"
#include "gexfw/voiceslider.h"
#include "gexfw/widgets.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/pages/webmenu/webmenustyle.h"

namespace MenuForWeb {

namespace {

// widthHint is fixed, so a menu holding this row is at least 135 px wide.
constexpr int kSpeakerItemWidth = 135;
constexpr int kSpeakerItemHeight = 30;
// The mute button takes clicks again after this time.
constexpr int kRearmMilliseconds = 10;
constexpr qreal kKeyStep = 0.1;
// The client's answer when it keeps no volume of its own for the member.
constexpr int kNoClientVolume = -1;

}  // namespace

Quarn2WebSpeakerMenuItem::Quarn2WebSpeakerMenuItem(QWidget* parent) : WebMenuItemWidget(parent) {
    if (QWidget* content = loadLayout(kSpeakerItemLayout, Qt::AlignLeft)) {
        m_muteButton = content->findChild<GexPushButton*>(QStringLiteral("buttonMuteSpeaker"));
        m_mutedIcon = content->findChild<GexImageWidget*>(QStringLiteral("iconSpeakerStatus"));
        m_slider = content->findChild<LumoVoiceSlider*>(QStringLiteral("speakerVolumeSlider"));
    }
}

// The icon path and sub-menu are ignored; this row never cascades.
bool Quarn2WebSpeakerMenuItem::setItemData(const QString& name, const QString& text, const QString&,
                                           Quarn2WebMenu*) {
    m_name = name;
    m_text = text;
    // Without a user list or an info bag for the member, the row shows as unmuted.
    _showMuted(_isMuted());
    const uint volume = _readVolume();
    if (m_slider) {
        m_slider->setWindowTitle(QStringLiteral("LumoCefSpeakerVolume"));
        m_slider->resize(100, 20);
        // The slider works in 0 to 1, so the volume is divided by kMaxVolume; if kMaxVolume were
        // 100, a volume of 50 would set 0.5.
        m_slider->setProperty("value", static_cast<qreal>(volume) / kMaxVolume);
        m_slider->setProperty("maxValue", kMaxVolume);
        // UniqueConnection keeps a repeated setItemData from connecting twice, which would apply
        // each change twice.
        connect(m_slider, SIGNAL(valueChanged(qreal)), this, SLOT(on_speakervalueChange(qreal)),
                Qt::UniqueConnection);
    }
    if (m_muteButton) {
        m_muteButton->setAccessibleName(QStringLiteral("LumoCefMuteSpeaker"));
        connect(m_muteButton, SIGNAL(clicked()), this, SLOT(on_buttonMuteSpeaker_clicked()),
                Qt::UniqueConnection);
    }
    return true;
}

int Quarn2WebSpeakerMenuItem::widthHint() const {
    return kSpeakerItemWidth;
}

int Quarn2WebSpeakerMenuItem::heightHint() const {
    return kSpeakerItemHeight;
}

void Quarn2WebSpeakerMenuItem::setItemWidth(int width) {
    setFixedWidth(width);
}

void Quarn2WebSpeakerMenuItem::setHovered(bool hovered) {
    // Only focus, and no hover colour: focus lets the arrow keys reach keyPressEvent.
    if (hovered)
        setFocus();
}

void Quarn2WebSpeakerMenuItem::trigger() {
    // Picking this row toggles mute instead of emitting menuItemTriggered.
    on_buttonMuteSpeaker_clicked();
}

void Quarn2WebSpeakerMenuItem::on_buttonMuteSpeaker_clicked() {
    // A second toggle arriving before the timer re-arms is dropped, so two toggles within
    // kRearmMilliseconds count once instead of cancelling out.
    if (!m_armed)
        return;
    m_armed = false;
    QTimer::singleShot(kRearmMilliseconds, this, &Quarn2WebSpeakerMenuItem::on_timeout);
    // The new state is the opposite of what the user list reports now, not of m_muted. Each
    // service is written only if present, and the row is updated regardless.
    const bool muted = !_isMuted();
    if (comptr<ILumoChannelUserList> list = rulerUserList())
        list->setIgnoreVoice(m_ownerUid, muted);
    if (comptr<ILumoChannelVoiceInfo> voice =
            getComService<ILumoChannelVoiceInfo>(lumo::service::kChannelService))
        voice->setUserVoiceIgnored(m_ownerUid, muted);
    _showMuted(muted);
}

void Quarn2WebSpeakerMenuItem::on_speakervalueChange(qreal nVolume) {
    // Scales the slider's 0 to 1 back to 0 to kMaxVolume; the cast below drops any fraction.
    const qreal volume = nVolume * kMaxVolume;
    // The slider keeps its value within 0 to 1; anything else sets no volume.
    if (!(volume >= 0 && volume <= kMaxVolume))
        return;
    setUserSpeakerVolume(m_ownerUid, static_cast<uint>(volume));
}

void Quarn2WebSpeakerMenuItem::on_timeout() {
    m_armed = true;
}

void Quarn2WebSpeakerMenuItem::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        // Other keys take the base class's handling.
        WebMenuItemWidget::keyPressEvent(event);
        return;
    }
    // Left and right move the slider by a tenth of its range, clamped to 0..1. While muted,
    // nothing moves, but the event is still accepted, so it does not propagate to the parent.
    if (!m_muted && m_slider) {
        const qreal step = key == Qt::Key_Left ? -kKeyStep : kKeyStep;
        m_slider->setProperty("value", qBound<qreal>(0, m_slider->value() + step, 1));
    }
    event->accept();
}

bool Quarn2WebSpeakerMenuItem::_isMuted() const {
    comptr<ILumoChannelUserList> list = rulerUserList();
    if (!list)
        return false;
    comptr<IPropBagWrapper> bag = list->getUserInfo(m_ownerUid);
    // getBool gives a number; any non-zero value counts as muted.
    return bag && bag->getBool(nameid::bIsIgnoreVoice) != 0;
}

void Quarn2WebSpeakerMenuItem::_showMuted(bool muted) {
    // keyPressEvent reads m_muted to decide whether the arrow keys may move the slider.
    m_muted = muted;
    if (m_mutedIcon)
        m_mutedIcon->setVisible(muted);
    if (m_slider)
        QMetaObject::invokeMethod(m_slider, "setEnabled", Q_ARG(bool, !muted));
}

uint Quarn2WebSpeakerMenuItem::_readVolume() const {
    comptr<ILumoDebusHelper> helper =
        getComService<ILumoDebusHelper>(lumo::service::kCommonService);
    // A zero or non-numeric version answer skips the client and uses the stored volume from
    // userSpeakerVolumeByUid.
    const QVariant version = debusHelperInvoke(helper.get(), "ChannelService", "IChannel",
                                               "debusVervion", QVariantList());
    if (version.toLongLong() != 0) {
        const int volume =
            debusHelperInvoke(helper.get(), "ChannelService", "IChannel", "getSpeakerVolumn",
                              QVariantList{QVariant::fromValue<quint64>(m_ownerUid)})
                .toInt();
        // kNoClientVolume falls back to the stored volume as well; any other answer is used
        // directly.
        if (volume != kNoClientVolume)
            return static_cast<uint>(volume);
    }
    return userSpeakerVolumeByUid(m_ownerUid);
}

}  // namespace MenuForWeb
