// One native context menu of the client's channel window, wrapped for pages and for the
// channel code that fires its commands by name. The wrapper owns the native menu, which
// the client built for a menu name and a context map; it lives as long as the shared
// pointers to it. So far it fires native actions by name; the web menu, the page's own
// items and hooks come with the legacy menu's own work. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

class GexMenu;

class LumoChannelLegacyMenu : public QObject {
    Q_OBJECT
public:
    LumoChannelLegacyMenu(const QString& name, const QVariantMap& info, GexMenu* nativeMenu);
    ~LumoChannelLegacyMenu() override;

    // Runs the item's default behaviour: the native action of that name.
    Q_INVOKABLE void triggerAction(QString action);
    Q_INVOKABLE QString getMenuName() const { return m_name; }

signals:
    void expandCollapseAllFolders(bool bExpand);

private:
    std::unique_ptr<GexMenu> m_nativeMenu;
    QString m_name;
    QVariantMap m_info;
};
