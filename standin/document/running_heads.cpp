// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/document/running_heads.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>

namespace ks::standin {

namespace {

// Keeps a document's header and footer as child documents found by object name, and handles the
// page-number field inside them. The field is a single object character marked by its format.
// While a head is edited, PageNumberShown draws it as a placeholder; for paper, withPageNumber()
// swaps it for digits in a copy. copyParagraphs() moves text between documents with the field's
// format intact.
QString nameOf(HeadKind kind) {
    return kind == HeadKind::Header ? QStringLiteral("header") : QStringLiteral("footer");
}

// Both measured and drawn, so the room reserved in the line fits what is painted.
const QString kFieldText = QStringLiteral("(page)");

}  // namespace

// The owner becomes the QObject parent and deletes the head with itself. The object name is the
// key runningHead() searches by, so it must not be changed later.
RunningHead::RunningHead(HeadKind kind, QTextDocument& owner) : QTextDocument(&owner), kind_(kind) {
    setObjectName(nameOf(kind));
    setDefaultFont(owner.defaultFont());
}

// A head holding only a page-number field counts as having text, since the object character is not
// white space. Empty paragraphs and spaces do not count.
bool RunningHead::hasText() const { return !toRawText().trimmed().isEmpty(); }

// Clearing first leaves one empty block, which copyParagraphs() then reuses instead of adding
// another. from must not be this same head, as it would be emptied before the copy. The distance
// and the firstPage flag are kept.
void RunningHead::setContent(const QTextDocument& from) {
    clear();
    copyParagraphs(from, *this);
}

RunningHead* runningHead(const QTextDocument& doc, HeadKind kind) {
    return doc.findChild<RunningHead*>(nameOf(kind), Qt::FindDirectChildrenOnly);
}

RunningHead& makeRunningHead(QTextDocument& doc, HeadKind kind) {
    if (RunningHead* h = runningHead(doc, kind)) return *h;
    return *new RunningHead(kind, doc);
}

// Does nothing when there is no such head. Pointers obtained earlier from runningHead() are
// dangling afterwards.
void removeRunningHead(QTextDocument& doc, HeadKind kind) { delete runningHead(doc, kind); }

void copyParagraphs(const QTextDocument& from, QTextDocument& to) {
    QTextCursor c(&to);
    c.movePosition(QTextCursor::End);
    // An empty document still has one block. The first paragraph goes into it; inserting a block
    // there would leave a blank line on top.
    bool first = to.isEmpty();
    for (QTextBlock b = from.begin(); b.isValid(); b = b.next()) {
        if (first) {
            c.setBlockFormat(b.blockFormat());
            c.setBlockCharFormat(b.charFormat());
            first = false;
        } else {
            c.insertBlock(b.blockFormat(), b.charFormat());
        }
        // Copied fragment by fragment, because each one carries its own character format,
        // including the object type that marks a page number.
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                c.insertText(it.fragment().text(), it.fragment().charFormat());
    }
}

bool isPageNumber(const QTextFormat& f) {
    return f.isCharFormat() && f.objectType() == kPageNumberObject;
}

void insertPageNumber(QTextCursor& cursor) {
    QTextCharFormat f = cursor.charFormat();
    f.setObjectType(kPageNumberObject);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

std::unique_ptr<QTextDocument> withPageNumber(const QTextDocument& head, int number) {
    std::unique_ptr<QTextDocument> copy(head.clone());
    // Back to front, so the positions ahead stay where they were.
    QList<int> fields;
    // Neighbouring fields with equal formats form one fragment, so each character of it is listed
    // by itself: a fragment of length 2 at position 5 gives 5 and 6.
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (isPageNumber(it.fragment().charFormat()))
                for (int i = 0; i < it.fragment().length(); ++i)
                    fields.prepend(it.fragment().position() + i);
    for (const int at : fields) {
        QTextCursor c(copy.get());
        c.setPosition(at);
        c.setPosition(at + 1, QTextCursor::KeepAnchor);
        // With the position just after the field, charFormat() reads the field's own format, so
        // the digits keep its font and colour.
        QTextCharFormat f = c.charFormat();
        // Without the object type the digits are ordinary text and isPageNumber() no longer
        // matches them.
        f.setObjectType(QTextFormat::NoObject);
        c.insertText(QString::number(number), f);
    }
    return copy;
}

void PageNumberShown::install(QTextDocument& doc) {
    auto* shown = new PageNumberShown(&doc);
    // The handler belongs to the layout object, so a document given another layout needs install()
    // again.
    doc.documentLayout()->registerHandler(kPageNumberObject, shown);
}

QSizeF PageNumberShown::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    // Resolving against the default font fills in whatever the format leaves unset. drawObject()
    // must pick its font the same way, or the text would not fit the measured width.
    const QFontMetricsF m(format.toCharFormat().font().resolve(doc->defaultFont()));
    // An inline object stands on the baseline: as high as the text rises above it.
    return {m.horizontalAdvance(kFieldText), m.ascent()};
}

void PageNumberShown::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                 const QTextFormat& format) {
    painter->save();
    painter->setFont(format.toCharFormat().font().resolve(doc->defaultFont()));
    // drawText() with a point takes the baseline, and the bottom of the rectangle is the baseline
    // because its height is the ascent alone.
    painter->drawText(QPointF(rect.left(), rect.bottom()), kFieldText);
    painter->restore();
}

}  // namespace ks::standin
