/*
 * Provides light custom widgets: a painted background, a scaled image, a plain label, a flat icon
 * button, a separator line, a fixed spacer, and a container that places children by anchor
 * strings. Images are loaded through GexTheme::getImage. GexAnchorWidget stores each child's
 * anchor as a dynamic property and recomputes every anchored child's geometry on each resize.
 */
#include "gexfw/widgets.h"

#include <QPainter>
#include <QStringList>

#include "gexfw/theme.h"

GexWidget::GexWidget(QWidget* parent) : QWidget(parent) {}

void GexWidget::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void GexWidget::hoverEnterEvent(QEvent*) {}

void GexWidget::hoverLeaveEvent(QEvent*) {}

void GexWidget::enterEvent(QEvent* event) {
    QWidget::enterEvent(event);
    // Hover hooks run only when m_acceptHover is set, and only after the base class has handled
    // the event.
    if (m_acceptHover)
        hoverEnterEvent(event);
}

void GexWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (m_acceptHover)
        hoverLeaveEvent(event);
}

void GexWidget::paintEvent(QPaintEvent* event) {
    // An invalid colour paints no fill.
    if (m_background.isValid())
        QPainter(this).fillRect(rect(), m_background);
    QWidget::paintEvent(event);
}

GexImageWidget::GexImageWidget(QWidget* parent) : QWidget(parent) {}

void GexImageWidget::setImage(const QPixmap& image) {
    m_image = image;
    update();
}

void GexImageWidget::setImagePath(const QString& path) {
    m_path = path;
    setImage(GexTheme::getImage(path));
}

void GexImageWidget::setAcceptedMouseButtons(Qt::MouseButtons buttons) {
    m_buttons = buttons;
    // NoButton makes the widget transparent to mouse events, so clicks reach whatever lies beneath
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents, buttons == Qt::NoButton);
}

void GexImageWidget::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    // The image is scaled to fit inside the widget, keeping its aspect ratio, and centred: a
    // 100x50 image in a 200x200 widget draws at 200x100 from y=50.
    const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_image);
}

GexLabelWidget::GexLabelWidget(QWidget* parent) : QWidget(parent) {}

void GexLabelWidget::setText(const QString& text) {
    m_text = text;
    update();
}

void GexLabelWidget::setTextColor(const QColor& color) {
    m_color = color;
    update();
}

void GexLabelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

GexPushButton::GexPushButton(QWidget* parent) : QPushButton(parent) {
    setFlat(true);
}

void GexPushButton::setIconPath(const QString& path) {
    m_iconPath = path;
    setIcon(QIcon(GexTheme::getImage(path)));
}

GexSeparateLine::GexSeparateLine(QWidget* parent) : GexSeparateLine(Qt::Horizontal, parent) {}

GexSeparateLine::GexSeparateLine(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation) {}

void GexSeparateLine::setLineWidth(int width) {
    m_lineWidth = width;
    update();
}

void GexSeparateLine::setLineColor(const QColor& color) {
    m_color = color;
    update();
}

void GexSeparateLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The line is centred across the other axis: width 2 in a widget 10 pixels high fills rows 4
    // and 5.
    if (m_orientation == Qt::Horizontal)
        painter.fillRect(0, (height() - m_lineWidth) / 2, width(), m_lineWidth, m_color);
    else
        painter.fillRect((width() - m_lineWidth) / 2, 0, m_lineWidth, height(), m_color);
}

GexSpacerItem::GexSpacerItem(int width, int height)
    : QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Fixed) {}

namespace {

const char kAnchorProperty[] = "gexAnchor";

// One edge: its distance from the near side, or from the far side.
struct Edge {
    bool fromFar = false;
    int offset = 0;
    // An offset from the far side counts back from the length: with width 300, "Right:20" gives x
    // = 280, while "Left:20" gives 20.
    int at(int length) const { return fromFar ? length - offset : offset; }
};

// Accepts "Side:offset" with spaces allowed around both parts; any other side name, any other
// number of parts, or a non-integer offset fails.
bool parseEdge(const QString& token, const char* nearSide, const char* farSide, Edge& edge) {
    const QStringList parts = token.split(QLatin1Char(':'));
    bool ok = false;
    if (parts.size() != 2)
        return false;
    edge.offset = parts[1].trimmed().toInt(&ok);
    if (!ok)
        return false;
    const QString side = parts[0].trimmed();
    if (side == QLatin1String(nearSide))
        edge.fromFar = false;
    else if (side == QLatin1String(farSide))
        edge.fromFar = true;
    else
        return false;
    return true;
}

// The anchor holds four "|"-separated edges in the order left, right, top, bottom, for example
// "Left:10|Right:10|Top:0|Bottom:30".
bool parseAnchor(const QString& anchor, Edge edges[4]) {
    const QStringList tokens = anchor.split(QLatin1Char('|'));
    if (tokens.size() != 4)
        return false;
    return parseEdge(tokens[0], "Left", "Right", edges[0]) &&
           parseEdge(tokens[1], "Left", "Right", edges[1]) &&
           parseEdge(tokens[2], "Top", "Bottom", edges[2]) &&
           parseEdge(tokens[3], "Top", "Bottom", edges[3]);
}

}  // namespace

GexAnchorWidget::GexAnchorWidget(QWidget* parent) : QWidget(parent) {}

bool GexAnchorWidget::setAnchor(QWidget* child, const QString& anchor) {
    Edge edges[4];
    // Only direct children are anchored, since _place sets geometry in this widget's coordinates.
    if (!child || child->parentWidget() != this || !parseAnchor(anchor, edges))
        return false;
    child->setProperty(kAnchorProperty, anchor);
    _place(child);
    return true;
}

void GexAnchorWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // _place leaves alone any child without a valid anchor property.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        _place(child);
}

void GexAnchorWidget::_place(QWidget* child) const {
    Edge edges[4];
    if (!parseAnchor(child->property(kAnchorProperty).toString(), edges))
        return;
    const int left = edges[0].at(width());
    const int right = edges[1].at(width());
    const int top = edges[2].at(height());
    const int bottom = edges[3].at(height());
    // Width and height clamp to zero when the edges cross: a left of 250 and a right of 200 give
    // width 0.
    child->setGeometry(left, top, qMax(0, right - left), qMax(0, bottom - top));
}
