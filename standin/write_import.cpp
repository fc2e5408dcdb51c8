// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/write_import.h"

#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <libwps/libwps.h>

#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace ks::standin {

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGString;

// Reads word-processor files into a QTextDocument through libwps and looks for content that did
// not come across. importDocument detects the format, then has the library call a DocumentBuilder,
// which turns paragraph, span and text callbacks into edits through one cursor and notes what it
// leaves out. For a Write file with nothing noted, writeStructureProblem then walks the raw bytes,
// and its finding becomes the missing text of the result. Between callbacks, the builder's fields
// carry the current character format, the depth of hidden parts and a line height waiting for its
// first span.
QString str(const RVNGPropertyList& p, const char* key) {
    const librevenge::RVNGProperty* v = p[key];
    return v ? QString::fromUtf8(v->getStr().cstr()) : QString();
}

// A length in twips: librevenge gives font sizes in points and other lengths in inches.
double twips(const librevenge::RVNGProperty* v) {
    // An absent property counts as 0; a caller that must tell absent from zero tests the property
    // itself first, as page() does.
    if (!v) return 0;
    const QString s = QString::fromUtf8(v->getStr().cstr());
    // The unit is read from the text form: "12pt" gives 12 * 20 = 240 twips, while a length of
    // 1.25 inches gives 1800.
    if (s.endsWith(QLatin1String("pt"))) return v->getDouble() * 20;
    if (s.endsWith(QLatin1String("twip"))) return v->getDouble();
    return v->getDouble() * kTwipsPerInch;
}
double twips(const RVNGPropertyList& p, const char* key) { return twips(p[key]); }
double points(const RVNGPropertyList& p, const char* key) { return twips(p, key) / 20; }
// Rounds instead of truncating, so an inch value that comes out as 1799.9999 still becomes 1800.
int roundTwips(double t) { return static_cast<int>(std::lround(t)); }

// Builds the document from the library's callbacks. Headers and footers have no place in a
// single text area and are left out; every other piece of text lands in the body.
class DocumentBuilder : public librevenge::RVNGTextInterface {
public:
    // The cursor starts at position 0 and the builder never clears doc, so anything already there
    // ends up behind the imported text.
    explicit DocumentBuilder(QTextDocument& doc) : cursor_(&doc) {}

    PageLayout layout;
    QStringList missing;  // what was left out

