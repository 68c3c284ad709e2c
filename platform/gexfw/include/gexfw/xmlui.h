// Widgets made from layout files, and the factory that makes widgets by class name.
//
// A layout file holds one element <xmlui> around the element of the widget to make. Each
// element names a class of the factory (or VBox, HBox, GexSpacerItem) and sets, through
// its attributes: objectName; layout "VBox" or "HBox" (a box without margins or spacing
// for the element's children); margins "l,t,r,b"; spacing; fixSize "w,h", fixWidth,
// fixHeight; background and textColor "r,g,b"; icon (a button's icon path); anchor (the
// place in a GexAnchorWidget parent); any other attribute sets the property of that name.
// A VBox or HBox element is a plain box widget holding its children; a GexSpacerItem takes
// fixSize, or fixWidth alone. GUI thread only.
#pragma once

#include <QString>

class QWidget;

class GexWidgetFactory {
public:
    using Creator = QWidget* (*)(QWidget* parent);

    // A class may be registered by several callers; it stays known until each of them
    // has unregistered its creator. The newest creator makes the widgets.
    static void registerClass(const QString& className, Creator creator);
    static void unregisterClass(const QString& className, Creator creator);
    // Null for a class nobody registered.
    static QWidget* create(const QString& className, QWidget* parent = nullptr);
};

class GexXmlUI {
public:
    // The widget of the layout file at `path` (a resource or file path) with `parent`,
    // or null when the file cannot be read, is not well formed or names an unknown
    // class; nothing is left behind then.
    static QWidget* createFromFile(const QString& path, QWidget* parent = nullptr);
};
