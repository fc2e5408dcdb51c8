// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextEdit>

class QKeyEvent;
class QPaintEvent;

namespace ks::standin {

// The text area; reports the text each key event put into the document, and draws a line
// where a page break is.
class TextArea : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;
signals:
    void typed(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void newParagraph();
};

}  // namespace ks::standin
