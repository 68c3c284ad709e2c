// Which button of a framework message box was clicked, counted from the first (the
// confirming one).
#pragma once

#include <QMetaType>

enum ButtonClicked { FirstButton = 0, SecondButton = 1, ThirdButton = 2 };
Q_DECLARE_METATYPE(ButtonClicked)
