// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/window/text_area.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace ks::standin {

void TextArea::keyPressEvent(QKeyEvent* e) {
    const int before = document()->revision();
    if (e->matches(QKeySequence::InsertParagraphSeparator) && !isReadOnly()) {
        newParagraph();
    } else {
        QTextEdit::keyPressEvent(e);
    }
    if (document()->revision() != before && !e->text().isEmpty()) emit typed(e->text());
}

// Qt's own Enter drops the formats in an empty paragraph, and there even swallows the key when
// the paragraph had a format of its own. Here the new paragraph takes the paragraph's format and
// the character format at the caret, all but a page break: that stays with the paragraph it
// opens, so one break stays one.
void TextArea::newParagraph() {
    QTextCursor c = textCursor();
    QTextBlockFormat block = c.blockFormat();
    block.setPageBreakPolicy(block.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
    if (block.pageBreakPolicy() == QTextFormat::PageBreak_Auto)
        block.clearProperty(QTextFormat::PageBreakPolicy);
    c.insertBlock(block, c.charFormat());
    setTextCursor(c);
    ensureCursorVisible();
}

void TextArea::paintEvent(QPaintEvent* e) {
    QTextEdit::paintEvent(e);
    QPainter p(viewport());
    p.setPen(QPen(palette().text().color(), 1, Qt::DashLine));
    const QPointF shift(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (!(b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) continue;
        const QRectF r = document()->documentLayout()->blockBoundingRect(b).translated(shift);
        if (r.bottom() < 0 || r.top() > viewport()->height()) continue;
        // Across the page just above the paragraph the break starts.
        const qreal y = r.top() + b.blockFormat().topMargin() - 1;
        p.drawLine(QPointF(0, y), QPointF(viewport()->width(), y));
    }
}

}  // namespace ks::standin
