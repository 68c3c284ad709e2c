/*
 * Bridges the client settings' per-tag change notices to one Qt signal carrying the tag's name.
 * The table below drives registration in the constructor and withdrawal in the destructor with
 * identical tag and slot texts. Each slot passes its own tag back through _notify.
 */
#include "roomweb/pages/lumokzsettings.h"

#include "gexfw/settings.h"
#include "roomweb/core/boundary.h"

namespace {

// Pairs a setting tag with the name of the slot registered for it; both are Latin-1 texts.
struct WatchedTag {
    const char* tag;
    const char* slot;
};

// Registered in this order, withdrawn in the same order.
constexpr WatchedTag kWatchedTags[] = {
    {"config/speak", "onSpeakSettingConfigChanged"},
    {"channel/textchat", "onChannelFontConfigChanged"},
    {"config/commandtalkSpeak", "onCommandSpeakSettingConfigChanged"},
    {"config/sound", "onSoundConfigChanged"},
    {"misc/Channel", "onMiscChannelConfigChanged"},
    {"im/Option", "onIMOptionTagConfigChanged"},
    {"config/hotkey", "onHotkeyConfigChanged"},
    {"misc/IM", "onMiscIMConfigChanged"},
    {"config/basic", "onBaseConfigChanged"},
    {"config/audio", "onAudioConfigChanged"},
    {"config/video", "onVideoConfigChanged"},
    {"config/skin", "onSkinConfigChanged"},
    {"misc/guide", "onMiscGuideConfigChanged"},
};

}  // namespace

LumoKzSettings::LumoKzSettings(QObject* parent) : QObject(parent) {
    // Adding a watched tag needs an entry here, a declared slot of the same name, and that slot's
    // _notify call with the same tag text.
    for (const WatchedTag& watched : kWatchedTags) {
        KZSettings::registerTagChangeNotify(QString::fromLatin1(watched.tag), this,
                                            QString::fromLatin1(watched.slot));
    }
}

LumoKzSettings::~LumoKzSettings() {
    // Uses the same texts as the constructor, so each registration made there is matched here.
    for (const WatchedTag& watched : kWatchedTags) {
        KZSettings::unregisterTagChangeNotify(QString::fromLatin1(watched.tag), this,
                                              QString::fromLatin1(watched.slot));
    }
}

void LumoKzSettings::_notify(const char* tag) {
    // The tag text a slot passes must equal its table entry, or pages hear a name other than the
    // one registered.
    lumo::guarded("LumoKzSettings::_notify",
                  [&] { emit registerSettingTagChanged(QString::fromLatin1(tag)); });
}

void LumoKzSettings::onSpeakSettingConfigChanged() {
    _notify("config/speak");
}
void LumoKzSettings::onChannelFontConfigChanged() {
    _notify("channel/textchat");
}
void LumoKzSettings::onCommandSpeakSettingConfigChanged() {
    _notify("config/commandtalkSpeak");
}
void LumoKzSettings::onSoundConfigChanged() {
    _notify("config/sound");
}
void LumoKzSettings::onMiscChannelConfigChanged() {
    _notify("misc/Channel");
}
void LumoKzSettings::onMiscChannelConfigChangedEx(QString) {}
void LumoKzSettings::onIMOptionTagConfigChanged() {
    _notify("im/Option");
}
void LumoKzSettings::onHotkeyConfigChanged() {
    _notify("config/hotkey");
}
void LumoKzSettings::onMiscIMConfigChanged() {
    _notify("misc/IM");
}
void LumoKzSettings::onBaseConfigChanged() {
    _notify("config/basic");
}
void LumoKzSettings::onAudioConfigChanged() {
    _notify("config/audio");
}
void LumoKzSettings::onVideoConfigChanged() {
    _notify("config/video");
}
void LumoKzSettings::onSkinConfigChanged() {
    _notify("config/skin");
}
void LumoKzSettings::onMiscGuideConfigChanged() {
    _notify("misc/guide");
}
