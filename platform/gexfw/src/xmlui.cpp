/*
 * Builds a widget tree from an XML file. readFile first parses the whole file into Node values, so
 * no widget exists until parsing succeeds. build then walks that tree: it creates each widget
 * through GexWidgetFactory's registry, applies the attributes, and places each child in the
 * parent's box layout or anchor widget. The registry maps a class name to a stack of creators, and
 * the newest creator is the one used. Any failure makes createFromFile return nullptr, and every
 * widget built so far is deleted with the top one.
 */
#include "gexfw/xmlui.h"

#include <QBoxLayout>
#include <QFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "gexfw/framewindow.h"
#include "gexfw/testing.h"
#include "gexfw/voiceslider.h"
#include "gexfw/widgets.h"

namespace {

using Creator = GexWidgetFactory::Creator;

// Generic creator for the built-in classes; the new widget gets `parent` as its Qt parent.
template <typename T>
QWidget* makeWidget(QWidget* parent) {
    return new T(parent);
}

// Class name to its creators, oldest first; the framework's own classes are known from
// the start.
std::map<QString, std::vector<Creator>>& registry() {
    // A function-local static is built on first use, so a registerClass call made during other
    // static initialisation still finds these entries. std::map keeps the names sorted, which is
    // the order registeredWidgetClasses reports.
    static std::map<QString, std::vector<Creator>> classes{
        {QStringLiteral("GexWidget"), {&makeWidget<GexWidget>}},
        {QStringLiteral("GexImageWidget"), {&makeWidget<GexImageWidget>}},
        {QStringLiteral("GexLabelWidget"), {&makeWidget<GexLabelWidget>}},
        {QStringLiteral("GexPushButton"), {&makeWidget<GexPushButton>}},
        {QStringLiteral("GexSeparateLine"), {&makeWidget<GexSeparateLine>}},
        {QStringLiteral("GexAnchorWidget"), {&makeWidget<GexAnchorWidget>}},
        {QStringLiteral("GexFrameWindow"), {&makeWidget<GexFrameWindow>}},
        {QStringLiteral("LumoVoiceSlider"), {&makeWidget<LumoVoiceSlider>}},
    };
    return classes;
}

struct Node {
    QString name;
    // A vector keeps document order and any duplicate keys; build applies attributes in this
    // order.
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<Node> children;

    // Returns the first match, or a null QString when the key is absent; callers treat an empty
    // value as absent.
    QString attribute(const char* key) const {
        for (const auto& a : attributes) {
            if (a.first == QLatin1String(key))
                return a.second;
        }
        return QString();
    }
};

// Reads the element the reader stands on, with everything inside it.
bool readElement(QXmlStreamReader& reader, Node& node) {
    node.name = reader.name().toString();
    for (const QXmlStreamAttribute& a : reader.attributes())
        node.attributes.emplace_back(a.name().toString(), a.value().toString());
    // Skips text and comments, and returns false at this element's end tag or on a parse error.
    // Each recursive call consumes its child's end tag, so the loop moves on to the next sibling.
    while (reader.readNextStartElement()) {
        Node child;
        if (!readElement(reader, child))
            return false;
        node.children.push_back(std::move(child));
    }
    // A malformed document also ends the loop, so the error flag is what tells it apart from a
    // normal end tag.
    return !reader.hasError();
}

bool readFile(const QString& path, Node& root) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    // The outer element must be named xmlui.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("xmlui"))
        return false;
    Node xmlui;
    // Exactly one element inside xmlui becomes the root; zero or two children make the file fail.
    if (!readElement(reader, xmlui) || xmlui.children.size() != 1)
        return false;
    root = std::move(xmlui.children.front());
    return true;
}

