// The UI framework's plain widgets, as layout files name them: boxes with a background,
// images, labels, buttons, separating lines, spacers and a widget that places its
// children by anchors. Partly emulated: only what the layout files of this library set,
// drawn plainly. GUI thread only.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QString>
#include <QWidget>

// A box: its children go into the box layout a layout file gives it (no margins and no
// spacing unless the file sets them). Fills its background when one is set and can
// report the mouse entering and leaving it.
class GexWidget : public QWidget {
    Q_OBJECT
public:
    explicit GexWidget(QWidget* parent = nullptr);

    // An invalid colour draws no background.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    // How a press on the widget drags its window; kept, not acted on.
    void setDragPolicy(int policy) { m_dragPolicy = policy; }
    int dragPolicy() const { return m_dragPolicy; }
    // Off until set: only then do hoverEnterEvent and hoverLeaveEvent run.
    void setAcceptHoverEvents(bool accept) { m_acceptHover = accept; }
    bool acceptHoverEvents() const { return m_acceptHover; }

protected:
    virtual void hoverEnterEvent(QEvent* event);
    virtual void hoverLeaveEvent(QEvent* event);
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
    int m_dragPolicy = 0;
    bool m_acceptHover = false;
};

// Shows one picture, scaled into the widget with its proportions kept.
class GexImageWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString image READ imagePath WRITE setImagePath)
public:
    explicit GexImageWidget(QWidget* parent = nullptr);

    void setImage(const QPixmap& image);
    QPixmap image() const { return m_image; }
    // Loads the picture through the theme (GexTheme::getImage).
    void setImagePath(const QString& path);
    QString imagePath() const { return m_path; }
    // With no button accepted, presses go to the widget below.
    void setAcceptedMouseButtons(Qt::MouseButtons buttons);
    Qt::MouseButtons acceptedMouseButtons() const { return m_buttons; }

signals:
    // The widget was clicked. Partly emulated: only invoking it by name raises it.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_image;
    QString m_path;
    Qt::MouseButtons m_buttons = Qt::AllButtons;
};

// One line of text, left-aligned and centred vertically.
class GexLabelWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit GexLabelWidget(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color{Qt::black};
};

class GexPushButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString styleId READ styleId WRITE setStyleId)
    Q_PROPERTY(QString buttonStyle READ buttonStyle WRITE setButtonStyle)
public:
    explicit GexPushButton(QWidget* parent = nullptr);

    // The theme's look of the button; kept, drawn plainly.
    void setStyleId(const QString& id) { m_styleId = id; }
    QString styleId() const { return m_styleId; }
    // Flags such as "ButtonTextBesideIcon|ButtonIconColorable"; kept, drawn plainly.
    void setButtonStyle(const QString& style) { m_buttonStyle = style; }
    QString buttonStyle() const { return m_buttonStyle; }
    // The icon, loaded through the theme.
    void setIconPath(const QString& path);
    QString iconPath() const { return m_iconPath; }

private:
    QString m_styleId;
    QString m_buttonStyle;
    QString m_iconPath;
};

// A horizontal or vertical line of a given width and colour, centred in the widget.
class GexSeparateLine : public QWidget {
    Q_OBJECT
public:
    explicit GexSeparateLine(QWidget* parent = nullptr);
    GexSeparateLine(Qt::Orientation orientation, QWidget* parent);

    Qt::Orientation orientation() const { return m_orientation; }
    void setLineWidth(int width);
    int lineWidth() const { return m_lineWidth; }
    void setLineColor(const QColor& color);
    QColor lineColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    int m_lineWidth = 1;
    QColor m_color{Qt::gray};
};

// Empty room of a fixed width and height in a box; a side given as 0 takes no room.
class GexSpacerItem : public QSpacerItem {
public:
    GexSpacerItem(int width, int height);
};

// Places each child by its anchor text: "Left:a|Right:b|Top:c|Bottom:d" pins the child's
// edges to the widget's edges, "Left:15|Left:24" puts both of its horizontal edges at
// those distances from the left edge, and so on. Children without an anchor keep their
// place.
class GexAnchorWidget : public QWidget {
    Q_OBJECT
public:
    explicit GexAnchorWidget(QWidget* parent = nullptr);

    // False, and the child left as it is, when the text does not give both edges of
    // both directions.
    bool setAnchor(QWidget* child, const QString& anchor);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _place(QWidget* child) const;
};
