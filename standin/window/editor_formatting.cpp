// SPDX-License-Identifier: GPL-3.0-or-later
// Character and paragraph formatting of the text area.
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>

#include "standin/window/editor_window.h"

namespace ks::standin {

// Restyles the text area in answer to the Character and Paragraph commands. Most changes are built
// as an empty format holding just the properties to change, then merged, so the other properties
// of the text survive. Character formats go through the text area's current format, paragraph
// formats through a copy of its cursor, which edits the same document. Each command also reports
// its name to listeners.
void EditorWindow::toggleFormat(CharStyle style) {
    // The format at the caret decides for a whole selection, so a mixed one ends up uniform.
    const QTextCharFormat now = text_->currentCharFormat();
    QTextCharFormat f;
    QString name;
    switch (style) {
        case CharStyle::Bold:
            // Any weight above Normal counts as bold: DemiBold goes to Normal, not to Bold.
            f.setFontWeight(now.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
            name = QStringLiteral("bold");
            break;
        case CharStyle::Italic:
            f.setFontItalic(!now.fontItalic());
            name = QStringLiteral("italic");
            break;
        case CharStyle::Underline:
            f.setFontUnderline(!now.fontUnderline());
            name = QStringLiteral("underline");
            break;
        case CharStyle::Superscript:
        case CharStyle::Subscript: {
            const bool up = style == CharStyle::Superscript;
            const auto want =
                up ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript;
            // Both styles share one property, so Superscript on subscript text switches straight
            // to superscript.
            f.setVerticalAlignment(now.verticalAlignment() == want ? QTextCharFormat::AlignNormal
                                                                   : want);
            name = up ? QStringLiteral("superscript") : QStringLiteral("subscript");
            break;
        }
        case CharStyle::Normal:
            // A merge skips unset properties, so each one to be reset must be set explicitly; the
            // font family is kept.
            f.setFontWeight(QFont::Normal);
            f.setFontItalic(false);
            f.setFontUnderline(false);
            f.setVerticalAlignment(QTextCharFormat::AlignNormal);
            f.setFontPointSize(Document::kDefaultPoints);
            name = QStringLiteral("normal");
            break;
    }
    text_->mergeCurrentCharFormat(f);
    report(name);
}

void EditorWindow::stepFontSize(int points) {
    double size = text_->currentCharFormat().fontPointSize();
    // Qt gives 0 when the text has no point size of its own.
    if (size <= 0) size = Document::kDefaultPoints;
    // At the limits the step is shortened: 5 - 2 gives 4, and 71 + 2 gives 72.
    size = std::clamp(size + points, 4.0, 72.0);
    QTextCharFormat f;
    f.setFontPointSize(size);
    text_->mergeCurrentCharFormat(f);
    report(points < 0 ? QStringLiteral("reduce-font") : QStringLiteral("enlarge-font"),
           QString::number(size));
}

void EditorWindow::setSpacing(int percent, const QString& name) {
    QTextCursor c = text_->textCursor();
    QTextBlockFormat f;
    f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(f);
    report(name);
}

void EditorWindow::paragraphNormal() {
    report(QStringLiteral("paragraph-normal"));
    QTextCursor c = text_->textCursor();
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignLeft);
    f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    f.setLeftMargin(0);
    f.setRightMargin(0);
    f.setTextIndent(0);
    c.mergeBlockFormat(f);
    // The caret has not moved, so the ruler is refreshed directly.
    updateRuler();
}

void EditorWindow::setAlignment(Qt::Alignment alignment, const QString& name) {
    text_->setAlignment(alignment);
    report(name);
}

void EditorWindow::pageBreak() {
    QTextCursor c = text_->textCursor();
    // Starts from the current paragraph's format, so the new one keeps its alignment, spacing and
    // indents.
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(f);
    text_->setTextCursor(c);
    report(QStringLiteral("pagebreak"));
}

void EditorWindow::optionalHyphen() {
    text_->textCursor().insertText(QString(QChar::SoftHyphen));
    report(QStringLiteral("optional-hyphen"));
}

}  // namespace ks::standin
