// The web pop-up menu over any item list a page gives: the item filter and
// MenuForWeb::Quarn2WebMenuBuilder::createMenu, then the menu shown at the pointer near
// the screen's right edge and driven with the keys a user presses.
// Input: the item list as JSON (an array of item maps, or one map), as the page's
// JavaScript values arrive: texts, numbers, booleans, lists and maps. Maps past the
// sixteenth (those of sub-menu lists counted where they come) are cut off.
// Promises: the filter keeps, in order, exactly the maps with "visible" true and a
// non-empty "text" or "isWidget" true, and the separators between two kept entries (a key
// of another type counts as missing); the menu holds one entry per kept map, of its kind,
// with its name, text, check mark and enabled state, and a "menu" list cascades into a
// sub-menu built the same way, down to kMaxSubMenuDepth levels; the window is as high as
// its entries and as wide as the widest one; keys never select a separator, and a pick
// reports the name of an enabled text entry without a sub-menu.
#include <rapidjson/document.h>
#include <windows.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <vector>

#include "client/testing.h"
#include "fuzz/support/fuzzing.h"
#include "kzbase/testing.h"
#include "roomweb/pages/webmenu/webmenu.h"
#include "roomweb/pages/webmenu/webmenubuilder.h"
#include "roomweb/pages/webmenu/webmenuitem.h"
#include "roomweb/pages/webmenu/webspeakermenuitem.h"
#include "win32/testing.h"

namespace mw = MenuForWeb;

namespace {

constexpr quint64 kOwner = 50002;
// Maps beyond this many (sub-menus' included) are cut: a widget costs a layout file's
// reading, and larger menus only repeat what smaller ones show.
constexpr int kMaxMaps = 16;
// Entries are 30 pixels high (5 for a separator); text entries are 61 pixels wider than
// their text.
constexpr int kEntryHeight = 30;
constexpr int kSeparatorHeight = 5;
constexpr int kTextMargin = 61;
constexpr int kSpeakerWidth = 135;

// The usual client (the owner's voice is the speaker entry's), one 1920 x 1080 screen
// whose work area is 1920 x 1040, and the pointer near its right edge.
struct World {
    client::testing::Client client;

    World() {
        client = client::testing::ClientBuilder()
                     .channel(88001)
                     .subChannel(88002, 7)
                     .users({{50001, L"Morning Lark"}, {kOwner, L"Evening Owl"}})
                     .me(50001)
                     .install();
        win32::testing::setMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}});
        win32::testing::setCursorPos(1850, 300);
    }
};

World& world() {
    fuzz::ensureWidgetsApplication();
    static World* w = new World;
    return *w;
}

// ---- What the page asked for ----

// A page's value as the JavaScript binding hands it over: numbers are doubles, and an
// object's repeated key keeps its last value.
QVariant valueOf(const rapidjson::Value& v) {
    switch (v.GetType()) {
        case rapidjson::kNullType:
            return QVariant();
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return v.GetBool();
        case rapidjson::kNumberType:
            return v.GetDouble();
        case rapidjson::kStringType:
            return QString::fromUtf8(v.GetString(), int(v.GetStringLength()));
        case rapidjson::kArrayType: {
            QVariantList list;
            for (const rapidjson::Value& element : v.GetArray())
                list << valueOf(element);
            return list;
        }
        case rapidjson::kObjectType: {
            QVariantMap map;
            for (const auto& member : v.GetObject())
                map.insert(
                    QString::fromUtf8(member.name.GetString(), int(member.name.GetStringLength())),
                    valueOf(member.value));
            return map;
        }
    }
    return QVariant();
}

bool isTrue(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    return v.userType() == QMetaType::Bool && v.toBool();
}

QString textAt(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    return v.userType() == QMetaType::QString ? v.toString() : QString();
}

enum class Kind { Separator, Speaker, Text };

