// The menu entry that controls how loud one channel member is heard here: a mute button
// and a volume slider. The member is the menu's owner. GUI thread only.
#pragma once

#include <QString>

#include "roomweb/pages/webmenu/webmenuitem.h"

class GexImageWidget;
class GexPushButton;
class LumoVoiceSlider;

namespace MenuForWeb {

class Quarn2WebSpeakerMenuItem : public WebMenuItemWidget {
    Q_OBJECT
public:
    explicit Quarn2WebSpeakerMenuItem(QWidget* parent = nullptr);

    // Reads the member's mute state and volume into the button and the slider.
    bool setItemData(const QString& name, const QString& text, const QString& iconPath,
                     Quarn2WebMenu* subMenu) override;
    int widthHint() const override;
    int heightHint() const override;
    void setItemWidth(int width) override;
    void leave() override {}
    void setChecked(bool) override {}
    void setItemEnabled(bool enabled) override { m_enabled = enabled; }
    void setHovered(bool hovered) override;
    bool isItemEnabled() const override { return m_enabled; }
    bool isChecked() const override { return false; }
    bool isSeparator() const override { return false; }
    void openSubMenu() override {}
    // The same as a click on the mute button.
    void trigger() override;
    Quarn2WebMenu* subMenu() const override { return nullptr; }
    void setOwner(quint64 uid) override { m_ownerUid = uid; }
    QString name() const override { return m_name; }
    QString text() const override { return m_text; }

    static constexpr int kMaxVolume = 200;

public slots:
    void on_buttonMuteSpeaker_clicked();
    void on_speakervalueChange(qreal nVolume);
    void on_timeout();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool _isMuted() const;
    void _showMuted(bool muted);
    uint _readVolume() const;

    quint64 m_ownerUid = 0;
    QString m_name;
    QString m_text;
    bool m_enabled = true;
    bool m_muted = false;
    // A second click within the re-arm time is dropped.
    bool m_armed = true;
    GexPushButton* m_muteButton = nullptr;
    GexImageWidget* m_mutedIcon = nullptr;
    LumoVoiceSlider* m_slider = nullptr;
};

}  // namespace MenuForWeb
