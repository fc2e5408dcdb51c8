// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What Qt's own writers leave out of a document: the page layout and each paragraph's tab
// stops in HTML (kept in the head, where a browser also finds the page size and margins as
// an @page rule), and the font family the ODF writer reads.

#include <QByteArray>
#include <memory>

#include "standin/document/page_layout.h"

class QTextDocument;

namespace ks::standin {

// The HTML of doc with the page layout and the tab stops in its head.
QByteArray htmlWithLayout(const QTextDocument& doc, const PageLayout& layout);

// Takes back from the bytes of HTML written by htmlWithLayout what the HTML reader does not:
// the tab stops into doc (read from the same bytes) and the page layout. Returns false when the
// bytes hold no page layout (layout is then left as it is).
bool readHtmlLayout(const QByteArray& bytes, QTextDocument& doc, PageLayout& layout);

// A copy of doc whose text formats name their font the way the ODF writer reads it.
std::unique_ptr<QTextDocument> forOdf(const QTextDocument& doc);

}  // namespace ks::standin
