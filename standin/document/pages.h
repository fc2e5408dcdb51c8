// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document cut into pages as Print puts it on paper: the page size and margins of a
// PageLayout, each paragraph's page breaks, lines that do not fit moved to the next page.
// Go To Page and Print both count from here, so their pages are the same.

#include <QList>
#include <memory>

#include "standin/document/page_layout.h"

class QPageLayout;
class QPagedPaintDevice;
class QTextDocument;

namespace ks::standin {

// The layout with an upright page turned on its side when Print Setup says landscape.
PageLayout oriented(const PageLayout& layout, bool landscape);

// A copy of doc laid out on pages of layout (already oriented).
std::unique_ptr<QTextDocument> pagedCopy(const QTextDocument& doc, const PageLayout& layout);

// The position of the first character on each page of a paged copy; never empty.
QList<int> pageStarts(const QTextDocument& paged);

// The paper of layout (already oriented), the whole sheet: the document carries the margins.
QPageLayout paperOf(const PageLayout& layout);

// Prints doc on device, one page of layout (already oriented) to each sheet, with its header
// and footer. Returns the number of pages the document has.
int printDocument(const QTextDocument& doc, const PageLayout& layout, QPagedPaintDevice& device);

}  // namespace ks::standin