Kind kindOf(const QVariantMap& map) {
    if (isTrue(map, "separator"))
        return Kind::Separator;
    if (isTrue(map, "isWidget") && textAt(map, "widgetobjectname") == QLatin1String("speakermenu"))
        return Kind::Speaker;
    return Kind::Text;
}

// The maps shown, by the rules: invisible maps and empty text entries go, and so does
// every separator that does not stand between two shown entries.
QVariantList shownMaps(const QVariantList& items) {
    QVariantList shown;
    for (const QVariant& item : items) {
        const QVariantMap map = item.toMap();
        if (!isTrue(map, "visible"))
            continue;
        const bool separator = isTrue(map, "separator");
        if (separator) {
            if (!shown.isEmpty() && !isTrue(shown.last().toMap(), "separator"))
                shown << map;
        } else if (!textAt(map, "text").isEmpty() || isTrue(map, "isWidget")) {
            shown << map;
        }
    }
    if (!shown.isEmpty() && isTrue(shown.last().toMap(), "separator"))
        shown.removeLast();
    return shown;
}

// The list with its first kMaxMaps maps, counted through sub-menu lists as they come.
QVariantList cut(const QVariantList& items, int& budget) {
    QVariantList out;
    for (const QVariant& item : items) {
        if (budget == 0)
            break;
        --budget;
        QVariantMap map = item.toMap();
        const QVariant list = map.value(QStringLiteral("menu"));
        if (list.userType() == QMetaType::QVariantList)
            map.insert(QStringLiteral("menu"), cut(list.toList(), budget));
        out << (item.userType() == QMetaType::QVariantMap ? QVariant(map) : item);
    }
    return out;
}

// ---- The menu built ----

struct Tree {
    std::vector<QPointer<mw::Quarn2WebMenu>> menus;
    // Names a pick may report.
    QStringList pickable;
};

void checkMenu(mw::Quarn2WebMenu* menu, const QVariantList& items, const QString& name, int depth,
               Tree& tree) {
    FUZZ_CHECK(menu, "no menu at depth " << depth);
    tree.menus.push_back(menu);
    FUZZ_CHECK(menu->objectName() == name && menu->ownerUid() == kOwner,
               "the menu's name or owner at depth " << depth);
    const QVariantList shown = shownMaps(items);
    FUZZ_CHECK(shown == mw::filterMenuItems(items),
               "the filter kept other maps at depth " << depth);
    FUZZ_CHECK(menu->itemCount() == shown.size(),
               menu->itemCount() << " entries for " << shown.size() << " maps");
    for (int i = 0; i < shown.size(); ++i) {
        const QVariantMap map = shown[i].toMap();
        mw::IWebMenuItem* item = menu->itemAt(i);
        switch (kindOf(map)) {
            case Kind::Separator:
                FUZZ_CHECK(item->isSeparator() && item->heightHint() == kSeparatorHeight,
                           "entry " << i << " is no separator");
                break;
            case Kind::Speaker:
                FUZZ_CHECK(dynamic_cast<mw::Quarn2WebSpeakerMenuItem*>(item) &&
                               item->heightHint() == kEntryHeight &&
                               item->widthHint() == kSpeakerWidth,
                           "entry " << i << " is no speaker entry");
                break;
            case Kind::Text: {
                auto* text = dynamic_cast<mw::Quarn2WebMenuItem*>(item);
                FUZZ_CHECK(
                    text && text->name() == textAt(map, "name") &&
                        text->objectName() == text->name() && text->text() == textAt(map, "text") &&
                        text->isChecked() == isTrue(map, "checked") &&
                        text->isItemEnabled() == isTrue(map, "enabled") &&
                        text->heightHint() == kEntryHeight && text->widthHint() >= kTextMargin,
                    "entry " << i << " is not the page's text entry");
                const QVariant list = map.value(QStringLiteral("menu"));
                const bool cascades = list.userType() == QMetaType::QVariantList &&
                                      depth < mw::Quarn2WebMenuBuilder::kMaxSubMenuDepth;
                FUZZ_CHECK(bool(text->subMenu()) == cascades,
                           "entry " << i << (cascades ? " has no sub-menu" : " cascades"));
                if (cascades) {
                    FUZZ_CHECK(text->subMenu()->parentMenu() == menu, "a sub-menu of another");
                    checkMenu(text->subMenu(), list.toList(), text->name(), depth + 1, tree);
                } else if (text->isItemEnabled()) {
                    tree.pickable << text->name();
                }
                break;
            }
        }
    }
}

