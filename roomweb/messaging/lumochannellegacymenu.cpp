/*
 * Wraps one native context menu for pages. The constructor turns the native actions into nested
 * maps, adds the wrapper's own folder and report items, and hands that list to the shared web-menu
 * seam, whose picks come back through onLumoMenuItemTriggered. Each pick goes to triggerAction,
 * which sends a hooked name to the page and passes any other to excuteDefaultAction. Three name
 * sets decide where a pick goes: m_hookedNames (filled by the page), m_appendedNames (items the
 * page added) and m_generatedNames (invented names for unnamed native actions). Every web-menu
 * call goes through _webMenus, so once the web menu is destroyed these calls do nothing or return
 * empty values.
 */
#include "roomweb/messaging/lumochannellegacymenu.h"

#include <QAction>
#include <QWidgetAction>

#include "client/channelwindow.h"
#include "gexfw/framewindow.h"
#include "gexfw/hptreewidget.h"
#include "gexfw/menu.h"
#include "roomweb/channeltree/lumochanneltreestate.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/core/screenareas.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/legacywebmenus.h"

// These names travel in the web-menu items and are compared in excuteDefaultAction before any
// native lookup, so a native action whose object name is one of these is never reached by name.
const QString LumoChannelLegacyMenu::kExpandAll = QStringLiteral("expandAll");
const QString LumoChannelLegacyMenu::kCollapseAll = QStringLiteral("collapseAll");
const QString LumoChannelLegacyMenu::kReportUser = QStringLiteral("reportUser");
const QString LumoChannelLegacyMenu::kExpandAllCaption = QString::fromUtf8("展开所有频道");
const QString LumoChannelLegacyMenu::kCollapseAllCaption = QString::fromUtf8("收起所有频道");
const QString LumoChannelLegacyMenu::kReportUserCaption = QString::fromUtf8("举报该用户");

namespace {

// Tag for the show and resize log lines.
const char kTag[] = "Menu";
// The slot that the web menus' picks are connected to.
const char* pickSlot() {
    // The slot is connected by this string, which is checked only at run time, so renaming
    // onLumoMenuItemTriggered must be matched here.
    return SLOT(onLumoMenuItemTriggered(QString));
}

QString textOf(const QVariantMap& map, const char* key) {
    const QVariant value = map.value(QLatin1String(key));
    // A missing key or a non-string value yields an empty string, so a lookup of
    // "widgetobjectname" on an item without that key simply matches nothing.
    return value.type() == QVariant::String ? value.toString() : QString();
}

// An item of the wrapper's own.
QVariantMap ownItem(const QString& name, const QString& text) {
    // Unlike _actionMap, this gives no checkable, separator or widget keys; it is always visible
    // and enabled.
    return {{QStringLiteral("name"), name},
            {QStringLiteral("text"), text},
            {QStringLiteral("visible"), true},
            {QStringLiteral("enabled"), true}};
}

}  // namespace

// The native menu is never shown here: it must not delete itself behind the wrapper.
LumoChannelLegacyMenu::LumoChannelLegacyMenu(const QString& name, const QVariantMap& info,
                                             GexMenu* nativeMenu)
    : m_nativeMenu(nativeMenu), m_name(name), m_info(info) {
    if (m_nativeMenu) {
        m_nativeMenu->setAttribute(Qt::WA_DeleteOnClose, false);
        m_nativeMenu->move(lumo::cursorPosition());
    }
    // The web menu is built only once, here; if the seam or createMenu returns null, m_webMenu
    // stays null and every later web-menu method has no effect.
    _buildWebMenu();
}

// The web menu may be running the pick that let the last holder go.
LumoChannelLegacyMenu::~LumoChannelLegacyMenu() {
    // The QPointer is already null if the web menu was destroyed first, so it is never deleted
    // twice.
    if (m_webMenu)
        m_webMenu->deleteLater();
}