// "a,b,c,..." as exactly `count` integers.
bool numbers(const QString& text, int count, int* out) {
    // split keeps empty parts, so "1,,2" fails on the empty middle part. Spaces around numbers are
    // allowed: "4, 0 ,4,0" with count 4 gives {4,0,4,0}. On failure, `out` may already be partly
    // written.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        out[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

bool color(const QString& text, QColor& out) {
    int rgb[3];
    if (!numbers(text, 3, rgb))
        return false;
    // "255,128,0" becomes that RGB colour; a component outside 0–255 leaves the colour invalid,
    // and the function returns false.
    out = QColor(rgb[0], rgb[1], rgb[2]);
    return out.isValid();
}

// Null when the widget has no layout or a layout that is not a box; the margins, spacing and
// spacer attributes then fail.
QBoxLayout* boxOf(QWidget* widget) {
    return qobject_cast<QBoxLayout*>(widget->layout());
}

void makeBox(QWidget* widget, const QString& kind) {
    // An existing layout is kept. For <HBox layout="VBox">, build has already made a left-to-right
    // box from the element name, so the attribute changes nothing.
    if (widget->layout())
        return;
    // Any kind other than "HBox" gives top-to-bottom. The widget owns the box through the parent
    // argument.
    auto* box = new QBoxLayout(
        kind == QLatin1String("HBox") ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, widget);
    // Margins and spacing start at zero, so only attributes add space.
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
}

// Returns false for a malformed value or for an attribute that does not suit the widget's type.
// "anchor" is skipped here because buildChild reads it. Any other key becomes a Qt property
// holding the string, and that branch never fails.
bool applyAttribute(QWidget* widget, const QString& key, const QString& value) {
    int n[4];
    QColor c;
    if (key == QLatin1String("objectName")) {
        widget->setObjectName(value);
    } else if (key == QLatin1String("layout")) {
        if (value != QLatin1String("VBox") && value != QLatin1String("HBox"))
            return false;
        makeBox(widget, value);
    } else if (key == QLatin1String("margins")) {
        // Left, top, right, bottom, as "0,4,0,4". The box must already exist, which build ensures
        // by applying "layout" first.
        if (!boxOf(widget) || !numbers(value, 4, n))
            return false;
        boxOf(widget)->setContentsMargins(n[0], n[1], n[2], n[3]);
    } else if (key == QLatin1String("spacing")) {
        if (!boxOf(widget) || !numbers(value, 1, n))
            return false;
        boxOf(widget)->setSpacing(n[0]);
    } else if (key == QLatin1String("fixSize")) {
        if (!numbers(value, 2, n))
            return false;
        widget->setFixedSize(n[0], n[1]);
    } else if (key == QLatin1String("fixWidth")) {
        if (!numbers(value, 1, n))
            return false;
        widget->setFixedWidth(n[0]);
    } else if (key == QLatin1String("fixHeight")) {
        if (!numbers(value, 1, n))
            return false;
        widget->setFixedHeight(n[0]);
    } else if (key == QLatin1String("background")) {
        // qobject_cast accepts GexWidget and its subclasses; any other widget fails.
        auto* box = qobject_cast<GexWidget*>(widget);
        if (!box || !color(value, c))
            return false;
        box->setBackgroundColor(c);
    } else if (key == QLatin1String("textColor")) {
        auto* label = qobject_cast<GexLabelWidget*>(widget);
        if (!label || !color(value, c))
            return false;
        label->setTextColor(c);
    } else if (key == QLatin1String("icon")) {
        auto* button = qobject_cast<GexPushButton*>(widget);
        if (!button)
            return false;
        button->setIconPath(value);
    } else if (key != QLatin1String("anchor")) {
        widget->setProperty(key.toLatin1().constData(), value);
    }
    return true;
}

// Declared ahead because build and buildChild call each other.
QWidget* build(const Node& node, QWidget* parent);

// A GexSpacerItem element becomes a spacer in the parent's box, not a widget, and fails without a
// box. fixSize wins; otherwise fixWidth is used with height 0, so fixWidth="12" gives a 12 x 0
// spacer.
bool buildChild(const Node& child, QWidget* widget) {
    QBoxLayout* box = boxOf(widget);
    if (child.name == QLatin1String("GexSpacerItem")) {
        int n[2] = {0, 0};
        if (!box || !(numbers(child.attribute("fixSize"), 2, n) ||
                      numbers(child.attribute("fixWidth"), 1, n)))
            return false;
        box->addSpacerItem(new GexSpacerItem(n[0], n[1]));
        return true;
    }
    // The child is created with this widget as its Qt parent before it is placed.
    QWidget* made = build(child, widget);
    if (!made)
        return false;
    const QString anchor = child.attribute("anchor");
    // Inside an anchor widget, a child with an anchor attribute is placed by setAnchor, and that
    // result decides success.
    if (auto* anchors = qobject_cast<GexAnchorWidget*>(widget); anchors && !anchor.isEmpty())
        return anchors->setAnchor(made, anchor);
    // Without a box, the child stays a plain child widget with no layout.
    if (box)
        box->addWidget(made);
    return true;
}

QWidget* build(const Node& node, QWidget* parent) {
    // These two names always make a plain GexWidget with a box, so a class registered as VBox or
    // HBox is never used here.
    const bool plainBox = node.name == QLatin1String("VBox") || node.name == QLatin1String("HBox");
    // Made with its parent, so that a child is no window of its own; deleted again, and
    // taken out of the parent with it, when anything below fails.
    std::unique_ptr<QWidget> widget(plainBox ? new GexWidget(parent)
                                             : GexWidgetFactory::create(node.name, parent));
    // An unregistered class name fails the whole build.
    if (!widget)
        return nullptr;
    if (plainBox)
        makeBox(widget.get(), node.name);
    // The box first: margins and spacing belong to it.
    const QString layout = node.attribute("layout");
    // The layout goes first so that margins and spacing find the box.
    if (!layout.isEmpty() && !applyAttribute(widget.get(), QStringLiteral("layout"), layout))
        return nullptr;
    for (const auto& a : node.attributes) {
        if (a.first != QLatin1String("layout") && !applyAttribute(widget.get(), a.first, a.second))
            return nullptr;
    }
    for (const Node& child : node.children) {
        if (!buildChild(child, widget.get()))
            return nullptr;
    }
    // From here the Qt parent owns the widget, or the caller does when `parent` is null.
    return widget.release();
}

}  // namespace

