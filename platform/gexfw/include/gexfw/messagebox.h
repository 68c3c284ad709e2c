// The UI framework's message boxes.
#pragma once

#include <QFlags>
#include <QSize>
#include <QString>
#include <QWidget>

class QObject;

// A message box: a window with a title, a text and buttons.
class GexMessageBox : public QWidget {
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
    // A box above `parent` (a window of its own when null) with the title, the text and a
    // button per text that is not empty, of `size`, not shown yet. Its text is in its
    // child "textContent", a GexTextEdit, to which callers may add. The caller shows it
    // with showAsynMessageDialog.
    static GexMessageBox* createMessageBoxDialog(QWidget* parent, const QString& title,
                                                 const QString& text, const QString& button1,
                                                 const QString& button2, const QString& button3,
                                                 const QSize& size);
    // Shows the box without waiting for it; the button pressed goes to `receiver`'s `slot`
    // when both are given. The box deletes itself when closed.
    static void showAsynMessageDialog(GexMessageBox* box, QObject* receiver,
                                      const char* slot = nullptr);
    // Shows a question above `parent` and waits for a button; the answer is the button
    // pressed.
    static StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                   StandardButtons buttons, StandardButton defaultButton);

private:
    explicit GexMessageBox(QWidget* parent = nullptr) : QWidget(parent) {}
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GexMessageBox::StandardButtons)
