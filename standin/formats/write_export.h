// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Write 3.x documents written by this editor: a QTextDocument and its page become the 128-byte
// pages of the format (header, text, character and paragraph property pages, section
// properties and the font table). The format carries cp1252 text with soft line breaks and
// optional hyphens, one font, size, bold, italic, underline and raised or lowered text per
// character, alignment, indents, line spacing and left or decimal tab stops per paragraph, and
// a header and a footer with page numbers; WriteContent is the document seen through that, and
// what it could not keep is counted in its losses.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "standin/document/page_layout.h"

class QTextDocument;

namespace ks::standin {

struct WriteRun {
    int length = 0;       // characters of the paragraph's text
    QString font;         // family
    int halfPoints = 24;  // size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int position = 0;         // > 0 raised, < 0 lowered
    bool pageNumber = false;  // page-number fields, each a U+0001 of the text

    bool sameLook(const WriteRun& o) const {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold &&
               italic == o.italic && underline == o.underline && position == o.position &&
               pageNumber == o.pageNumber;
    }
    bool operator==(const WriteRun&) const = default;
};

struct WriteTab {
    int position = 0;  // twips from the left indent's origin
    bool decimal = false;
    bool operator==(const WriteTab&) const = default;
};

struct WriteParagraph {
    // Only characters cp1252 has, tabs, line breaks (U+2028) and optional hyphens (U+00AD)
    // included.
    QString text;
    QList<WriteRun> runs;
    bool pageBreakBefore = false;
    int alignment = 0;   // 0 left, 1 centre, 2 right, 3 justified
    int leftIndent = 0;  // twips
    int rightIndent = 0;
    int firstLine = 0;     // relative to the left indent
    int lineHeight = 240;  // twips: 240 single, 360 one and a half, 480 double
    QList<WriteTab> tabs;
    WriteRun mark;  // the look of its end, and of its page break, when it has no text
    bool operator==(const WriteParagraph&) const = default;
};

// What the format cannot carry, counted.
struct WriteLosses {
    int outsideCp1252 = 0;  // characters written as '?'
    int pictures = 0;       // left out
    int struckOut = 0;      // characters that lose their strike-out
    int tabKinds = 0;       // centred and right tab stops written as left ones
    int extraTabs = 0;      // tab stops past the fourteenth, left out
    int headBreaks = 0;     // page breaks in a header or footer, left out

    bool any() const {
        return outsideCp1252 || pictures || struckOut || tabKinds || extraTabs || headBreaks;
    }
    // One line per kind of loss, for the question asked before saving.
    QStringList describe() const;
    bool operator==(const WriteLosses&) const = default;
};

// A header or footer: paragraphs stored before the body's, marked as running heads.
struct WriteHead {
    QList<WriteParagraph> paragraphs;  // none: the document has no such head
    bool firstPage = false;
    int distance = 1080;  // twips from the paper's top (header) or bottom (footer) edge
    bool operator==(const WriteHead&) const = default;
};

struct WriteContent {
    QList<WriteParagraph> paragraphs;
    WriteHead header;
    WriteHead footer;
    PageLayout layout;
    WriteLosses losses;
    bool operator==(const WriteContent&) const = default;
};

inline constexpr int kWriteMaxTabs = 14;
// Page numbers in the file are 16 bits wide: a document is at most this many 128-byte pages.
inline constexpr int kWriteMaxPages = 0xFFFF;

// The document as the format keeps it.
WriteContent writeContentOf(const QTextDocument& doc, const PageLayout& layout);

// The bytes of a Write 3.x document holding content; empty when the content is too large for
// the format.
QByteArray encodeWrite(const WriteContent& content);

inline QByteArray exportWrite(const QTextDocument& doc, const PageLayout& layout) {
    return encodeWrite(writeContentOf(doc, layout));
}

// Where two contents differ, in words; empty when they are the same.
QString firstDifference(const WriteContent& expected, const WriteContent& actual);

}  // namespace ks::standin
