// Message boxes, recorded for tests.
#include "gexfw/messagebox.h"

#include <functional>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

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

void setQuestionAnswer(std::function<GexMessageBox::StandardButton(const ShownBox&)> answer) {
    questionAnswer() = std::move(answer);
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetMessageBoxes() {
    boxes().reset();
    questionAnswer() = nullptr;
}

}  // namespace gexfw::detail