lumo::LegacyWebMenus* LumoChannelLegacyMenu::_webMenus() const {
    // m_webMenu is a QPointer, so this turns null as soon as the web menu widget is destroyed.
    return m_webMenu ? lumo::legacyWebMenus() : nullptr;
}

quint64 LumoChannelLegacyMenu::_uid() const {
    // m_info is fixed at construction, so every call gives the same uid.
    return lumo::uidFromPage(m_info.value(QStringLiteral("uid")));
}

QString LumoChannelLegacyMenu::_actionName(QAction* action) {
    if (!action->objectName().isEmpty())
        return action->objectName();
    // key() searches by value, so an action seen before gets back its earlier name; names already
    // generated stay stable across getActions calls.
    QString name = m_generatedNames.key(action);
    if (name.isEmpty()) {
        // Example: two unnamed actions reflected one after the other might get "action_7" and
        // "action_8"; excuteDefaultAction later looks up the pick's name in m_generatedNames to
        // find and trigger that action.
        name = QStringLiteral("action_%1").arg(lumo::nextCounterValue());
        m_generatedNames.insert(name, action);
    }
    return name;
}

QVariantMap LumoChannelLegacyMenu::_actionMap(QAction* action) {
    auto* widgetAction = qobject_cast<QWidgetAction*>(action);
    QWidget* widget = widgetAction ? widgetAction->defaultWidget() : nullptr;
    QVariantMap map{
        {QStringLiteral("name"), _actionName(action)},
        {QStringLiteral("text"), action->text()},
        {QStringLiteral("visible"), action->isVisible()},
        {QStringLiteral("checkable"), action->isCheckable()},
        {QStringLiteral("checked"), action->isChecked()},
        {QStringLiteral("enabled"), action->isEnabled()},
        {QStringLiteral("separator"), action->isSeparator()},
        {QStringLiteral("isWidget"), widgetAction != nullptr},
        {QStringLiteral("widgetobjectname"), widget ? widget->objectName() : QString()},
    };
    if (const QMenu* sub = action->menu())
        map.insert(QStringLiteral("menu"), _actionMaps(sub));
    return map;
}

QVariantList LumoChannelLegacyMenu::_actionMaps(const QMenu* menu) {
    QVariantList list;
    // A null native menu gives an empty list, so a commands-only wrapper still gets a web menu.
    if (!menu)
        return list;
    for (QAction* action : menu->actions())
        list.append(_actionMap(action));
    return list;
}

void LumoChannelLegacyMenu::_buildWebMenu() {
    QVariantList list = _actionMaps(m_nativeMenu.get());
    // The header menu never gets a folder command.
    if (m_name != QLatin1String("HeaderContextMenu")) {
        for (int i = 0; i < list.size(); ++i) {
            // Only the top level is searched, and only the first match gets the item.
            if (textOf(list[i].toMap(), "name") != QLatin1String("viewSubChannelInfo"))
                continue;
            // The expand state is read once, when the menu is built, so the item offers the
            // opposite of the current state: when everything is expanded, [a, viewSubChannelInfo,
            // b] becomes [a, viewSubChannelInfo, collapseAll, b].
            const bool expanded = LumoChannelTreeState::instance()->allFolderExpandState();
            list.insert(i + 1, expanded ? ownItem(kCollapseAll, kCollapseAllCaption)
                                        : ownItem(kExpandAll, kExpandAllCaption));
            break;
        }
    }
    const QVariant hasReportUser = m_info.value(QStringLiteral("hasReportUser"));
    // The flag must be a real bool that is true; a string or number value adds no report item.
    if (m_name == QLatin1String("UserContextMenu") && hasReportUser.type() == QVariant::Bool &&
        hasReportUser.toBool()) {
        int at = list.size();
        for (int i = 0; i < list.size(); ++i) {
            // The report item goes just before the first item whose widget is "speakermenu", or at
            // the end when there is none: [a, speaker, b] becomes [a, reportUser, speaker, b].
            if (textOf(list[i].toMap(), "widgetobjectname") == QLatin1String("speakermenu")) {
                at = i;
                break;
            }
        }
        list.insert(at, ownItem(kReportUser, kReportUserCaption));
    }
    lumo::LegacyWebMenus* menus = lumo::legacyWebMenus();
    if (!menus)
        return;
    m_webMenu = menus->createMenu(_uid(), QStringLiteral("LumoCefMenu"), list);
    if (m_webMenu)
        menus->connectItemTriggered(m_webMenu, this, pickSlot());
}

