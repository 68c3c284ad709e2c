/*
 * Each writer turns its value into text before storing it under the key: booleans as "true" or
 * "false", numbers in decimal, so 42 becomes "42".
 */
#include "roomweb/host/settingwriters.h"

#include <string>

void writeSettingBool(comptr<IPropBagWriter> bag, const wchar_t* key, bool value) {
    if (bag && key)
        bag->setText(key, value ? L"true" : L"false");
}

void writeSettingUInt(comptr<IPropBagWriter> bag, const wchar_t* key, uint32_t value) {
    if (bag && key)
        bag->setText(key, std::to_wstring(value).c_str());
}

void writeSettingText(comptr<IPropBagWriter> bag, const wchar_t* key, const QString& value) {
    if (bag && key)
        bag->setText(key, value.toStdWString().c_str());
}
