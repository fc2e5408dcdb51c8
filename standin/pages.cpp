// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/pages.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace ks::standin {

// Fits a document to paper, finds where its pages begin and prints it. The layout is done on a
// clone, so the caller's document keeps its own margins and page size. Printing and page counting
// both use that clone, so pageStarts expects a document that already has a page size.
PageLayout oriented(const PageLayout& layout, bool landscape) {
    PageLayout out = layout;
    // Print Setup turns an upright page; a page that is wide already stays as it is.
    if (landscape && layout.pageWidth < layout.pageHeight) std::swap(out.pageWidth, out.pageHeight);
    return out;
}

std::unique_ptr<QTextDocument> pagedCopy(const QTextDocument& doc, const PageLayout& layout) {
    std::unique_ptr<QTextDocument> copy(doc.clone());
    // Comes before the root frame's format is read: setting the document margin rewrites all four
    // frame margins.
    copy->setDocumentMargin(0);
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    root.setLeftMargin(layoutFromTwips(layout.leftMargin));
    root.setRightMargin(layoutFromTwips(layout.rightMargin));
    root.setTopMargin(layoutFromTwips(layout.topMargin));
    root.setBottomMargin(layoutFromTwips(layout.bottomMargin));
    copy->rootFrame()->setFrameFormat(root);
    copy->setPageSize(
        QSizeF(layoutFromTwips(layout.pageWidth), layoutFromTwips(layout.pageHeight)));
    (void)copy->pageCount();  // lays it out
    return copy;
}

// Entry n is the position of the first line on page n; an empty document still gives one page. The
// half unit absorbs rounding: with height 1000, a line at 999.8 counts as page 1, not 0. A page
// that no line starts on gets the position of the next line found.
QList<int> pageStarts(const QTextDocument& paged) {
    const qreal height = paged.pageSize().height();
    QList<int> starts{0};
    for (QTextBlock b = paged.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* lines = b.layout();
        if (!lines) continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal y = lines->position().y() + line.y();
            // Lines start on or after their page's top: the page is the one y falls in.
            const auto page = static_cast<qsizetype>(std::floor((y + 0.5) / height));
            while (starts.size() <= page) starts.push_back(b.position() + line.textStart());
        }
    }
    return starts;
}

// The size is given upright and the turn separately: 15840 by 12240 twips becomes 8.5 by 11
// inches, Landscape. Margins are zero because pagedCopy has put them in the root frame.
QPageLayout paperOf(const PageLayout& layout) {
    const bool landscape = layout.pageWidth > layout.pageHeight;
    const QSizeF upright(std::min(layout.pageWidth, layout.pageHeight),
                         std::max(layout.pageWidth, layout.pageHeight));
    const QPageSize size(upright / kTwipsPerInch, QPageSize::Inch, QString(),
                         QPageSize::FuzzyMatch);
    return {size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()};
}

int printDocument(const QTextDocument& doc, const PageLayout& layout, QPagedPaintDevice& device) {
    const std::unique_ptr<QTextDocument> paged = pagedCopy(doc, layout);
    device.setPageLayout(paperOf(layout));
    paged->print(&device);
    return static_cast<int>(pageStarts(*paged).size());
}

}  // namespace ks::standin
