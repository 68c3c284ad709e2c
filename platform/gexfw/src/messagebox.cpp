// Message boxes, recorded for tests.
#include "gexfw/messagebox.h"

#include <QPointer>
#include <QTextCursor>
#include <functional>

#include "gexfw/testing.h"
#include "gexfw/textedit.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

// The boxes made by createMessageBoxDialog that are still alive; reset deletes them.
QList<QPointer<GexMessageBox>>& dialogs() {
    static auto* d = new QList<QPointer<GexMessageBox>>;
    return *d;
}

using Boxes = platform::Recorder<gexfw::testing::ShownBox, QList<gexfw::testing::ShownBox>>;

Boxes& boxes() {
    static auto* b = new Boxes;
    return *b;
}

// What a question answers; GUI thread only, like the boxes.
std::function<GexMessageBox::StandardButton(const gexfw::testing::ShownBox&)>& questionAnswer() {
    static auto* answer =
        new std::function<GexMessageBox::StandardButton(const gexfw::testing::ShownBox&)>;
    return *answer;
}

GexMessageBox* record(const char* kind, QWidget* parent, const QString& title, const QString& text,
                      GexMessageBox::StandardButtons buttons,
                      GexMessageBox::StandardButton defaultButton, QObject* receiver,
                      const char* slot) {
    boxes().record({QString::fromLatin1(kind), parent, title, text, int(buttons),
                    int(defaultButton), receiver, QString::fromLatin1(slot ? slot : "")});
    return nullptr;
}

}  // namespace

// Partly emulated: records the box; shows none and answers null.
GexMessageBox* GexMessageBox::informationAsync(QWidget* parent, const QString& title,
                                               const QString& text, StandardButtons buttons,
                                               StandardButton defaultButton, QObject* receiver,
                                               const char* slot) {
    return record("information", parent, title, text, buttons, defaultButton, receiver, slot);
}

// Partly emulated: records the box; shows none and answers null.
GexMessageBox* GexMessageBox::warningAsync(QWidget* parent, const QString& title,
                                           const QString& text, StandardButtons buttons,
                                           StandardButton defaultButton, QObject* receiver,
                                           const char* slot) {
    return record("warning", parent, title, text, buttons, defaultButton, receiver, slot);
}

// Partly emulated: records the box; shows none and answers Ok.
GexMessageBox::StandardButton GexMessageBox::information2(QWidget* parent, const QString& title,
                                                          const QString& text,
                                                          StandardButtons buttons,
                                                          StandardButton defaultButton) {
    record("information2", parent, title, text, buttons, defaultButton, nullptr, nullptr);
    return Ok;
}

// Partly emulated: the box holds its text child and button texts; it has no buttons.
GexMessageBox* GexMessageBox::createMessageBoxDialog(QWidget* parent, const QString& title,
                                                     const QString& text, const QString& button1,
                                                     const QString& button2, const QString& button3,
                                                     const QSize& size) {
    auto* box = new GexMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->resize(size);
    QStringList buttons;
    for (const QString& button : {button1, button2, button3})
        if (!button.isEmpty())
            buttons << button;
    box->setProperty("buttonTexts", buttons);
    box->setProperty("text", text);
    auto* content = new GexTextEdit(box);
    content->setObjectName(QStringLiteral("textContent"));
    content->setPlainText(text);
    content->moveCursor(QTextCursor::End);
    dialogs() << box;
    return box;
}

// Partly emulated: records the box (kind "asyncDialog", with the text it was made with)
// and shows nothing.
void GexMessageBox::showAsynMessageDialog(GexMessageBox* box, QObject* receiver, const char* slot) {
    if (box)
        record("asyncDialog", box->parentWidget(), box->windowTitle(),
               box->property("text").toString(), NoButton, NoButton, receiver, slot);
}

// Partly emulated: records the box and answers what the test's answer gives (the
// default button without one); the answer may run anything a modal loop could.
GexMessageBox::StandardButton GexMessageBox::question(QWidget* parent, const QString& title,
                                                      const QString& text, StandardButtons buttons,
                                                      StandardButton defaultButton) {
    record("question", parent, title, text, buttons, defaultButton, nullptr, nullptr);
    std::function<StandardButton(const gexfw::testing::ShownBox&)> answer = questionAnswer();
    if (!answer)
        return defaultButton;
    return answer(boxes().calls().constLast());
}

namespace gexfw::testing {

QList<ShownBox> shownBoxes() {
    return boxes().calls();
}

QList<GexMessageBox*> messageDialogs() {
    QList<GexMessageBox*> alive;
    for (const QPointer<GexMessageBox>& box : dialogs())
        if (box)
            alive << box.data();
    return alive;
}

void setQuestionAnswer(std::function<GexMessageBox::StandardButton(const ShownBox&)> answer) {
    questionAnswer() = std::move(answer);
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetMessageBoxes() {
    boxes().reset();
    const QList<QPointer<GexMessageBox>> made = dialogs();
    dialogs().clear();
    for (const QPointer<GexMessageBox>& box : made)
        delete box.data();
    questionAnswer() = nullptr;
}

}  // namespace gexfw::detail