void LumoChannelLegacyMenu::onLumoMenuItemTriggered(QString name) {
    triggerAction(name);
}

QVariantList LumoChannelLegacyMenu::getActions() {
    // Reflected again on every call, so it shows native actions as they are now, without the
    // wrapper's own or page-added items.
    return _actionMaps(m_nativeMenu.get());
}

void LumoChannelLegacyMenu::triggerAction(QString action) {
    // Hooks are checked first, so the page can take over any name, including the wrapper's own
    // commands and the page's added items.
    if (m_hookedNames.contains(action))
        emit triggerHookedMenuItem(action);
    else
        excuteDefaultAction(action);
}

void LumoChannelLegacyMenu::show() {
    lumo::LegacyWebMenus* menus = _webMenus();
    if (!menus)
        return;
    // The size is adjusted before every popup so that items added since the last show are
    // measured.
    menus->adjustMenuSize(m_webMenu);
    LUMO_LOG(kTag, 1) << "Menu Show, menu name:" << m_name;
    menus->popupAtCursor(m_webMenu);
}

void LumoChannelLegacyMenu::adjustMenuSize() {
    lumo::LegacyWebMenus* menus = _webMenus();
    if (!menus)
        return;
    LUMO_LOG(kTag, 1) << "Menu adjustMenuSize, menu name:" << m_name;
    menus->adjustMenuSize(m_webMenu);
}

void LumoChannelLegacyMenu::appendMenuItem(QString name, QString text, QString icon, int index) {
    lumo::LegacyWebMenus* menus = _webMenus();
    if (!menus)
        return;
    menus->insertItem(m_webMenu, _uid(), name, text, icon, nullptr, index);
    // Recording the name makes a later pick of it emit triggerMenuItem instead of searching the
    // native menu.
    m_appendedNames.insert(name);
}

void LumoChannelLegacyMenu::appendMenuSeperator(int index) {
    if (lumo::LegacyWebMenus* menus = _webMenus())
        menus->insertSeparator(m_webMenu, index);
}

QWidget* LumoChannelLegacyMenu::_subMenuFor(const QString& parentName, const QString& parentText,
                                            int parentIndex) {
    lumo::LegacyWebMenus* menus = _webMenus();
    if (!menus)
        return nullptr;
    const int count = menus->itemCount(m_webMenu);
    for (int i = 0; i < count; ++i) {
        lumo::LegacyWebMenus::Item item;
        // Only top-level items are searched; if the first item with parentName has no sub-menu,
        // its null subMenu is returned and the caller does nothing.
        if (menus->itemAt(m_webMenu, i, item) && item.name == parentName)
            return item.subMenu;
    }
    QWidget* subMenu = menus->createMenu(_uid(), QStringLiteral("LumoCefSubMenu"), {});
    if (!subMenu)
        return nullptr;
    menus->connectItemTriggered(subMenu, this, pickSlot());
    menus->insertItem(m_webMenu, _uid(), parentName, parentText, QString(), subMenu, parentIndex);
    // The new parent item counts as page-added, so picking the parent itself emits
    // triggerMenuItem.
    m_appendedNames.insert(parentName);
    return subMenu;
}

void LumoChannelLegacyMenu::appendSubMenuItem(QString name, QString text, QString icon, int index,
                                              QString parentName, QString parentText,
                                              int parentIndex) {
    QWidget* subMenu = _subMenuFor(parentName, parentText, parentIndex);
    if (!subMenu)
        return;
    // Reached only after _subMenuFor found the seam, so the direct lookup here is not null.
    lumo::legacyWebMenus()->insertItem(subMenu, _uid(), name, text, icon, nullptr, index);
    m_appendedNames.insert(name);
}