// Null creators are ignored. The same creator can be pushed twice, and each push needs its own
// unregister.
void GexWidgetFactory::registerClass(const QString& className, Creator creator) {
    if (creator)
        registry()[className].push_back(creator);
}

// Removes only the newest matching entry; unknown names and unknown creators are ignored. Removing
// a name's last creator, built-in or not, removes the name, so create returns nullptr for it.
void GexWidgetFactory::unregisterClass(const QString& className, Creator creator) {
    auto it = registry().find(className);
    if (it == registry().end())
        return;
    std::vector<Creator>& creators = it->second;
    // Walks backwards, stepping before each use, so that erase gets a valid forward iterator; the
    // loop breaks at once because the iterator is invalid after erase.
    for (auto c = creators.end(); c != creators.begin();) {
        --c;
        if (*c == creator) {
            creators.erase(c);
            break;
        }
    }
    if (creators.empty())
        registry().erase(it);
}

QWidget* GexWidgetFactory::create(const QString& className, QWidget* parent) {
    auto it = registry().find(className);
    // A name with an empty creator list counts as unknown.
    if (it == registry().end() || it->second.empty())
        return nullptr;
    // The newest creator wins, so a registration shadows an older one until it is unregistered.
    return it->second.back()(parent);
}

// On failure, no widget is left attached to `parent`.
QWidget* GexXmlUI::createFromFile(const QString& path, QWidget* parent) {
    Node root;
    if (!readFile(path, root))
        return nullptr;
    return build(root, parent);
}

namespace gexfw::testing {

// Names come in the registry's sorted key order.
QStringList registeredWidgetClasses() {
    QStringList names;
    for (const auto& entry : registry())
        names << entry.first;
    return names;
}

}  // namespace gexfw::testing