    void setDocumentMetaData(const RVNGPropertyList&) override {}
    void startDocument(const RVNGPropertyList&) override {}
    void endDocument() override {}
    void definePageStyle(const RVNGPropertyList&) override {}
    void defineEmbeddedFont(const RVNGPropertyList&) override {}
    void openPageSpan(const RVNGPropertyList& p) override { page(p); }
    void closePageSpan() override {}
    void openHeader(const RVNGPropertyList&) override { hide(QStringLiteral("a header")); }
    void closeHeader() override { --hidden_; }
    void openFooter(const RVNGPropertyList&) override { hide(QStringLiteral("a footer")); }
    void closeFooter() override { --hidden_; }
    void defineParagraphStyle(const RVNGPropertyList&) override {}
    void openParagraph(const RVNGPropertyList& p) override { paragraph(p); }
    void closeParagraph() override {}
    void defineCharacterStyle(const RVNGPropertyList&) override {}
    void openSpan(const RVNGPropertyList& p) override { span(p); }
    // Text that arrives between spans is therefore plain and does not inherit the last span's
    // look.
    void closeSpan() override { format_ = QTextCharFormat(); }
    void openLink(const RVNGPropertyList&) override {}
    void closeLink() override {}
    void defineSectionStyle(const RVNGPropertyList&) override {}
    void openSection(const RVNGPropertyList&) override {}
    void closeSection() override {}
    void insertTab() override { text(QStringLiteral("\t")); }
    void insertSpace() override { text(QStringLiteral(" ")); }
    void insertText(const RVNGString& t) override { text(QString::fromUtf8(t.cstr())); }
    // A line separator stays inside the block, whereas a newline passed to insertText would start
    // a new paragraph.
    void insertLineBreak() override { text(QString(QChar::LineSeparator)); }
    void insertField(const RVNGPropertyList& p) override {
        // A page number becomes a literal "#"; other fields insert nothing and are not noted in
        // missing.
        if (str(p, "librevenge:field-type") == QLatin1String("text:page-number"))
            text(QStringLiteral("#"));
    }
    void openOrderedListLevel(const RVNGPropertyList&) override {}
    void openUnorderedListLevel(const RVNGPropertyList&) override {}
    void closeOrderedListLevel() override {}
    void closeUnorderedListLevel() override {}
    // The list level callbacks do nothing, so a list item arrives as an ordinary paragraph without
    // bullet or number.
    void openListElement(const RVNGPropertyList& p) override { paragraph(p); }
    void closeListElement() override {}
    // Notes are written in the body where they are referenced, in square brackets; endnotes are
    // treated the same way.
    void openFootnote(const RVNGPropertyList&) override { text(QStringLiteral(" [")); }
    void closeFootnote() override { text(QStringLiteral("]")); }
    void openEndnote(const RVNGPropertyList&) override { text(QStringLiteral(" [")); }
    void closeEndnote() override { text(QStringLiteral("]")); }
    void openComment(const RVNGPropertyList&) override { hide(QStringLiteral("a comment")); }
    void closeComment() override { --hidden_; }
    void openTextBox(const RVNGPropertyList&) override {}
    void closeTextBox() override {}
    void openTable(const RVNGPropertyList&) override {}
    void openTableRow(const RVNGPropertyList&) override {}
    void closeTableRow() override {}
    void openTableCell(const RVNGPropertyList&) override {}
    // Tables are flattened: cell text goes into the body like other text, and a tab marks the end
    // of each cell.
    void closeTableCell() override { text(QStringLiteral("\t")); }
    void insertCoveredTableCell(const RVNGPropertyList&) override {}
    void closeTable() override {}
    void openFrame(const RVNGPropertyList&) override {}
    void closeFrame() override {}
    // An embedded picture or object is shown by a placeholder where it stands.
    void insertBinaryObject(const RVNGPropertyList&) override { object(); }
    void insertEquation(const RVNGPropertyList&) override { object(); }
    void openGroup(const RVNGPropertyList&) override {}
    void closeGroup() override {}
    void defineGraphicStyle(const RVNGPropertyList&) override {}
    void drawRectangle(const RVNGPropertyList&) override {}
    void drawEllipse(const RVNGPropertyList&) override {}
    void drawPolygon(const RVNGPropertyList&) override {}
    void drawPolyline(const RVNGPropertyList&) override {}
    void drawPath(const RVNGPropertyList&) override {}
    void drawConnector(const RVNGPropertyList&) override {}

private:
    // A depth instead of a flag, so that a comment closing inside a footer does not make the rest
    // of the footer visible. Each call needs the matching close callback to lower hidden_ again,
    // or all later text would be dropped.
    void hide(const QString& what) {
        ++hidden_;
        if (!missing.contains(what)) missing.append(what);
    }
    // The object is noted even inside a hidden part, where text() drops the placeholder.
    void object() {
        const QString what = QStringLiteral("an object");
        if (!missing.contains(what)) missing.append(what);
        text(QStringLiteral("[object]"));
    }

    void page(const RVNGPropertyList& p) {
        if (pageSeen_) return;  // one page description for the document: its first
        pageSeen_ = true;
        // Writes a field only when the property is present, so that an absent one keeps the value
        // layout already had instead of becoming 0.
        const auto set = [&p](const char* key, int& field) {
            if (p[key]) field = roundTwips(twips(p, key));
        };
        set("fo:page-width", layout.pageWidth);
        set("fo:page-height", layout.pageHeight);
        set("fo:margin-left", layout.leftMargin);
        set("fo:margin-right", layout.rightMargin);
        set("fo:margin-top", layout.topMargin);
        set("fo:margin-bottom", layout.bottomMargin);
    }

