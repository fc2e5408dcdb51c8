// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/document/pages.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "standin/document/running_heads.h"

namespace ks::standin {

namespace {

// Cuts a document into pages and prints them. pagedCopy() lays a clone out at the page size, so
// the document itself is never reflowed. pageStarts() reads the page breaks off that clone, and
// printDocument() uses both, then adds the running heads it finds on the original. Lengths arrive
// in twips and are converted to layout units on the way in. Text without a colour of its own is
// painted black through onPaper(), whatever the application's palette.
QAbstractTextDocumentLayout::PaintContext onPaper(const QRectF& clip = {}) {
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    ctx.clip = clip;
    return ctx;
}

// The head of the page with this number, between the page's side margins: a header from its
// distance below the paper's top edge, a footer from its distance above the bottom edge.
void drawHead(QPainter& painter, const RunningHead& head, const PageLayout& layout, int number) {
    const std::unique_ptr<QTextDocument> text = withPageNumber(head, number);
    text->setDocumentMargin(0);
    // With the default layout this is 12240 - 1800 - 1800 = 8640 twips, or 576 units.
    text->setTextWidth(layoutFromTwips(layout.pageWidth - layout.leftMargin - layout.rightMargin));
    // This is the top of the head's text in both cases, and the text runs down from it. At the
    // default distance of 1080, a header starts 72 units down the page and a footer at 15840 -
    // 1080 = 14760 twips, or 984 units.
    const int top =
        head.kind() == HeadKind::Header ? head.distance : layout.pageHeight - head.distance;
    painter.save();
    painter.translate(layoutFromTwips(layout.leftMargin), layoutFromTwips(top));
    text->documentLayout()->draw(&painter, onPaper());
    painter.restore();
}

}  // namespace

// Only width and height are swapped; each margin stays with its own side. A square page is
// returned unchanged.
PageLayout oriented(const PageLayout& layout, bool landscape) {
    PageLayout out = layout;
    // Print Setup turns an upright page; a page that is wide already stays as it is.
    if (landscape && layout.pageWidth < layout.pageHeight) std::swap(out.pageWidth, out.pageHeight);
    return out;
}

std::unique_ptr<QTextDocument> pagedCopy(const QTextDocument& doc, const PageLayout& layout) {
    std::unique_ptr<QTextDocument> copy(doc.clone());
    // The document margin would add to the frame margins set below, so it is zeroed and the
    // layout's margins count alone.
    copy->setDocumentMargin(0);
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    root.setLeftMargin(layoutFromTwips(layout.leftMargin));
    root.setRightMargin(layoutFromTwips(layout.rightMargin));
    root.setTopMargin(layoutFromTwips(layout.topMargin));
    root.setBottomMargin(layoutFromTwips(layout.bottomMargin));
    copy->rootFrame()->setFrameFormat(root);
    // A page height is what makes Qt break the text into pages; without one it would be a single
    // endless page.
    copy->setPageSize(
        QSizeF(layoutFromTwips(layout.pageWidth), layoutFromTwips(layout.pageHeight)));
    (void)copy->pageCount();  // lays it out
    return copy;
}

// Needs a document with a page size, as pagedCopy() returns, because the height is used as a
// divisor.
QList<int> pageStarts(const QTextDocument& paged) {
    const qreal height = paged.pageSize().height();
    QList<int> starts{0};
    for (QTextBlock b = paged.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* lines = b.layout();
        if (!lines) continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // The line's y is relative to its block, so the block's position is added to get a
            // place in the whole document. The half unit below absorbs rounding: at a page height
            // of 1056, a line at 1055.8 counts as page 1, not page 0. If a line lands more than
            // one page further on, the skipped pages get that line's position too.
            const qreal y = lines->position().y() + line.y();
            // Lines start on or after their page's top: the page is the one y falls in.
            const auto page = static_cast<qsizetype>(std::floor((y + 0.5) / height));
            while (starts.size() <= page) starts.push_back(b.position() + line.textStart());
        }
    }
    return starts;
}

QPageLayout paperOf(const PageLayout& layout) {
    const bool landscape = layout.pageWidth > layout.pageHeight;
    // QPageSize describes the upright sheet and the orientation turns it, so a 15840 by 12240
    // layout becomes 8.5 by 11 inches, landscape.
    const QSizeF upright(std::min(layout.pageWidth, layout.pageHeight),
                         std::max(layout.pageWidth, layout.pageHeight));
    const QPageSize size(upright / kTwipsPerInch, QPageSize::Inch, QString(),
                         QPageSize::FuzzyMatch);
    return {size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()};
}

// The result counts the pages of the whole document, even when the device's page ranges print only
// some of them.
int printDocument(const QTextDocument& doc, const PageLayout& layout, QPagedPaintDevice& device) {
    const std::unique_ptr<QTextDocument> paged = pagedCopy(doc, layout);
    // Set before any painting starts, so that the first sheet already has this paper.
    device.setPageLayout(paperOf(layout));
    const int pages = static_cast<int>(pageStarts(*paged).size());
    QList<const RunningHead*> heads;
    // Looked up on doc, because clone() does not copy child objects and the paged copy has no
    // heads. Heads without text are dropped here, which lets a document with only blank ones take
    // the simple path below.
    for (const HeadKind k : {HeadKind::Header, HeadKind::Footer})
        if (const RunningHead* h = runningHead(doc, k); h && h->hasText()) heads.append(h);
    if (heads.isEmpty()) {
        // The copy already has a page size, so Qt keeps these page breaks instead of laying the
        // text out again.
        paged->print(&device);
        return pages;
    }
    // Page by page as QTextDocument::print does, with the heads drawn on each page.
    QPainter painter(&device);
    const QSizeF page = paged->pageSize();
    // From here on, drawing is in layout units: a page 816 units wide on a device 2550 pixels wide
    // is scaled by 3.125.
    painter.scale(device.width() / page.width(), device.height() / page.height());
    const QPageRanges ranges = device.pageRanges();
    bool first = true;
    for (int i = 0; i < paged->pageCount(); ++i) {
        // Page ranges count from 1 by place in the document, whatever number layout.firstPage
        // gives the first page.
        if (!ranges.isEmpty() && !ranges.contains(i + 1)) continue;
        // A new sheet is asked for only between printed pages, so pages outside the ranges leave
        // no blank sheets.
        if (!first) device.newPage();
        first = false;
        // The layout is one tall strip with page i starting at i times the page height. The strip
        // is moved up by that much, and the clip, given in strip coordinates, must follow the
        // move.
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        paged->documentLayout()->draw(&painter, onPaper(view));
        painter.restore();
        // Drawn after the restore, in coordinates of the sheet. With layout.firstPage 5, the page
        // at i = 2 shows 7. A head's own firstPage flag concerns the document's first page, not
        // the first sheet printed.
        for (const RunningHead* h : heads)
            if (i > 0 || h->firstPage) drawHead(painter, *h, layout, layout.firstPage + i);
    }
    return pages;
}

}  // namespace ks::standin
