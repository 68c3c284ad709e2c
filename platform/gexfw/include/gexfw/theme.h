// The UI framework's theme: pictures by resource path, the client's colour scheme and the
// decoration behind its windows, and the event that tells a window it was re-coloured.
#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QString>

class GexTheme {
public:
    // The picture at a resource path; ":theme/a.png" names the same picture as
    // ":/theme/a.png". A null picture when there is none.
    static QPixmap getImage(const QString& path);

    // The scheme's style number.
    static int themeStyle();
    // The scheme's colour of a type (0 the invalid colour, 1 to 9 from the lightest to the
    // darkest) as 0xAARRGGBB.
    static quint32 getColor(int type);
    // The picture drawn behind the client's windows, and the colour around it.
    static QPixmap decorationImage();
    static QColor decorationBackgroundColor();
};

// Sent to a window after the client re-coloured it; nothing else comes with it.
class GexColorizeEvent : public QEvent {
public:
    static const QEvent::Type EventType;
    GexColorizeEvent() : QEvent(EventType) {}
};

// The colour that a picture reads as, for drawing around it.
// Partly emulated: the mean of the pixels' colours, alpha included.
QColor calculatePerceptualBodyColor(const QImage& image);
