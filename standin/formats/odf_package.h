// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page layout in an ODF text package. Qt's ODF writer puts out the text and its formats
// only; the page's size, margins and first page number belong in a styles.xml of their own,
// as the master page every paragraph follows.

#include <QByteArray>

#include "standin/document/page_layout.h"

namespace ks::standin {

// The package odt (a zip archive as Qt's writer makes it) with styles.xml added and listed in
// its manifest, and its content put as other readers take it: line spacing in the attribute the
// format names, a first page number other than 1 on the first paragraph as well. Every entry is
// stored uncompressed. Empty when odt is not a package it can read.
QByteArray odfWithLayout(const QByteArray& odt, const PageLayout& layout);

}  // namespace ks::standin
