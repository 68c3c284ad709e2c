// The UI framework's menu: a QMenu whose actions are found by object name.
#pragma once

#include <QMenu>
#include <QString>

class QAction;

class GexMenu : public QMenu {
    Q_OBJECT
public:
    explicit GexMenu(QWidget* parent = nullptr);
    ~GexMenu() override;

    // The first action of that object name, in menu order, its sub-menus searched where
    // they stand; null when there is none.
    QAction* actionByName(const QString& name) const;
};