    void paragraph(const RVNGPropertyList& p) {
        // Leaving before anything is changed keeps a header's paragraphs from using up first_ or
        // overwriting the leastHeight_ of a body paragraph.
        if (hidden_) return;
        // Where the page numbers start comes with the first paragraph.
        if (const librevenge::RVNGProperty* number = p["style:page-number"]; number && first_)
            layout.firstPage = number->getInt();
        QTextBlockFormat f;
        const QString align = str(p, "fo:text-align");
        if (align == QLatin1String("center"))
            f.setAlignment(Qt::AlignHCenter);
        else if (align == QLatin1String("end") || align == QLatin1String("right"))
            f.setAlignment(Qt::AlignRight);
        else if (align == QLatin1String("justify"))
            f.setAlignment(Qt::AlignJustify);
        else
            f.setAlignment(Qt::AlignLeft);
        // This is the policy TextArea looks for when it draws the line of a page break.
        if (str(p, "fo:break-before") == QLatin1String("page"))
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        f.setLeftMargin(layoutFromTwips(roundTwips(twips(p, "fo:margin-left"))));
        f.setRightMargin(layoutFromTwips(roundTwips(twips(p, "fo:margin-right"))));
        f.setTextIndent(layoutFromTwips(roundTwips(twips(p, "fo:text-indent"))));
        // Write's spacing comes as a least height for the size of the paragraph's first
        // character; its proportion is found when that character's span opens.
        if (const librevenge::RVNGProperty* h = p["style:line-height-at-least"])
            leastHeight_ = twips(h);
        else
            leastHeight_ = 0;
        if (const librevenge::RVNGProperty* h = p["fo:line-height"]) {
            const QString s = QString::fromUtf8(h->getStr().cstr());
            // A proportion ("150%"); single spacing is the text area's own.
            if (s.endsWith(QLatin1Char('%'))) {
                // The library holds a percentage as a fraction, so 1.5 becomes 150. Rounding
                // before the comparison keeps a value such as 0.99999 from setting an explicit
                // height for single spacing.
                const double percent = std::round(h->getDouble() * 100);
                if (percent != 100) f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
            }
        }
        if (const librevenge::RVNGPropertyListVector* stops = p.child("style:tab-stops")) {
            QList<QTextOption::Tab> tabs;
            for (unsigned i = 0; i < stops->count(); ++i) {
                const RVNGPropertyList& t = (*stops)[i];
                QTextOption::Tab tab;
                tab.position = layoutFromTwips(roundTwips(twips(t, "style:position")));
                const QString type = str(t, "style:type");
                // A "char" stop lines text up on its delimiter, a full stop if none is given. A
                // type not matched here keeps the left alignment a new Tab starts with.
                if (type == QLatin1String("char")) {
                    tab.type = QTextOption::DelimiterTab;
                    const QString c = str(t, "style:char");
                    tab.delimiter = c.isEmpty() ? QLatin1Char('.') : c[0];
                } else if (type == QLatin1String("right")) {
                    tab.type = QTextOption::RightTab;
                } else if (type == QLatin1String("center")) {
                    tab.type = QTextOption::CenterTab;
                }
                tabs.append(tab);
            }
            f.setTabPositions(tabs);
        }
        // A QTextDocument always has one block, so the first paragraph formats that block;
        // inserting one would leave an empty line at the top.
        if (first_) {
            cursor_.setBlockFormat(f);
            first_ = false;
        } else {
            // The empty character format keeps the new block from taking over the look of the text
            // before it.
            cursor_.insertBlock(f, QTextCharFormat());
        }
    }

