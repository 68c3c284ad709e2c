// The entries of a web pop-up menu: the item interface the menu drives, the text item
// and the separator. GUI thread only; an item belongs to the menu it is inserted into.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>

#include "gexfw/widgets.h"
#include "roomweb/pages/webmenu/webmenu.h"

class GexImageWidget;
class GexLabelWidget;
class GexSeparateLine;

namespace MenuForWeb {

// What a menu asks of each of its entries.
class IWebMenuItem {
public:
    virtual ~IWebMenuItem() = default;

    virtual bool setItemData(const QString& name, const QString& text, const QString& iconPath,
                             Quarn2WebMenu* subMenu) = 0;
    virtual int widthHint() const = 0;
    virtual int heightHint() const = 0;
    virtual void setItemWidth(int width) = 0;
    // Ends the hover state and hides an open sub-menu.
    virtual void leave() = 0;
    virtual void setChecked(bool checked) = 0;
    virtual void setItemEnabled(bool enabled) = 0;
    virtual void setHovered(bool hovered) = 0;
    virtual bool isItemEnabled() const = 0;
    virtual bool isChecked() const = 0;
    // Separators are skipped by the keyboard.
    virtual bool isSeparator() const = 0;
    virtual void openSubMenu() = 0;
    virtual void trigger() = 0;
    virtual Quarn2WebMenu* subMenu() const = 0;
    virtual void setOwner(quint64 uid) = 0;
    virtual QString name() const = 0;
    virtual QString text() const = 0;
};

// The widget side shared by every kind of entry: the two signals the menu listens to.
class WebMenuItemWidget : public GexWidget, public IWebMenuItem {
    Q_OBJECT
public:
    explicit WebMenuItemWidget(QWidget* parent = nullptr);

signals:
    void menuItemTriggered(const QString& name);
    void menuItemHoverEnter(MenuForWeb::IWebMenuItem* menuItem);

protected:
    // Fills the entry with the widget of the layout file at `path`; null when the file
    // cannot be made.
    QWidget* loadLayout(const char* path, Qt::Alignment alignment = {});
};

// An entry with an optional icon (or check mark), its text and, with a sub-menu, an
// arrow. Its sub-menu is closed with it.
class Quarn2WebMenuItem : public WebMenuItemWidget {
    Q_OBJECT
public:
    explicit Quarn2WebMenuItem(QWidget* parent = nullptr);
    ~Quarn2WebMenuItem() override;

    bool setItemData(const QString& name, const QString& text, const QString& iconPath,
                     Quarn2WebMenu* subMenu) override;
    int widthHint() const override;
    int heightHint() const override;
    void setItemWidth(int width) override;
    void leave() override;
    void setChecked(bool checked) override;
    void setItemEnabled(bool enabled) override;
    void setHovered(bool hovered) override;
    bool isItemEnabled() const override { return m_enabled; }
    bool isChecked() const override { return m_checked; }
    bool isSeparator() const override { return false; }
    void openSubMenu() override;
    void trigger() override;
    Quarn2WebMenu* subMenu() const override { return m_subMenu; }
    // A text item has no use for the owner.
    void setOwner(quint64) override {}
    QString name() const override { return m_name; }
    QString text() const override { return m_text; }

protected:
    void hoverEnterEvent(QEvent* event) override;
    void hoverLeaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void _showArrow(bool hovered);

    QPointer<Quarn2WebMenu> m_subMenu;
    int m_textWidth = 0;
    QString m_name;
    QString m_text;
    bool m_checked = false;
    bool m_enabled = true;
    QPixmap m_icon;
    GexImageWidget* m_iconWidget = nullptr;
    GexLabelWidget* m_label = nullptr;
    GexImageWidget* m_arrow = nullptr;
};

// A thin line between groups of entries; it never takes the selection.
class Quarn2WebMenuSepeartorItem : public WebMenuItemWidget {
    Q_OBJECT
public:
    explicit Quarn2WebMenuSepeartorItem(QWidget* parent = nullptr);

    bool setItemData(const QString& name, const QString& text, const QString& iconPath,
                     Quarn2WebMenu* subMenu) override;
    int widthHint() const override { return 0; }
    int heightHint() const override;
    void setItemWidth(int width) override;
    void leave() override {}
    void setChecked(bool) override {}
    void setItemEnabled(bool) override {}
    void setHovered(bool) override {}
    bool isItemEnabled() const override { return false; }
    bool isChecked() const override { return false; }
    bool isSeparator() const override { return true; }
    void openSubMenu() override {}
    void trigger() override {}
    Quarn2WebMenu* subMenu() const override { return nullptr; }
    void setOwner(quint64) override {}
    QString name() const override { return m_name; }
    QString text() const override { return m_text; }

private:
    GexSeparateLine* m_line = nullptr;
    QString m_name;
    QString m_text;
};

}  // namespace MenuForWeb
