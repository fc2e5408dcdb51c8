// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page layout in an ODF text package. Qt's ODF writer puts out the text and its formats
// only; the page's size, margins and first page number belong in a styles.xml of their own,
// as the master page every paragraph follows.

#include <QByteArray>
#include <optional>

#include "standin/document/page_layout.h"

namespace ks::standin {

// A header or footer for the page: its paragraphs as a package Qt's writer made of them alone,
// each page-number field written as pageField, a text found nowhere else in them.
struct OdfHead {
    QByteArray odt;
    QByteArray pageField;
    bool firstPage = false;  // printed on the first page too
    int distance = 0;        // twips from the paper's top (header) or bottom (footer) edge
};
struct OdfHeads {
    std::optional<OdfHead> header;
    std::optional<OdfHead> footer;
};

// The package odt (a zip archive as Qt's writer makes it) with styles.xml added and listed in
// its manifest, and its content put as other readers take it: line spacing in the attribute the
// format names, a first page number other than 1 on the first paragraph as well. The header and
// footer go in the master page, the page field as the format's own; when one is left off the
// first page, the first page has a master page of its own. Every entry is stored uncompressed.
// Empty when odt or a head is not a package it can read.
QByteArray odfWithLayout(const QByteArray& odt, const PageLayout& layout,
                         const OdfHeads& heads = {});

}  // namespace ks::standin