    void span(const RVNGPropertyList& p) {
        // Each span starts from an empty format, so attributes absent from p are off, whatever the
        // previous span had.
        format_ = QTextCharFormat();
        if (str(p, "fo:font-weight") == QLatin1String("bold")) format_.setFontWeight(QFont::Bold);
        if (str(p, "fo:font-style") == QLatin1String("italic")) format_.setFontItalic(true);
        const QString underline = str(p, "style:text-underline-type");
        if (!underline.isEmpty() && underline != QLatin1String("none"))
            format_.setFontUnderline(true);
        const QString strike = str(p, "style:text-line-through-type");
        if (!strike.isEmpty() && strike != QLatin1String("none")) format_.setFontStrikeOut(true);
        // A missing size comes back as 0 and is left unset, so the document's default font size
        // applies.
        if (const double size = points(p, "fo:font-size"); size > 0) format_.setFontPointSize(size);
        const QString position = str(p, "style:text-position");
        if (position.startsWith(QLatin1String("super")) ||
            (!position.isEmpty() && position[0].isDigit() && position.toDouble() > 0))
            format_.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (position.startsWith(QLatin1String("sub")) || position.startsWith(QLatin1Char('-')))
            format_.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (const QString font = str(p, "style:font-name"); !font.isEmpty())
            format_.setFontFamilies(QStringList{font});
        // Turns the least height into a proportion of the font size, taking 12 points if the span
        // names none. With 12 points, 360 twips give 360 * 100 / 240 = 150 percent, and 280 give
        // 116.67 after rounding to two decimals. Spans in hidden parts are passed over, so they
        // cannot use up a height meant for the body.
        if (leastHeight_ > 0 && !hidden_) {
            const double size = points(p, "fo:font-size");
            const double percent =
                std::round(leastHeight_ * 100 / ((size > 0 ? size : 12) * 20) * 100) / 100;
            // Cleared so that only the paragraph's first visible span decides; a later span in
            // another size leaves the line height alone.
            leastHeight_ = 0;
            if (std::abs(percent - 100) > 0.5) {
                QTextBlockFormat f;
                f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
                // Merging changes the line height only; setting the block format would wipe the
                // alignment, margins and tabs from paragraph().
                cursor_.mergeBlockFormat(f);
            }
        }
    }

    void text(const QString& t) {
        if (hidden_) return;
        // Text that comes before any paragraph takes the document's first block, so the next
        // paragraph must open a new one. Hidden text returns earlier and does not count.
        first_ = false;
        cursor_.insertText(t, format_);
    }

    QTextCursor cursor_;
    QTextCharFormat format_;
    // Number of open headers, footers and comments; while it is above 0, text and paragraphs are
    // dropped.
    int hidden_ = 0;
    // True until a visible paragraph or text has used the block the document starts with.
    bool first_ = true;
    bool pageSeen_ = false;
    double leastHeight_ = 0;  // twips
};

// Reads a little-endian 16-bit value; at + 1 must lie inside b, which callers check beforehand.
// The casts matter where char is signed: a byte such as 0xBE would otherwise turn negative and
// spoil the upper bits.
int word(const QByteArray& b, qsizetype at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

QString creatorName(libwps::WPSCreator creator) {
    switch (creator) {
        case libwps::WPS_MSWRITE: return QStringLiteral("Write 3.x");
        case libwps::WPS_MSWORKS: return QStringLiteral("Works");
        case libwps::WPS_DOSWORD: return QStringLiteral("Word for DOS");
        case libwps::WPS_XYWRITE: return QStringLiteral("XyWrite");
        case libwps::WPS_POCKETWORD: return QStringLiteral("Pocket Word");
        default: return QStringLiteral("word processor");
    }
}

}  // namespace

