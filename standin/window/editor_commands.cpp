// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that open a dialog of their own: find and replace, go to page, fonts, indents,
// tabs, page layout, print and print preview; and the ruler, which follows the page and the caret.
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "standin/dialogs/dialogs.h"
#include "standin/dialogs/format_dialogs.h"
#include "standin/dialogs/search_dialogs.h"
#include "standin/document/pages.h"
#include "standin/window/editor_window.h"
#include "standin/window/ruler.h"

namespace ks::standin {

namespace {

// The order left, first line, right is the order Indents is filled in. The text indent counts from
// the left margin, so a hanging indent comes out negative.
Indents indentsOf(const QTextBlockFormat& f) {
    return {twipsFromLayout(f.leftMargin()), twipsFromLayout(f.textIndent()),
            twipsFromLayout(f.rightMargin())};
}

// Two kinds of stop are told apart: a delimiter tab is decimal, and left, right and centre tabs
// become plain stops.
QList<TabStop> stopsOf(const QTextBlockFormat& f) {
    QList<TabStop> out;
    for (const QTextOption::Tab& t : f.tabPositions())
        out.push_back({twipsFromLayout(t.position), t.type == QTextOption::DelimiterTab});
    return out;
}

}  // namespace

// ---- the page

void EditorWindow::setPageLayout(const PageLayout& layout) {
    // Stored before printedPage() is asked for, just as printSetup() sets the orientation before
    // it calls here; the other way round, the width below could still be the old page's.
    doc_.layout = layout;
    // The text wraps where it will on paper.
    const PageLayout page = doc_.printedPage();
    text_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The document margin lies inside the wrap width on both sides, so it is added twice. With a
    // margin of 4 the width grows by 8; without that the lines would be 8 narrower than on paper
    // and break elsewhere.
    text_->setLineWrapColumnOrWidth(static_cast<int>(
        std::lround(layoutFromTwips(page.pageWidth - page.leftMargin - page.rightMargin) +
                    2 * doc_.text().documentMargin())));
    updateRuler();
}

// Pages are counted on a paged copy, so the layout on screen is left alone. The qualified name is
// needed: unqualified, the lookup would stop at this method, which takes no arguments.
QList<int> EditorWindow::pageStarts() const {
    return ks::standin::pageStarts(*pagedCopy(doc_.text(), doc_.printedPage()));
}

// print() and the preview both draw through here, which keeps their pages alike. The result is the
// number of pages printed, which print() reports and the preview ignores.
int EditorWindow::printTo(QPagedPaintDevice& device) const {
    return printDocument(doc_.text(), doc_.printedPage(), device);
}

// ---- find and replace

bool EditorWindow::findFromCaret() {
    const QTextCursor at = text_->textCursor();
    // The search starts at the far end of the selection. A match just found is selected, say from
    // 10 to 15, so the next search starts at 15 whichever end the caret is on, and does not find
    // the same text again.
    const QTextCursor found = findFrom(doc_.text(), std::max(at.position(), at.anchor()), search_);
    if (found.isNull()) {
        report(QStringLiteral("not-found"), search_.what);
        Notice::show(this, QStringLiteral("notFound"), QStringLiteral("Search text not found."));
        return false;
    }
    // The cursor that comes back has the match selected. replace() relies on that selection to
    // know what it may replace.
    text_->setTextCursor(found);
    report(QStringLiteral("found"),
           QStringLiteral("%1 %2").arg(found.selectionStart()).arg(found.selectionEnd()));
    return true;
}

void EditorWindow::find() {
    report(QStringLiteral("find"));
    FindDialog dlg(search_, this);
    if (runDialog(dlg) != QDialog::Accepted) return;
    // Stored even when empty, which leaves findNext() nothing to repeat. A cancelled dialog
    // returns above and keeps the earlier terms.
    search_ = dlg.terms();
    if (!search_.what.isEmpty()) findFromCaret();
}

void EditorWindow::findNext() {
    report(QStringLiteral("find-next"));
    // Nothing searched for yet: nothing to repeat, and no window takes the keys that follow.
    if (search_.what.isEmpty()) {
        status(QStringLiteral("Nothing to find yet: Find asks for the text"));
        return;
    }
    findFromCaret();
}

void EditorWindow::replace() {
    report(QStringLiteral("replace"));
    ReplaceDialog dlg(search_, replaceWith_, this);
    // This runs while the dialog is still open, inside runDialog(). Holding dlg by reference is
    // sound because the connection ends with the dialog, its sender.
    connect(&dlg, &ReplaceDialog::requested, this, [this, &dlg](ReplaceDialog::Action a) {
        // Read again at each request, since the fields can be edited between two presses.
        search_ = dlg.terms();
        replaceWith_ = dlg.replacement();
        if (search_.what.isEmpty()) return;
        if (a == ReplaceDialog::Action::ReplaceAll) {
            // Works on the document as a whole, wherever the caret is, and returns how many it
            // replaced. The notice belongs to the dialog, not the window, because the dialog is
            // still open.
            const int n = replaceAll(doc_.text(), search_, replaceWith_);
            report(QStringLiteral("replaced"), QString::number(n));
            status(QStringLiteral("%1 replaced").arg(n));
            Notice::show(&dlg, QStringLiteral("replacedAll"),
                         n == 0   ? QStringLiteral("Search text not found.")
                         : n == 1 ? QStringLiteral("1 occurrence replaced.")
                                  : QStringLiteral("%1 occurrences replaced.").arg(n));
            return;
        }
        if (a == ReplaceDialog::Action::Replace) {
            QTextCursor c = text_->textCursor();
            // Replaces just a selection that is itself a match. With "cat cat" and the caret at 0,
            // the first press selects 0 to 3; the second replaces that and selects the next "cat".
            if (isMatch(c, search_)) {
                c.insertText(replaceWith_);
                // insertText() leaves the cursor behind the new text, so the search below goes on
                // from there. Replacing "a" with "aa" does not start again inside what was just
                // put in.
                text_->setTextCursor(c);
                report(QStringLiteral("replaced"), QStringLiteral("1"));
            }
        }
        findFromCaret();
    });
    runDialog(dlg);
    // Taken once more however the dialog was closed, so text edited without pressing a button is
    // still there for findNext() and for the next dialog.
    search_ = dlg.terms();
    replaceWith_ = dlg.replacement();
}

// ---- go to page

void EditorWindow::goToPage() {
    report(QStringLiteral("goto-page"));
    GoToPageDialog dlg(this);
    if (runDialog(dlg) != QDialog::Accepted) return;
    const QList<int> starts = pageStarts();
    // Pages go by the numbers they are printed with.
    const int sheet = dlg.page() - doc_.layout.firstPage;
    // With a first page of 5 and three pages, 7 is sheet 2 and is found, while 8 is sheet 3 and is
    // refused with "pages 5 to 7". Page 0 is refused by itself, whatever the first page number is.
    if (dlg.page() == 0 || sheet < 0 || sheet >= starts.size()) {
        report(QStringLiteral("no-page"), dlg.pageBox()->text());
        Notice::show(this, QStringLiteral("noPage"),
                     QStringLiteral("There is no page %1: the document has pages %2 to %3.")
                         .arg(dlg.pageBox()->text().trimmed())
                         .arg(doc_.layout.firstPage)
                         .arg(doc_.layout.firstPage + starts.size() - 1));
        return;
    }
    QTextCursor c = text_->textCursor();
    // The starts are positions in the paged copy, used here in the document itself, so both must
    // hold the same text. Setting the position also drops any selection.
    c.setPosition(starts[sheet]);
    text_->setTextCursor(c);
    text_->ensureCursorVisible();
    report(QStringLiteral("page"), QString::number(dlg.page()));
}

// ---- character and paragraph

void EditorWindow::fonts() {
    report(QStringLiteral("fonts"));
    // The caret's format may set just some of the font's attributes; the rest come from the
    // document's default font, so the dialog starts from a complete one.
    const QFont now = text_->currentCharFormat().font().resolve(doc_.text().defaultFont());
    FontsDialog dlg(now, this);
    dlg.setObjectName(QStringLiteral("fontDialog"));
    dlg.setWindowTitle(QStringLiteral("Fonts"));
    if (runDialog(dlg) != QDialog::Accepted) return;
    const QFont font = dlg.selectedFont();
    QTextCharFormat f;
    f.setFontFamilies(QStringList{font.family()});
    // The single family too: the ODF writer reads that one.
    f.setProperty(QTextFormat::FontFamily, font.family());
    f.setFontPointSize(font.pointSizeF());
    f.setFontWeight(font.weight());
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    // Merging touches just the properties set above, so colour or superscript stays. It changes
    // the selection if there is one, and what is typed next.
    text_->mergeCurrentCharFormat(f);
    report(QStringLiteral("font"),
           QStringLiteral("%1 %2").arg(font.family()).arg(font.pointSizeF()));
}

void EditorWindow::indents() {
    report(QStringLiteral("indents"));
    IndentsDialog dlg(indentsOf(text_->textCursor().blockFormat()), doc_.layout.unit, this);
    if (runDialog(dlg) != QDialog::Accepted) return;
    const Indents in = dlg.indents();
    QTextBlockFormat f;
    f.setLeftMargin(layoutFromTwips(in.left));
    f.setTextIndent(layoutFromTwips(in.firstLine));
    f.setRightMargin(layoutFromTwips(in.right));
    // The dialog started from the caret's paragraph, but the merge reaches all paragraphs in the
    // selection. Alignment, spacing and tab stops are not in f and stay. The cursor is a copy, yet
    // its edits go to the document.
    text_->textCursor().mergeBlockFormat(f);
    report(QStringLiteral("set-indents"),
           QStringLiteral("%1 %2 %3").arg(in.left).arg(in.firstLine).arg(in.right));
    updateRuler();
}

void EditorWindow::tabs() {
    report(QStringLiteral("tabs"));
    TabsDialog dlg(stopsOf(text_->textCursor().blockFormat()), doc_.layout.unit, this);
    if (runDialog(dlg) != QDialog::Accepted) return;
    QList<QTextOption::Tab> tabs;
    QStringList shown;
    for (const TabStop& s : dlg.stops()) {
        tabs.push_back(s.decimal
                           ? QTextOption::Tab(layoutFromTwips(s.position),
                                              QTextOption::DelimiterTab, QLatin1Char('.'))
                           : QTextOption::Tab(layoutFromTwips(s.position), QTextOption::LeftTab));
        // A plain stop at 720 and a decimal one at 1440 are reported as "720,1440d".
        shown << QString::number(s.position) + (s.decimal ? QStringLiteral("d") : QString());
    }
    QTextBlockFormat f;
    // The list replaces the paragraph's old one as a whole, so a stop removed in the dialog
    // disappears, and an empty list clears them all.
    f.setTabPositions(tabs);
    text_->textCursor().mergeBlockFormat(f);
    report(QStringLiteral("set-tabs"), shown.join(QLatin1Char(',')));
    updateRuler();
}

// ---- page layout and print

void EditorWindow::pageLayoutDialog() {
    report(QStringLiteral("page-layout"));
    PageLayoutDialog dlg(doc_.layout, this);
    if (runDialog(dlg) != QDialog::Accepted) return;
    const PageLayout l = dlg.layout();
    // Compared before setPageLayout() overwrites the old layout. Accepting the dialog unchanged
    // does not mark the document as modified.
    if (l != doc_.layout) doc_.text().setModified(true);
    setPageLayout(l);
    report(QStringLiteral("set-page-layout"),
           QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(l.leftMargin)
               .arg(l.rightMargin)
               .arg(l.topMargin)
               .arg(l.bottomMargin)
               .arg(l.firstPage)
               .arg(l.unit == LengthUnit::Inch ? QStringLiteral("inch") : QStringLiteral("cm")));
}

void EditorWindow::printSetup() {
    PageSetup dlg(doc_.landscape, this);
    if (runDialog(dlg) != QDialog::Accepted) return;
    // The page's orientation is saved with every format that keeps a page.
    if (dlg.landscape() != doc_.landscape && doc_.format != DocumentFormat::Text)
        doc_.setModified(true);
    // Set after the comparison above, which needs the old orientation, and before setPageLayout()
    // below, which works out the text width from the printed page.
    doc_.landscape = dlg.landscape();
    const QString o = doc_.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
    report(QStringLiteral("orientation"), o);
    status(QStringLiteral("Orientation: ") + o);
    setPageLayout(doc_.layout);  // the text width follows the page
}

void EditorWindow::print() {
    report(QStringLiteral("print"));
    QPrinter printer;
    printer.setDocName(windowTitle());
    // The origin is then the corner of the paper, not of the printable area, so the document's own
    // margins count from the paper's edge.
    printer.setFullPage(true);
    printer.setPageLayout(paperOf(doc_.printedPage()));  // what the dialog shows
    const int pages = static_cast<int>(pageStarts().size());
    QPrintDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("printDialog"));
    dlg.setMinMax(1, pages);
    dlg.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                   QAbstractPrintDialog::PrintShowPageSize);
    if (runDialog(dlg) != QDialog::Accepted) {
        report(QStringLiteral("print-cancelled"));
        return;
    }
    // By now the dialog has put the chosen printer, range or output file into printer. A file name
    // set there means printing to a file, and it is named in place of the printer.
    const int printed = printTo(printer);
    const QString to =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    report(QStringLiteral("printed"), QStringLiteral("%1 %2").arg(printed).arg(to));
    status(QStringLiteral("Printed %1 page(s) to %2").arg(printed).arg(to));
}

