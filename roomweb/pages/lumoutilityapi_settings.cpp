// The Utility object's side of the client's setting tags: single values read and written
// as pages ask, and notices forwarded. The watched set of tags is fixed (LumoKzSettings).
#include "gexfw/settings.h"
#include "roomweb/pages/lumoutilityapi.h"

void LumoUtilityApi::onSettingConfigChanged() {}

// For a client that names the tag itself.
void LumoUtilityApi::onSettingConfigChangedEx(QString tagName) {
    emit registerSettingTagChanged(tagName);
}

void LumoUtilityApi::registerTagChangeNotify(QString) {}

QString LumoUtilityApi::kzSettingTagValue(QString settingTag, QString tag, QString defaultValue) {
    return KZSettings(settingTag).tagValue(tag, defaultValue);
}

void LumoUtilityApi::kzSettingSetTagValue(QString settingTag, QString tag, QString value) {
    KZSettings(settingTag).setTagValue(tag, value, true);
}
