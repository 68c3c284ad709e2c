// The UI framework's message boxes.
#pragma once

#include <QFlags>
#include <QString>

class QObject;
class QWidget;

class GexMessageBox {
public:
    enum StandardButton {
        NoButton = 0x00000000,
        Ok = 0x00000400,
        Yes = 0x00004000,
        No = 0x00010000,
        Cancel = 0x00400000,
    };
    Q_DECLARE_FLAGS(StandardButtons, StandardButton)

    // Shows an information or warning box above `parent` without waiting for it; the
    // button pressed goes to `receiver`'s `slot` when both are given. The box deletes
    // itself when closed; the answer is the box.
    static GexMessageBox* informationAsync(QWidget* parent, const QString& title,
                                           const QString& text, StandardButtons buttons,
                                           StandardButton defaultButton, QObject* receiver,
                                           const char* slot);
    static GexMessageBox* warningAsync(QWidget* parent, const QString& title, const QString& text,
                                       StandardButtons buttons, StandardButton defaultButton,
                                       QObject* receiver, const char* slot);
    // Shows an information box above `parent` and waits for a button; the answer is the
    // button pressed.
    static StandardButton information2(QWidget* parent, const QString& title, const QString& text,
                                       StandardButtons buttons = Ok,
                                       StandardButton defaultButton = NoButton);
    // Shows a question above `parent` and waits for a button; the answer is the button
    // pressed.
    static StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                   StandardButtons buttons, StandardButton defaultButton);

private:
    GexMessageBox() = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GexMessageBox::StandardButtons)