// The pages drawn as print() puts them on paper: the same paper, orientation and page breaks.
void EditorWindow::printPreview() {
    report(QStringLiteral("print-preview"));
    QPrinter printer;
    printer.setDocName(windowTitle());
    printer.setFullPage(true);
    printer.setPageLayout(paperOf(doc_.printedPage()));
    QPrintPreviewDialog dlg(&printer, this);
    dlg.setObjectName(QStringLiteral("printPreview"));
    dlg.setWindowTitle(QStringLiteral("Print Preview"));
    dlg.resize(size());
    // Connected before the dialog runs, because it asks for its pages while it is open, and again
    // when its page settings change.
    connect(&dlg, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* to) { printTo(*to); });
    runDialog(dlg);
}

// ---- ruler

void EditorWindow::toggleRuler() {
    // isHidden() tells whether the ruler itself was hidden, so the answer holds even while the
    // window is not on screen. The caption then names what the next choice will do.
    const bool on = ruler_->isHidden();
    ruler_->setVisible(on);
    menuItem(Command::Ruler)
        ->setText(on ? QStringLiteral("&Ruler Off") : QStringLiteral("&Ruler On"));
    report(on ? QStringLiteral("ruler-on") : QStringLiteral("ruler-off"));
    status(on ? QStringLiteral("Ruler on") : QStringLiteral("Ruler off"));
    // updateRuler() does nothing while the ruler is hidden, so its marks may be out of date and
    // are set again after it is shown.
    updateRuler();
}

void EditorWindow::updateRuler() {
    if (!ruler_ || ruler_->isHidden()) return;
    const QTextBlockFormat f = text_->textCursor().blockFormat();
    // The text's left edge, as the ruler sees it.
    const int origin = text_->viewport()->mapTo(ruler_->parentWidget(), QPoint(0, 0)).x() -
                       ruler_->x() + static_cast<int>(std::lround(doc_.text().documentMargin())) -
                       text_->horizontalScrollBar()->value();
    // With the viewport at 20, the ruler at 5, a margin of 4 and a scroll of 30, origin is 20 - 5
    // + 4 - 30 = -11: the text starts left of the ruler's edge. The ruler's parent must also be an
    // ancestor of the viewport for mapTo() to work.
    ruler_->setMarks(doc_.printedPage(), indentsOf(f), stopsOf(f), origin);
}

}  // namespace ks::standin
