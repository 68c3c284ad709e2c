// One native context menu of the client's channel window, wrapped for pages and for the
// channel code that fires its commands by name. The client builds the native menu for a
// menu name and a context map; the wrapper never shows it. It lists the native actions as
// maps, adds its own folder and report commands where they apply, and builds a web
// pop-up menu of that list, whose picks come back here: a hooked name goes to the page,
// an item the page added tells the page, the wrapper's own commands run here, anything
// else triggers the native action of that name.
//
// Ownership: the wrapper owns the native menu and its web menu (deleted with it, the web
// menu by deleteLater, since a pick may be running inside it); it lives as long as the
// shared pointers to it. A web menu closed by the user is gone before the wrapper: every
// web-menu operation then does nothing. GUI thread only.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "client/uid.h"

class GexMenu;
class QAction;
namespace lumo {
class LegacyWebMenus;
}
class QMenu;
class QWidget;

class LumoChannelLegacyMenu : public QObject {
    Q_OBJECT
public:
    // The native menu may be null (no actions, commands only).
    LumoChannelLegacyMenu(const QString& name, const QVariantMap& info, GexMenu* nativeMenu);
    ~LumoChannelLegacyMenu() override;

    // The command names and captions of the wrapper's own items.
    static const QString kExpandAll;
    static const QString kCollapseAll;
    static const QString kReportUser;
    static const QString kExpandAllCaption;
    static const QString kCollapseAllCaption;
    static const QString kReportUserCaption;

signals:
    void expandCollapseAllFolders(bool bExpand);
    void triggerInformUser(UID_T uid, QString userName);
    void triggerMenuItem(QString name);
    void triggerHookedMenuItem(QString name);

public slots:
    void onLumoMenuItemTriggered(QString name);

public:
    // The maps of the native actions, in menu order, without the wrapper's own items.
    Q_INVOKABLE QVariantList getActions();
    // A hooked name goes to the page; any other runs its default behaviour.
    Q_INVOKABLE void triggerAction(QString action);
    Q_INVOKABLE void show();
    Q_INVOKABLE void adjustMenuSize();
    Q_INVOKABLE void appendMenuItem(QString name, QString text, QString icon, int index);
    Q_INVOKABLE void appendMenuSeperator(int index);
    // Into the sub-menu of the first item named parentName; without one, a new item of
    // that name and text opening a new sub-menu is put at parentIndex first.
    Q_INVOKABLE void appendSubMenuItem(QString name, QString text, QString icon, int index,
                                       QString parentName, QString parentText, int parentIndex);
    Q_INVOKABLE void appendSubMenuSeperator(int index, QString parentName, QString parentText,
                                            int parentIndex);
    Q_INVOKABLE quint32 count();
    Q_INVOKABLE qreal getUid();
    Q_INVOKABLE QString getMenuName();
    Q_INVOKABLE QString getMenuItemName(int index);
    Q_INVOKABLE QString getMenuItemText(int index);
    Q_INVOKABLE bool deleteMenuItem(int index);
    Q_INVOKABLE void HookMenuItem(QString name);
    Q_INVOKABLE void UnHookMenuItem(QString name);
    // First match wins: an item the page added, the folder commands, the report command,
    // then the native action of that name; other names are ignored.
    Q_INVOKABLE void excuteDefaultAction(QString action);

private:
    QVariantList _actionMaps(const QMenu* menu);
    QVariantMap _actionMap(QAction* action);
    // The action's object name, or the name generated for it (the same on every call).
    QString _actionName(QAction* action);
    void _buildWebMenu();
    // The sub-menu that appendSubMenuItem and appendSubMenuSeperator put into; null
    // without one.
    QWidget* _subMenuFor(const QString& parentName, const QString& parentText, int parentIndex);
    void _setAllFoldersExpanded(bool expand);
    // The web menus' seam while the web menu lives; null otherwise.
    lumo::LegacyWebMenus* _webMenus() const;
    quint64 _uid() const;

    std::unique_ptr<GexMenu> m_nativeMenu;
    QMap<QString, QAction*> m_generatedNames;
    QSet<QString> m_appendedNames;
    QSet<QString> m_hookedNames;
    QPointer<QWidget> m_webMenu;
    QString m_name;
    QVariantMap m_info;
};
