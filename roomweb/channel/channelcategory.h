// The names of channel categories as pages and reports know them.
#pragma once

#include <QString>

// "game", "fun", "education", "financial", "interactions" or "yuezhan" for the
// categories 0, 1, 3, 4, 5 and 6; "other" for any other.
QString channelCategoryText(int category);
