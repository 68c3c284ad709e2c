// The UI framework's text box.
#pragma once

#include <QString>
#include <QTextEdit>

class GexTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit GexTextEdit(QWidget* parent = nullptr);

    // Inserts HTML at the cursor. Partly emulated: also recorded for tests.
    void insertHtml(const QString& html);
};