ImportResult importDocument(const QByteArray& bytes, QTextDocument& doc, PageLayout* layout) {
    if (bytes.isEmpty()) return {};
    librevenge::RVNGStringStream input(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       static_cast<unsigned>(bytes.size()));
    libwps::WPSKind kind = libwps::WPS_TEXT;
    libwps::WPSCreator creator = libwps::WPS_MSWORKS;
    bool needsEncoding = false;
    const libwps::WPSConfidence confidence =
        libwps::WPSDocument::isFileFormatSupported(&input, kind, creator, needsEncoding);
    // Unrecognised input and other kinds, such as spreadsheets, give the same default result as
    // empty input.
    if (confidence == libwps::WPS_CONFIDENCE_NONE || kind != libwps::WPS_TEXT) return {};
    const QString format = creatorName(creator);
    // Returns before a builder exists, so doc and layout stay untouched, though the format is
    // still named.
    if (confidence == libwps::WPS_CONFIDENCE_SUPPORTED_ENCRYPTION)
        return {ImportResult::Status::Encrypted, format, true, {}};

    DocumentBuilder builder(doc);
    // Detection has already read from this stream, so it is rewound before parsing.
    input.seek(0, librevenge::RVNG_SEEK_SET);
    // The Windows documents carry no character set; theirs was the ANSI code page.
    const libwps::WPSResult result =
        libwps::WPSDocument::parse(&input, &builder, "", needsEncoding ? "CP1252" : "");
    // The builder edits doc while the parse runs, so a failure can leave part of the text there;
    // layout is not written in that case.
    if (result != libwps::WPS_OK) return {ImportResult::Status::Failed, format, true, {}};
    QString missing = builder.missing.join(QStringLiteral(", "));
    // The byte check knows only the Write layout, and runs only if the builder noted nothing, so
    // its finding never joins a list of other omissions.
    if (creator == libwps::WPS_MSWRITE && missing.isEmpty()) missing = writeStructureProblem(bytes);
    if (layout) *layout = builder.layout;
    return {ImportResult::Status::Read, format, missing.isEmpty(), missing};
}

}  // namespace ks::standin

