// Colours and resource paths of the web pop-up menu.
#pragma once

#include <QColor>

namespace MenuForWeb {

// Made when the library loads (with the widget classes, webmenuregistration.cpp).
extern const QColor kItemTextDisabledColor;
extern const QColor kItemTextEnabledColor;
extern const QColor kItemHoveredColor;
extern const QColor kItemNormalColor;

inline constexpr int kSeparatorLineColor[3] = {215, 215, 215};

inline constexpr char kMenuLayout[] = ":/theme/quarn2/layout/webmenu.xml";
inline constexpr char kMenuItemLayout[] = ":/theme/quarn2/layout/webmenuitem.xml";
inline constexpr char kSpeakerItemLayout[] = ":/theme/quarn2/layout/webspeakermenuitem.xml";
inline constexpr char kArrowNormalImage[] = ":/theme/quarn2/img/secondMenu_arrow_normal.png";
inline constexpr char kArrowHoveredImage[] = ":/theme/quarn2/img/secondMenu_arrow_hovered.png";
inline constexpr char kAddPropsImage[] = ":/theme/quarn2/img/add_props.png";
inline constexpr char kCheckedImage[] = ":theme/quarn2/img/menu_checked.png";

}  // namespace MenuForWeb