void LumoChannelLegacyMenu::appendSubMenuSeperator(int index, QString parentName,
                                                   QString parentText, int parentIndex) {
    if (QWidget* subMenu = _subMenuFor(parentName, parentText, parentIndex))
        lumo::legacyWebMenus()->insertSeparator(subMenu, index);
}

quint32 LumoChannelLegacyMenu::count() {
    lumo::LegacyWebMenus* menus = _webMenus();
    // Zero when the web menu is missing or already destroyed.
    return menus ? quint32(menus->itemCount(m_webMenu)) : 0;
}

qreal LumoChannelLegacyMenu::getUid() {
    // A qreal holds integer uids exactly up to 2^53.
    return qreal(_uid());
}

QString LumoChannelLegacyMenu::getMenuName() {
    return m_name;
}

QString LumoChannelLegacyMenu::getMenuItemName(int index) {
    lumo::LegacyWebMenus* menus = _webMenus();
    lumo::LegacyWebMenus::Item item;
    // An empty name when there is no web menu or itemAt rejects the index.
    return menus && menus->itemAt(m_webMenu, index, item) ? item.name : QString();
}

QString LumoChannelLegacyMenu::getMenuItemText(int index) {
    lumo::LegacyWebMenus* menus = _webMenus();
    lumo::LegacyWebMenus::Item item;
    return menus && menus->itemAt(m_webMenu, index, item) ? item.text : QString();
}

bool LumoChannelLegacyMenu::deleteMenuItem(int index) {
    lumo::LegacyWebMenus* menus = _webMenus();
    return menus && menus->removeItem(m_webMenu, index);
}

void LumoChannelLegacyMenu::HookMenuItem(QString name) {
    // The names are kept in a set, so hooking a name twice changes nothing and a single unhook
    // removes it.
    m_hookedNames.insert(name);
}

void LumoChannelLegacyMenu::UnHookMenuItem(QString name) {
    m_hookedNames.remove(name);
}

// The tree in the channel frame is told first; the signal then tells the pages' trees.
void LumoChannelLegacyMenu::_setAllFoldersExpanded(bool expand) {
    // The shared state is set first so that menus built later offer the opposite command; it is
    // set even when no window is found.
    LumoChannelTreeState::instance()->setAllFolderExpandState(expand);
    comptr<ILumoChannelWindow> window =
        getComService<ILumoChannelWindow>(lumo::service::kChannelService);
    // Without the channel window, the function returns before the signal below is emitted, so page
    // trees are not told.
    if (!window)
        return;
    QWidget* frame = window->getChannelFrameWindow();
    // The frame's tree is found by the object name "userListTree"; if it is missing, only the
    // signal acts.
    auto* tree =
        frame ? frame->findChild<GexHPTreeWidget*>(QStringLiteral("userListTree")) : nullptr;
    if (tree) {
        if (expand)
            tree->expandAllFolders();
        else
            tree->collapseAllFolders();
    }
    emit expandCollapseAllFolders(expand);
}

void LumoChannelLegacyMenu::excuteDefaultAction(QString action) {
    if (m_appendedNames.contains(action)) {
        emit triggerMenuItem(action);
    } else if (action == kExpandAll) {
        _setAllFoldersExpanded(true);
    } else if (action == kCollapseAll) {
        _setAllFoldersExpanded(false);
    } else if (action == kReportUser) {
        emit triggerInformUser(_uid(), textOf(m_info, "userName"));
    } else if (QAction* native = m_generatedNames.value(action)) {
        // A generated name leads back to the exact action it was made for, including actions
        // inside sub-menus.
        native->trigger();
    } else if (m_nativeMenu) {
        // Any other name goes to the native menu's own lookup; if nothing matches, the pick does
        // nothing.
        if (QAction* named = m_nativeMenu->actionByName(action))
            named->trigger();
    }
}