namespace ks::standin {

namespace {

// Page size in bytes. Page numbers in the header become offsets when multiplied by it, and the
// text begins at byte 128, right after the first page.
constexpr int kPage = 128;

// The upper word is made unsigned before the shift, since shifting an int of 0x8000 or more by 16
// would overflow.
quint32 dword(const QByteArray& b, qsizetype at) {
    return static_cast<quint32>(word(b, at)) | (static_cast<quint32>(word(b, at + 2)) << 16);
}

// Checks the property pages from page `from` up to `to`: their runs fit the page, follow each
// other up to the end of the text, and point at properties inside the page. Paragraph pages
// also say whether a paragraph is a picture, a header or a footer.
QString propertyPagesProblem(const QByteArray& b, int from, int to, quint32 fcMac,
                             bool paragraphs) {
    if (from >= to) return QStringLiteral("a missing property page");
    // End of the text covered so far. It carries over from page to page, so a gap or overlap
    // between two pages shows up as well as one inside a page.
    quint32 expect = kPage;
    for (int pn = from; pn < to; ++pn) {
        const qsizetype page = static_cast<qsizetype>(pn) * kPage;
        if (page + kPage > b.size()) return QStringLiteral("a property page cut short");
        // The last byte of a page holds its number of runs. With 4 bytes for the start and 6 per
        // run, 20 runs fill 124 bytes and fit; 21 would need 130 and run into that count.
        const int count = static_cast<unsigned char>(b[page + kPage - 1]);
        if (4 + 6 * count > kPage - 1) return QStringLiteral("a property page that overflows");
        if (dword(b, page) != expect) return QStringLiteral("property pages out of order");
        for (qsizetype n = 0; n < count; ++n) {
            // Each run is a 4-byte end offset followed by a 2-byte place of its properties. The
            // end must lie beyond the previous one, so empty and backward runs are refused.
            const quint32 limit = dword(b, page + 4 + 6 * n);
            const int at = word(b, page + 4 + 6 * n + 4);
            if (limit <= expect || limit > fcMac)
                return QStringLiteral("a property run outside the text");
            expect = limit;
            // This value stands for a run that has no properties stored, so there is nothing to
            // check in the page.
            if (at == 0xFFFF) continue;
            if (4 + at >= kPage - 1) return QStringLiteral("properties outside their page");
            // A length byte precedes the properties. With at = 100 it sits at byte 104, leaving
            // room for 22 bytes before the count in byte 127. Only 17 or more bytes reach the
            // flags in byte 16.
            const int length = static_cast<unsigned char>(b[page + 4 + at]);
            if (4 + at + 1 + length > kPage - 1)
                return QStringLiteral("properties outside their page");
            // Byte 16 of paragraph properties: bits 1 and 2 mark a header or footer, bit 4 a
            // picture.
            if (paragraphs && length >= 17 &&
                (static_cast<unsigned char>(b[page + 4 + at + 1 + 16]) & 0x16))
                return QStringLiteral("a picture, header or footer");
        }
    }
    if (expect != fcMac) return QStringLiteral("text without properties");
    return {};
}

}  // namespace

// Returns an empty string when no problem is found, otherwise a phrase for the first one met. The
// header is checked first because the later steps use its page numbers as offsets.
QString writeStructureProblem(const QByteArray& b) {
    const auto lied = [] { return QStringLiteral("a header that does not match the file"); };
    // With a whole page present, the fixed header offsets below can be read without further bounds
    // checks.
    if (b.size() < kPage) return lied();
    const int magic = word(b, 0);
    if ((magic != 0xBE31 && magic != 0xBE32) || word(b, 2) != 0 || word(b, 4) != 0xAB00)
        return lied();
    // Offset just past the text, counted from the start of the file, so it is at least 128 even
    // when there is no text.
    const quint32 fcMac = dword(b, 0x0E);
    // Must equal the file size in pages, rounded up: 1000 bytes give (1000 + 127) / 128 = 8.
    const int pnMac = word(b, 0x60);
    if (fcMac < kPage || fcMac > static_cast<quint32>(b.size()) ||
        (b.size() + kPage - 1) / kPage != pnMac)
        return lied();
    // Character pages start on the first page boundary at or after the end of the text: an fcMac
    // of 300 gives page 3, byte 384.
    const int pnChar = static_cast<int>((fcMac + kPage - 1) / kPage);
    // Paragraphs, footnotes, section, section table, page table, font table, end: in order.
    int last = pnChar;
    for (const int at : {0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C}) {
        // Equal neighbours are allowed and mean that the earlier part takes up no pages; a number
        // that goes back or passes the end of the file is refused.
        const int pn = word(b, at);
        if (pn < last || pn > pnMac) return lied();
        last = pn;
    }
    const int pnPara = word(b, 0x12);
    const int pnFntb = word(b, 0x14);
    // Footnotes fill the pages between these two numbers, so any difference means the file has
    // some.
    if (pnFntb != word(b, 0x16)) return QStringLiteral("footnotes");
    // Character pages end where paragraph pages begin, and those end at pnFntb; both sets must
    // cover the whole text on their own.
    if (QString p = propertyPagesProblem(b, pnChar, pnPara, fcMac, false); !p.isEmpty()) return p;
    if (QString p = propertyPagesProblem(b, pnPara, pnFntb, fcMac, true); !p.isEmpty()) return p;
    // The font table: entries inside their page, up to the end mark.
    const int pnFfntb = word(b, 0x1C);
    // A table that starts at the end of the file is absent, which is accepted.
    if (pnFfntb < pnMac) {
        // Starts behind the table's first word, which is not examined.
        qsizetype at = static_cast<qsizetype>(pnFfntb) * kPage + 2;
        for (;;) {
            // Checked on every pass, since the jump below can land past the end of the file. As at
            // always moves forward, the loop ends here or at a zero length.
            if (at + 2 > b.size()) return QStringLiteral("a font table that runs on");
            const int length = word(b, at);
            if (length == 0) break;
            if (length == 0xFFFF) {
                // Goes on at the start of the next page: from 300 to (300 / 128 + 1) * 128 = 384.
                at = (at / kPage + 1) * kPage;
                continue;
            }
            // An entry may not cross a page boundary: one at byte 100 of its page can have a
            // length of at most 26.
            if (at % kPage + 2 + length > kPage) return QStringLiteral("a font table that runs on");
            at += 2 + length;
        }
    }
    return {};
}

}  // namespace ks::standin
