/*
 * Records every HTML string inserted through GexTextEdit before passing it on to QTextEdit, so
 * tests can read the insertions in order. resetTextEdits empties the record.
 */
#include "gexfw/textedit.h"

#include <QStringList>

#include "gexfw/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

platform::Recorder<QString, QStringList>& inserted() {
    static auto* r = new platform::Recorder<QString, QStringList>;
    return *r;
}

}  // namespace

GexTextEdit::GexTextEdit(QWidget* parent) : QTextEdit(parent) {}

void GexTextEdit::insertHtml(const QString& html) {
    inserted().record(html);
    QTextEdit::insertHtml(html);
}

namespace gexfw::testing {

QStringList insertedHtml() {
    return inserted().calls();
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetTextEdits() {
    inserted().reset();
}

}  // namespace gexfw::detail
