// The inter-window message by which a pop-up tells the main page that it closes:
// {"inner":1,"cmd":"windowClosed"}, written and read with the client's JSON classes.
#pragma once

#include <QString>

namespace lumo {

// The message text; false when the writer cannot make it.
bool makeWindowClosedMessage(QString* text);
// True for a message whose "inner", read as text, is a decimal number other than 0 and
// whose "cmd" is "windowClosed". Any other text, JSON or not, is no such message.
bool isWindowClosedMessage(const QString& message);

}  // namespace lumo