void checkSize(mw::Quarn2WebMenu* menu) {
    int height = 0;
    int width = 0;
    for (int i = 0; i < menu->itemCount(); ++i) {
        height += menu->itemAt(i)->heightHint();
        width = std::max(width, menu->itemAt(i)->widthHint());
    }
    FUZZ_CHECK(menu->height() == height + 6 && menu->width() == width + 4,
               "a menu of " << menu->width() << " x " << menu->height() << " for entries of "
                            << width << " x " << height);
}

void drain() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keys as a user presses them; whatever is selected is never a separator, and a pick
// reports a name the page gave an enabled entry without a sub-menu.
void drive(mw::Quarn2WebMenu* root, Tree& tree) {
    QStringList picked;
    for (const QPointer<mw::Quarn2WebMenu>& menu : tree.menus) {
        QObject::connect(menu.data(), &mw::Quarn2WebMenu::menuItemTriggered,
                         [&picked](const QString& name) { picked << name; });
    }
    root->popupAtCursor();
    checkSize(root);
    QPointer<mw::Quarn2WebMenu> focus = root;
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Right,
                        Qt::Key_Down, Qt::Key_Left, Qt::Key_Down, Qt::Key_Return}) {
        if (!focus)
            break;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(focus, &press);
        for (const QPointer<mw::Quarn2WebMenu>& menu : tree.menus) {
            if (!menu)
                continue;
            const int selected = menu->selectedIndex();
            FUZZ_CHECK(selected == -1 ||
                           (selected < menu->itemCount() && !menu->itemAt(selected)->isSeparator()),
                       "selected " << selected << " of " << menu->itemCount());
        }
        // Right opens the selected entry's sub-menu; its keys go there.
        if (key == Qt::Key_Right && focus->selectedIndex() >= 0) {
            mw::Quarn2WebMenu* sub = focus->itemAt(focus->selectedIndex())->subMenu();
            if (sub && sub->isVisible()) {
                checkSize(sub);
                focus = sub;
            }
        }
        if (key == Qt::Key_Left)
            focus = root;
    }
    FUZZ_CHECK(picked.size() <= 1, picked.size() << " picks for one Return");
    for (const QString& name : picked)
        FUZZ_CHECK(tree.pickable.contains(name),
                   "picked " << fuzz::printable(name.toStdString()) << ", which is no entry's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    world();
    rapidjson::Document json;
    json.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
    if (json.HasParseError() || !(json.IsArray() || json.IsObject()))
        return 0;
    const QVariant page = valueOf(json);
    int budget = kMaxMaps;
    const QVariantList items = cut(json.IsArray() ? page.toList() : QVariantList{page}, budget);

    mw::Quarn2WebMenu* menu =
        mw::Quarn2WebMenuBuilder::instance()->createMenu(kOwner, QStringLiteral("webmenu"), items);
    Tree tree;
    checkMenu(menu, items, QStringLiteral("webmenu"), 0, tree);
    drive(menu, tree);

    // The page's menu is the caller's to let go; its sub-menus go with it.
    delete tree.menus.front().data();
    drain();
    for (const QPointer<mw::Quarn2WebMenu>& m : tree.menus)
        FUZZ_CHECK(!m, "a menu outlived its root");
    kzbase::testing::clearLog();
    return 0;
}
