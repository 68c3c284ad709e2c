// Writers of one setting into a settings bag being filled (from the slot-9 bag of
// "com.lumo.propbagset"). Each takes its own reference on the bag and drops it on
// return; a null bag is skipped.
#pragma once

#include <QString>
#include <cstdint>

#include "client/propbag.h"

void writeSettingBool(comptr<IPropBagWriter> bag, const wchar_t* key, bool value);
void writeSettingUInt(comptr<IPropBagWriter> bag, const wchar_t* key, uint32_t value);
void writeSettingText(comptr<IPropBagWriter> bag, const wchar_t* key, const QString& value);
