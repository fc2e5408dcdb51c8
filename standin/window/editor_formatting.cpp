// SPDX-License-Identifier: GPL-3.0-or-later
// Character and paragraph formatting of the text area.
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>

#include "standin/window/editor_window.h"

namespace ks::standin {

void EditorWindow::toggleFormat(const QString& name) {
    const QTextCharFormat now = text_->currentCharFormat();
    QTextCharFormat f;
    if (name == QLatin1String("bold")) {
        f.setFontWeight(now.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    } else if (name == QLatin1String("italic")) {
        f.setFontItalic(!now.fontItalic());
    } else if (name == QLatin1String("underline")) {
        f.setFontUnderline(!now.fontUnderline());
    } else if (name == QLatin1String("superscript") || name == QLatin1String("subscript")) {
        const auto want = name == QLatin1String("superscript") ? QTextCharFormat::AlignSuperScript
                                                               : QTextCharFormat::AlignSubScript;
        f.setVerticalAlignment(now.verticalAlignment() == want ? QTextCharFormat::AlignNormal
                                                               : want);
    } else {  // normal
        f.setFontWeight(QFont::Normal);
        f.setFontItalic(false);
        f.setFontUnderline(false);
        f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        f.setFontPointSize(Document::kDefaultPoints);
    }
    text_->mergeCurrentCharFormat(f);
    command(name);
}

void EditorWindow::stepFontSize(int points) {
    double size = text_->currentCharFormat().fontPointSize();
    if (size <= 0) size = Document::kDefaultPoints;
    size = std::clamp(size + points, 4.0, 72.0);
    QTextCharFormat f;
    f.setFontPointSize(size);
    text_->mergeCurrentCharFormat(f);
    command(points < 0 ? QStringLiteral("reduce-font") : QStringLiteral("enlarge-font"),
            QString::number(size));
}

void EditorWindow::setSpacing(int percent, const QString& name) {
    QTextCursor c = text_->textCursor();
    QTextBlockFormat f;
    f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(f);
    command(name);
}

void EditorWindow::setAlignment(Qt::Alignment alignment, const QString& name) {
    text_->setAlignment(alignment);
    command(name);
}

void EditorWindow::pageBreak() {
    QTextCursor c = text_->textCursor();
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.insertBlock(f);
    text_->setTextCursor(c);
    command(QStringLiteral("pagebreak"));
}

}  // namespace ks::standin
