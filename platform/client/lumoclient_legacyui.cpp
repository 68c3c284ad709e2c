// The legacy UI as pages reach it, through its meta-object by name; the menus come back as
// the shared pointers pages get, read as objects. It links no code of roomweb.
#include "lumoclient_legacyui.h"

#include <QApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QObject>
#include <QStringList>
#include <QRect>
#include <QSharedPointer>
#include <QVariant>
#include <QWidget>
#include <cstdio>

#include "gexfw/hptreewidget.h"
#include "gexfw/testing.h"

namespace ct = client::testing;

namespace {

// The member's uid, used for both the member menu and the mini card. It is passed as qreal because
// the page-facing methods take a number, and 50002 is exact in a double.
constexpr uint64_t kMember = 50002;
// Registered type name of the getters' result. It is used both to build a QVariant of that type
// and as the return argument's type name, so it must match the name the legacy UI registered.
const char kMenuType[] = "QSharedPointer<LumoChannelLegacyMenu>";

// What a page hears from the menus and the legacy UI.
class LegacyListener : public QObject {
    Q_OBJECT
public slots:
    void onHooked(QString name) {
        std::printf("  triggerHookedMenuItem(\"%s\")\n", qPrintable(name));
    }
    void onFolders(bool expand) {
        std::printf("  expandCollapseAllFolders(%s)\n", expand ? "true" : "false");
    }
};

// A menu getter's result kept in `holder`, as the page holds it; the menu object or null.
QObject* openMenu(QObject* legacy, const char* getter, QVariant& holder,
                  QGenericArgument a0 = QGenericArgument(),
                  QGenericArgument a1 = QGenericArgument(),
                  QGenericArgument a2 = QGenericArgument()) {
    // The holder starts as a default value of the menu type, which gives invokeMethod storage to
    // write the shared pointer into. The returned raw QObject pointer stays valid only while the
    // holder keeps that shared pointer.
    holder = QVariant(QMetaType::type(kMenuType), nullptr);
    // A direct connection makes the call run in this thread, so the result is already in the
    // holder when invokeMethod returns.
    QMetaObject::invokeMethod(legacy, getter, Qt::DirectConnection,
                              QGenericReturnArgument(kMenuType, holder.data()), a0, a1, a2);
    return holder.value<QObject*>();
}

QObject* openMemberMenu(QObject* legacy, QVariant& holder) {
    return openMenu(legacy, "getUserContextMenuWithReportUser", holder,
                    Q_ARG(qreal, qreal(kMember)), Q_ARG(QString, QStringLiteral("Evening Owl")),
                    Q_ARG(uint, 0u));
}

// Finds the first top-level widget named "LumoCefMenu". Returns null when no web menu is open.
QWidget* webMenu() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("LumoCefMenu"))
            return w;
    }
    return nullptr;
}

