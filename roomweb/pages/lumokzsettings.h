// The receiver of the client's setting-tag notices: it watches a fixed set of 13 tags
// and turns each notice into registerSettingTagChanged(tag), which the Utility object
// forwards to pages. Registered with the client from construction to destruction. GUI
// thread only.
#pragma once

#include <QObject>
#include <QString>

#include "kzbase/sigslot.h"

class LumoKzSettings : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    explicit LumoKzSettings(QObject* parent);
    ~LumoKzSettings() override;

signals:
    void registerSettingTagChanged(const QString& tagName);

protected slots:
    void onSpeakSettingConfigChanged();
    void onChannelFontConfigChanged();
    void onCommandSpeakSettingConfigChanged();
    void onSoundConfigChanged();
    void onMiscChannelConfigChanged();
    // Not registered: it does nothing.
    void onMiscChannelConfigChangedEx(QString tagName);
    void onIMOptionTagConfigChanged();
    void onHotkeyConfigChanged();
    void onMiscIMConfigChanged();
    void onBaseConfigChanged();
    void onAudioConfigChanged();
    void onVideoConfigChanged();
    void onSkinConfigChanged();
    void onMiscGuideConfigChanged();

private:
    void _notify(const char* tag);
};
