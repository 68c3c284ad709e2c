// Text in the client's narrow code page (GBK). Every narrow text that comes from or
// goes to the client, other than UTF-8 JSON and network data, passes through these.
#pragma once

#include <QString>
#include <string>

namespace lumo {

QString fromClientText(const char* text, int size = -1);
QString fromClientText(const std::string& text);
std::string toClientText(const QString& text);

}  // namespace lumo