// The user clicks the web menu's entry of that name.
void pick(const char* name) {
    QWidget* menu = webMenu();
    QWidget* entry = menu ? menu->findChild<QWidget*>(QLatin1String(name)) : nullptr;
    if (!entry) {
        std::printf("  (no web entry \"%s\")\n", name);
        return;
    }
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(entry, &press);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Turns a value into stable console text. For example, a rect of x 10, y 20, w 280, h 180 prints
// as "QRect(10,20 280x180)". Pointers and the InfoPropbag value print only as present or null,
// because their numbers change from run to run.
QString valueText(const QString& key, const QVariant& value) {
    if (value.type() == QVariant::Rect) {
        const QRect r = value.toRect();
        return QStringLiteral("QRect(%1,%2 %3x%4)")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    }
    // Addresses differ from run to run.
    if (value.userType() == QMetaType::VoidStar)
        return value.value<void*>() ? QStringLiteral("(an address)") : QStringLiteral("null");
    if (key == QLatin1String("InfoPropbag"))
        return value.toULongLong() ? QStringLiteral("(the bag's address)") : QStringLiteral("0");
    return value.toString();
}

// Five native entries: three named items, one separator, and one widget entry whose object name is
// "speakermenu". A separator or widget entry has no name or text, which is why the web item loop
// prints it as "(separator or widget)".
std::vector<ct::MenuEntry> memberEntries() {
    const auto entry = [](const char* name, const char* text) {
        ct::MenuEntry e;
        e.name = QLatin1String(name);
        e.text = QLatin1String(text);
        return e;
    };
    ct::MenuEntry separator;
    separator.separator = true;
    ct::MenuEntry speaker;
    speaker.widgetName = QStringLiteral("speakermenu");
    return {entry("userInfo", "Profile"), entry("sendPrivateMsg", "Private chat"),
            entry("addFriend", "Add friend"), separator, speaker};
}

// The window's entries are set and its calls cleared before the menu opens. That way the channel
// window builds exactly these entries, and the printed calls are only those this menu made.
void showMemberMenu(QObject* legacy, ct::ChannelWindow& window, LegacyListener& listener) {
    window.menuEntries = memberEntries();
    window.calls.clear();
    QVariant holder;
    QObject* menu = openMemberMenu(legacy, holder);
    if (!menu) {
        std::printf("lumoclient: no member menu\n");
        return;
    }
    std::printf("lumoclient: a page opens Evening Owl's menu through \"LegacyUI\"\n");
    for (const QString& call : window.calls.calls())
        std::printf("  the channel window made %s\n", qPrintable(call));
    QVariantList actions;
    // getActions describes each native action as a map. The keys read below are name, text,
    // separator, isWidget and widgetobjectname; a missing key prints as empty or false.
    QMetaObject::invokeMethod(menu, "getActions", Q_RETURN_ARG(QVariantList, actions));
    for (const QVariant& action : actions) {
        const QVariantMap map = action.toMap();
        std::printf("  native action %-16s \"%s\"%s%s\n", qPrintable(map.value("name").toString()),
                    qPrintable(map.value("text").toString()),
                    map.value("separator").toBool() ? " (separator)" : "",
                    map.value("isWidget").toBool()
                        ? qPrintable(" (widget " + map.value("widgetobjectname").toString() + ")")
                        : "");
    }
    quint32 count = 0;
    QMetaObject::invokeMethod(menu, "count", Q_RETURN_ARG(quint32, count));
    // Walks the web menu's items by index, from 0 to count - 1, asking for each item's name and
    // text separately.
    for (int i = 0; i < int(count); ++i) {
        QString name;
        QString text;
        QMetaObject::invokeMethod(menu, "getMenuItemName", Q_RETURN_ARG(QString, name),
                                  Q_ARG(int, i));
        QMetaObject::invokeMethod(menu, "getMenuItemText", Q_RETURN_ARG(QString, text),
                                  Q_ARG(int, i));
        std::printf("  web item %d: %s\n", i,
                    name.isEmpty() && text.isEmpty()
                        ? "(separator or widget)"
                        : qPrintable(QStringLiteral("%1 \"%2\"").arg(name, text)));
    }
    std::printf("lumoclient: the user picks \"Profile\" in the web menu\n");
    window.calls.clear();
    pick("userInfo");
    for (const QString& call : window.calls.calls())
        std::printf("  the client ran %s\n", qPrintable(call));

    std::printf("lumoclient: the page hooks \"addFriend\" in a new menu; the user picks it\n");
    // Opening a new menu puts its shared pointer into the same holder, so the first menu's pointer
    // is released there. The hook is connected and installed before the pick, so picking
    // "addFriend" can reach triggerHookedMenuItem. The native-action count printed afterwards
    // shows whether the client still ran its own action.
    menu = openMemberMenu(legacy, holder);
    QObject::connect(menu, SIGNAL(triggerHookedMenuItem(QString)), &listener,
                     SLOT(onHooked(QString)));
    QMetaObject::invokeMethod(menu, "HookMenuItem", Q_ARG(QString, QStringLiteral("addFriend")));
    window.calls.clear();
    pick("addFriend");
    std::printf("  the client ran %d native actions\n", int(window.calls.calls().size()));
}

void expandAllFolders(QObject* legacy, ct::ChannelWindow& window, LegacyListener& listener) {
    std::printf("lumoclient: a folder's menu expands all folders\n");
    QObject::connect(legacy, SIGNAL(expandCollapseAllFolders(bool)), &listener,
                     SLOT(onFolders(bool)));
    QVariant holder;
    // A null menu skips the trigger, but the tree's calls are still printed.
    if (QObject* menu = openMenu(legacy, "getSubChannelContextMenu", holder, Q_ARG(uint, 88002u)))
        QMetaObject::invokeMethod(menu, "triggerAction",
                                  Q_ARG(QString, QStringLiteral("expandAll")));
    auto* tree = window.frame
                     ? window.frame->findChild<GexHPTreeWidget*>(QStringLiteral("userListTree"))
                     : nullptr;
    // The frame tree's calls are shown only when the channel window has a frame with a
    // "userListTree" child; otherwise the list is empty.
    for (const QString& call : tree ? gexfw::testing::nativeTreeCalls(tree) : QStringList())
        std::printf("  the frame's tree: %s\n", qPrintable(call));
    // Disconnected here so that later folder signals are not printed under the other steps.
    QObject::disconnect(legacy, nullptr, &listener, nullptr);
}

void showFrameAndCard(QObject* legacy, const ct::NativeUiServices& nativeUi) {
    std::printf("lumoclient: the page opens the emotion frame at (20, 40) of the channel frame\n");
    // The position is a nested map with x and y. These values and the page name are passed
    // unchanged, and the emoticon manager's recorded calls show what reached it.
    const QVariantMap infos{{"pos", QVariantMap{{"x", 20}, {"y", 40}}},
                            {"FontSetting", 0},
                            {"currentPage", QStringLiteral("vip \"faces\"")}};
    QMetaObject::invokeMethod(legacy, "showEmotionFrame", Q_ARG(QVariantMap, infos));
    for (const QString& call : nativeUi.smile->calls.calls())
        std::printf("  the emoticon manager got %s\n", qPrintable(call));

    std::printf("lumoclient: the page opens Evening Owl's mini card\n");
    // The card's rectangle as a page sends it: x, y, w and h.
    const QVariantMap rc{{"x", 10}, {"y", 20}, {"w", 280}, {"h", 180}};
    QMetaObject::invokeMethod(legacy, "showMiniCard", Q_ARG(qreal, qreal(kMember)),
                              Q_ARG(uint, 88002u), Q_ARG(uint, 0u), Q_ARG(QString, QString()),
                              Q_ARG(QVariantMap, rc));
    // For each card the mini-card service recorded, this prints the parameter map, the member
    // record and the property bag, in that order.
    for (const ct::MiniCard::Shown& shown : nativeUi.miniCard->shown) {
        for (auto it = shown.params.cbegin(); it != shown.params.cend(); ++it)
            std::printf("  card map %-14s %s\n", qPrintable(it.key()),
                        qPrintable(valueText(it.key(), it.value())));
        std::printf("  card record: uid %llu, nickname \"%s\", VIP %d level %d, gender %s\n",
                    static_cast<unsigned long long>(shown.item.uid),
                    qPrintable(shown.item.nickname), shown.item.isVip, shown.item.vipLevel,
                    qPrintable(shown.item.gender));
        for (const auto& [key, value] : shown.bag)
            std::printf("  card bag %s = %s\n", qPrintable(QString::fromStdWString(key)),
                        qPrintable(QString::fromStdWString(value)));
    }
}

}  // namespace

// LegacyUI is found as a child object named "LegacyUI" of "Channel", not as a property of it. One
// listener serves all three steps, which run in a fixed order: the member menu, the folders, then
// the emotion frame and the mini card.
void walkLegacyUi(QObject* lumoRoot, ct::ChannelWindow& window,
                  const ct::NativeUiServices& nativeUi) {
    QObject* channel = lumoRoot ? lumoRoot->property("Channel").value<QObject*>() : nullptr;
    QObject* legacy = channel ? channel->findChild<QObject*>(QStringLiteral("LegacyUI")) : nullptr;
    if (!legacy) {
        std::printf("lumoclient: no LegacyUI\n");
        return;
    }
    LegacyListener listener;
    showMemberMenu(legacy, window, listener);
    expandAllFolders(legacy, window, listener);
    showFrameAndCard(legacy, nativeUi);
}

#include "lumoclient_legacyui.moc"
