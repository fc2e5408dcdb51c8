// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/formats/write_export.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>

#include "platform/cp1252.h"
#include "standin/document/running_heads.h"

namespace ks::standin {

namespace {

// Turns a text document into the bytes of a Write file in two steps, and compares two contents.
// writeContentOf reduces the document to paragraphs and runs the format can hold, counting what is
// lost; encodeWrite lays these out in pages of 128 bytes. The file is a header page, the text,
// character properties, paragraph properties, section properties, section table and fonts, and
// each part's page number follows from the sizes before it. Property runs use file offsets, so the
// text starts at kPage and not at 0. firstDifference names the first thing in which an expected
// content and an actual one disagree.
constexpr int kPage = 128;
constexpr quint16 kMagic = 0xBE31;  // a document without objects
constexpr quint16 kTool = 0xAB00;
constexpr int kRaise = 12;  // half points a raised or lowered run moves
constexpr char32_t kLineBreak = 0x2028;
constexpr char32_t kSoftHyphen = 0x00AD;
constexpr char16_t kPageNumber = 0x0001;  // how a page-number field stands in the text
// Byte 16 of paragraph properties, the running-head code: a head on odd and even pages; bit 0
// makes it the footer, bit 3 prints it on the first page.
constexpr int kHeadCode = 0x06;
// With the base code 6, a header is 6 or, on the first page too, 14; a footer is 7 or 15.
constexpr int kFooterBit = 0x01;
constexpr int kFirstPageBit = 0x08;

// Low byte first. A negative value goes in as two's complement: an indent of -720 is 0xFD30,
// stored as 30 FD.
void put16(QByteArray& b, qsizetype at, int v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
    put16(b, at, static_cast<int>(v & 0xFFFF));
    put16(b, at + 2, static_cast<int>(v >> 16));
}
// The outer remainder keeps a full page from growing: 130 bytes gain 126, but 256 gain none.
void padToPage(QByteArray& b) { b.append(QByteArray((kPage - b.size() % kPage) % kPage, '\0')); }

int alignmentCode(Qt::Alignment a) {
    // HTML's align="right" reads as AlignRight|AlignAbsolute: the direction does not matter here.
    switch (a & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
        case Qt::AlignHCenter: return 1;
        case Qt::AlignRight: return 2;
        case Qt::AlignJustify: return 3;
        default: return 0;
    }
}

// A run names a single font here, so only the first family of a list is kept; a missing or empty
// one gives the fallback.
QString familyOf(const QTextCharFormat& f, const QString& fallback) {
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
    }
    return fallback;
}

// The look of a run without its length, which paragraphsOf fills in. Where the format sets no size
// the document font's counts, and 12 points when that font has none in points.
WriteRun runOf(const QTextCharFormat& f, const QFont& base) {
    WriteRun r;
    r.font = familyOf(f, base.family());
    const double size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                        : base.pointSizeF() > 0                   ? base.pointSizeF()
                                                                  : 12.0;
    // Half points must fit the single byte chpBytes gives them, so 10.5 points is 21 and anything
    // above 127.5 points is held at 255.
    r.halfPoints = std::clamp(static_cast<int>(std::lround(size * 2)), 2, 255);
    r.bold = f.fontWeight() > QFont::Medium;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    r.position = f.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                 : f.verticalAlignment() == QTextCharFormat::AlignSubScript ? -1
                                                                            : 0;
    r.pageNumber = isPageNumber(f);
    return r;
}

// The character as the format keeps it, or '?' counted as lost.
QString writable(char32_t c, WriteLosses& losses) {
    // These two come before the test below, which would refuse a tab as a control character.
    // textBytes later gives the line break its own byte.
    if (c == U'\t' || c == kLineBreak) return QString::fromUcs4(&c, 1);
    // Other control characters are lost as well, so a stray U+0001 in the text becomes '?' and is
    // not taken for a page number.
    if (c >= 0x20 && cp1252::fromUnicode(c) >= 0) return QString::fromUcs4(&c, 1);
    ++losses.outsideCp1252;
    return QStringLiteral("?");
}

void paragraphFormat(const QTextBlockFormat& f, WriteParagraph& p, WriteLosses& losses) {
    p.pageBreakBefore = (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0;
    p.alignment = alignmentCode(f.alignment());
    p.leftIndent = twipsFromLayout(f.leftMargin());
    p.rightIndent = twipsFromLayout(f.rightMargin());
    p.firstLine = twipsFromLayout(f.textIndent());
    // Only proportional spacing is carried over, with 240 as single: 150 percent gives 360. Other
    // kinds leave the paragraph's default.
    if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        p.lineHeight = static_cast<int>(std::lround(240 * f.lineHeight() / 100));
    QList<QTextOption::Tab> tabs = f.tabPositions();
    // Sorted first, so the stops dropped at the limit are the rightmost ones.
    std::sort(tabs.begin(), tabs.end(),
              [](const auto& a, const auto& b) { return a.position < b.position; });
    for (const QTextOption::Tab& t : tabs) {
        if (p.tabs.size() == kWriteMaxTabs) {
            ++losses.extraTabs;
            continue;
        }
        const bool decimal = t.type == QTextOption::DelimiterTab && t.delimiter == QLatin1Char('.');
        // A tab aligned on a delimiter other than the point, a comma for instance, counts here too
        // and is written as a left one.
        if (!decimal && t.type != QTextOption::LeftTab) ++losses.tabKinds;
        p.tabs.append({twipsFromLayout(t.position), decimal});
    }
}

// The bytes also serve as the run's identity: encodeWrite joins neighbours whose bytes are equal,
// and propertyPages stores equal ones once a page.
QByteArray chpBytes(const WriteRun& r, int font) {
    QByteArray b(6, '\0');
    b[0] = 1;
    // The font index is split: its low six bits sit above bold and italic, the next three go in
    // byte 4. Font 70 in bold gives 25 here and 1 there.
    b[1] = static_cast<char>((r.bold ? 1 : 0) | (r.italic ? 2 : 0) | ((font & 0x3F) << 2));
    b[2] = static_cast<char>(r.halfPoints);
    // Bit 6: the run holds fields, the page number among them.
    b[3] = static_cast<char>((r.underline ? 1 : 0) | (r.pageNumber ? 0x40 : 0));
    b[4] = static_cast<char>((font >> 6) & 0x07);
    // 256 - 12 is 244, which is -12 as a signed byte.
    b[5] = static_cast<char>(r.position > 0 ? kRaise : r.position < 0 ? 256 - kRaise : 0);
    return b;
}

// head: the running-head code, 0 in the body. A head's indents count from the paper's edges.
QByteArray papBytes(const WriteParagraph& p, int head = 0, const PageLayout& page = {}) {
    // Tab stops follow the 22 fixed bytes, four bytes each. Fourteen stops make 78 bytes, which
    // still fits an empty property page.
    QByteArray b(22 + 4 * static_cast<int>(p.tabs.size()), '\0');
    b[0] = 61;
    b[1] = static_cast<char>(p.alignment);
    // The layout's margins are added for a head only: with a left margin of 1800 twips, a header
    // without indent stores 1800.
    put16(b, 4, p.rightIndent + (head ? page.rightMargin : 0));
    put16(b, 6, p.leftIndent + (head ? page.leftMargin : 0));
    put16(b, 8, p.firstLine);
    put16(b, 10, p.lineHeight);
    for (qsizetype i = 0; i < p.tabs.size(); ++i) {
        put16(b, 22 + 4 * i, p.tabs[i].position);
        b[22 + 4 * i + 2] = static_cast<char>(p.tabs[i].decimal ? 3 : 0);
    }
    b[16] = static_cast<char>(head);
    return b;
}

// The text as the file holds it: cp1252, with Write's own bytes for a line break, an optional
// hyphen and a page number.
QByteArray textBytes(const QString& text, bool fields) {
    // Ordinary text is converted in whole stretches; each special character ends a stretch and is
    // written as one byte. The optional hyphen has to be caught here, as cp1252 has a character of
    // its own for it.
    QByteArray out;
    qsizetype from = 0;
    const auto flush = [&](qsizetype to) {
        out += QByteArray::fromStdString(cp1252::fromQString(text.mid(from, to - from)));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Zero means an ordinary character, left for the next flush. The page mark counts only in
        // a run that is a field.
        const char byte = c == kLineBreak              ? '\x0B'
                          : c == kSoftHyphen           ? '\x1F'
                          : c == kPageNumber && fields ? '\x01'
                                                       : '\0';
        if (!byte) continue;
        flush(i);
        out += byte;
        from = i + 1;
    }
    flush(text.size());
    return out;
}

// Runs follow each other without gaps: each starts where the one before it ends, the first at
// kPage. So only the end is kept.
struct PropertyRun {
    quint32 limit;  // file offset past the run's last character
    QByteArray props;
};

// Property pages: each holds the offset of its first character, the runs (limit and where
// their properties stand, counted from byte 4), the properties, and its run count last.
QByteArray propertyPages(const QList<PropertyRun>& runs) {
    QByteArray out;
    quint32 first = kPage;
    qsizetype i = 0;
    // Runs at least once, so even an empty list gives one page and the page numbers in encodeWrite
    // hold.
    do {
        QList<std::pair<quint32, int>> fods;
        QByteArray props;
        QList<QByteArray> stored;
        QList<int> offsets;
        while (i < runs.size()) {
            const QByteArray& p = runs[i].props;
            // Equal properties share one copy, but only within a page, since the offsets cannot
            // reach into another.
            const qsizetype known = stored.indexOf(p);
            const qsizetype grow = 6 + (known < 0 ? 1 + p.size() : 0);
            // Four bytes go to the first offset and the last byte to the count. A character run
            // with new properties costs 6 + 1 + 6 = 13 bytes, so nine fit; when all share one
            // look, 19 do. A run must fit an empty page, or the outer loop would never get past
            // it.
            if (4 + 6 * fods.size() + props.size() + grow > kPage - 1) break;
            int at = 0;
            if (known < 0) {
                // Taken before the length byte is appended, so the offset points at that byte and
                // not at the properties after it.
                at = static_cast<int>(props.size());
                stored.append(p);
                offsets.append(at);
                props.append(static_cast<char>(p.size()));
                props.append(p);
            } else {
                at = offsets[known];
            }
            fods.append({runs[i].limit, at});
            ++i;
        }
        QByteArray page(kPage, '\0');
        put32(page, 0, first);
        // Offsets count from byte 4, where the run table starts, so its size is added: with two
        // runs the first properties have offset 12 and stand at byte 16 of the page.
        const int propsAt = 6 * static_cast<int>(fods.size());
        for (qsizetype n = 0; n < fods.size(); ++n) {
            put32(page, 4 + 6 * n, fods[n].first);
            put16(page, 4 + 6 * n + 4, propsAt + fods[n].second);
        }
        page.replace(4 + propsAt, props.size(), props);
        page[kPage - 1] = static_cast<char>(fods.size());
        out.append(page);
        // The next page starts at the character where this one's last run ended.
        if (!fods.isEmpty()) first = fods.last().first;
    } while (i < runs.size());
    return out;
}

// Guesses the family from parts of the name, and the order matters: "DejaVu Sans Mono" must meet
// Mono before Sans, and "MS Sans Serif" must meet Sans before Serif. A name with none of these is
// taken as swiss.
quint8 fontFamilyCode(const QString& name) {
    if (name.contains(QLatin1String("Mono"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("Courier"), Qt::CaseInsensitive))
        return 0x30;                                                             // modern
    if (name.contains(QLatin1String("Sans"), Qt::CaseInsensitive)) return 0x20;  // swiss
    if (name.contains(QLatin1String("Serif"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String("Times"), Qt::CaseInsensitive))
        return 0x10;  // roman
    return 0x20;
}

// The font table: its count, then per font its length, family code and NUL-ended name; an
// entry that would cross a page starts the next one.
QByteArray fontTable(const QStringList& fonts) {
    QByteArray b(2, '\0');
    put16(b, 0, static_cast<int>(fonts.size()));
    for (const QString& f : fonts) {
        std::string name = cp1252::fromQString(f);
        // A NUL inside the name would end it early for a reader, while the length would still
        // count the rest.
        name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
        // Keeps an entry within 64 bytes, so it always fits once a new page is started.
        if (name.size() > 60) name.resize(60);
        QByteArray entry(2, '\0');
        // The length covers the family code and the closing NUL but not itself: "Arial" gives 7 in
        // an entry of 9 bytes.
        put16(entry, 0, static_cast<int>(name.size()) + 2);
        entry.append(static_cast<char>(fontFamilyCode(f)));
        entry.append(name.c_str(), static_cast<qsizetype>(name.size()));
        entry.append('\0');
        const qsizetype room = kPage - b.size() % kPage;
        // The two extra bytes keep room on the page for what must follow the entry, either the
        // 0xFFFF that sends the reader to the next page or the zero that ends the table.
        if (entry.size() + 2 > room) {
            QByteArray next(2, '\0');
            put16(next, 0, 0xFFFF);
            b.append(next);
            padToPage(b);
        }
        b.append(entry);
    }
    b.append(QByteArray(2, '\0'));
    padToPage(b);
    return b;
}

}  // namespace

// Only losses that occurred are listed, so an empty list means none were counted.
QStringList WriteLosses::describe() const {
    QStringList out;
    if (outsideCp1252)
        out << QStringLiteral("%1 character(s) outside the Windows character set, written as ?")
                   .arg(outsideCp1252);
    if (pictures) out << QStringLiteral("%1 picture(s), left out").arg(pictures);
    if (struckOut) out << QStringLiteral("the strike-out of %1 character(s)").arg(struckOut);
    if (tabKinds)
        out << QStringLiteral("%1 centred or right tab stop(s), written as left ones")
                   .arg(tabKinds);
    if (headBreaks) out << QStringLiteral("%1 page break(s) in a header or footer").arg(headBreaks);
    if (extraTabs)
        out << QStringLiteral("%1 tab stop(s) past the fourteenth of a paragraph").arg(extraTabs);
    return out;
}

namespace {

// Used for the body and for the heads. Every block gives a paragraph, even an empty one, and the
// run lengths of a paragraph add up to the length of its text, which encodeWrite needs to cut it
// apart again.
QList<WriteParagraph> paragraphsOf(const QTextDocument& doc, const QFont& base, bool head,
                                   WriteLosses& losses) {
    QList<WriteParagraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        WriteParagraph p;
        paragraphFormat(b.blockFormat(), p, losses);
        if (head && p.pageBreakBefore) {
            ++losses.headBreaks;
            p.pageBreakBefore = false;
        }
        // The look of the paragraph's end. It matters only when there are no runs, for then
        // encodeWrite has nothing else to take a font and size from.
        p.mark = runOf(b.charFormat(), base);
        p.mark.pageNumber = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                // Neighbouring pictures of one format can share a fragment, so its length is
                // counted and not 1.
                losses.pictures += frag.length();
                continue;
            }
            WriteRun look = runOf(f, base);
            // The body has no page numbers: a field that found its way there is its mark.
            const bool field = look.pageNumber;
            look.pageNumber = field && head;
            QString text;
            // Whole code points, so an emoji, two units in the QString, is one loss and one '?'.
            for (const char32_t ch : frag.text().toUcs4()) {
                // Each character of a field fragment is one field, so two page numbers side by
                // side give two marks.
                if (field)
                    text += head ? QChar(kPageNumber) : QLatin1Char('#');
                else if (ch == QChar::ObjectReplacementCharacter)
                    ++losses.pictures;
                else
                    text += writable(ch, losses);
            }
            // A fragment with nothing but dropped pictures must not leave a run of length 0.
            if (text.isEmpty()) continue;
            if (f.fontStrikeOut()) losses.struckOut += static_cast<int>(text.size());
            p.text += text;
            // Fragments that differ only in something the format does not keep, such as colour,
            // become one run. Otherwise the run lists compared by firstDifference would depend on
            // how the document was split up.
            if (!p.runs.isEmpty() && p.runs.last().sameLook(look)) {
                p.runs.last().length += static_cast<int>(text.size());
            } else {
                WriteRun r = look;
                r.length = static_cast<int>(text.size());
                p.runs.append(r);
            }
        }
        out.append(p);
    }
    return out;
}

}  // namespace

WriteContent writeContentOf(const QTextDocument& doc, const PageLayout& layout) {
    WriteContent c;
    c.layout = layout;
    c.layout.unit = LengthUnit::Inch;  // a preference of the editor, not kept in the file
    const QFont base = doc.defaultFont();
    c.paragraphs = paragraphsOf(doc, base, false, c.losses);
    for (auto [kind, into] :
         {std::pair{HeadKind::Header, &c.header}, std::pair{HeadKind::Footer, &c.footer}}) {
        const RunningHead* h = runningHead(doc, kind);
        // A head without text is left out entirely and keeps its default place.
        if (!h || !h->hasText()) continue;
        into->paragraphs = paragraphsOf(*h, base, true, c.losses);
        into->firstPage = h->firstPage;
        into->distance = h->distance;
    }
    return c;
}

// Gives an empty array when the file would need more than kWriteMaxPages pages. The text and both
// run lists are built first, since every later page number depends on their sizes.
QByteArray encodeWrite(const WriteContent& content) {
    QStringList fonts;
    // A font's index is its place in order of first use. fontTable writes the list in the same
    // order, so the list must not be sorted or thinned out afterwards.
    const auto fontIndex = [&fonts](const QString& f) {
        qsizetype i = fonts.indexOf(f);
        if (i < 0) {
            fonts.append(f);
            i = fonts.size() - 1;
        }
        return static_cast<int>(i);
    };

    QByteArray text;
    QList<PropertyRun> chars;
    QList<PropertyRun> paras;
    const auto addChars = [&](const QByteArray& bytes, const WriteRun& look) {
        text.append(bytes);
        const QByteArray chp = chpBytes(look, fontIndex(look.font));
        // Taken after the append, so it is the file offset just past these characters, the header
        // page included.
        const auto limit = static_cast<quint32>(kPage + text.size());
        // Joining does not stop at a paragraph's end: a line end and the next paragraph's text
        // share a run when their looks agree.
        if (!chars.isEmpty() && chars.last().props == chp)
            chars.last().limit = limit;
        else
            chars.append({limit, chp});
    };
    const auto addParagraph = [&](const WriteParagraph& p, int head) {
        WriteRun first = p.runs.isEmpty() ? p.mark : p.runs.first();
        WriteRun last = p.runs.isEmpty() ? p.mark : p.runs.last();
        first.pageNumber = last.pageNumber = false;  // a break or a paragraph end is no field
        // The break is a character of the paragraph it precedes, so that paragraph's properties
        // cover it.
        if (p.pageBreakBefore) addChars("\f", first);
        qsizetype at = 0;
        for (const WriteRun& r : p.runs) {
            // Run lengths count QString units. What writable lets through takes one unit each, so
            // the cuts fall between characters.
            const QString part = p.text.mid(at, r.length);
            at += r.length;
            addChars(textBytes(part, r.pageNumber), r);
        }
        addChars("\r\n", last);
        // The limit lies past the line end, which belongs to the paragraph. Paragraphs are not
        // joined, even when their properties are equal.
        paras.append(
            {static_cast<quint32>(kPage + text.size()), papBytes(p, head, content.layout)});
    };
    // The running heads come first, the header before the footer, then the body.
    for (const auto& [head, code] : {std::pair{&content.header, kHeadCode},
                                     std::pair{&content.footer, kHeadCode | kFooterBit}})
        for (const WriteParagraph& p : head->paragraphs)
            addParagraph(p, code | (head->firstPage ? kFirstPageBit : 0));
    for (const WriteParagraph& p : content.paragraphs) addParagraph(p, 0);
    // Taken before the padding, so it marks the true end of the text and not the end of its last
    // page.
    const auto fcMac = static_cast<quint32>(kPage + text.size());
    padToPage(text);

    const QByteArray charPages = propertyPages(chars);
    const QByteArray paraPages = propertyPages(paras);
    // Rounded up to a whole page: 300 bytes of text give fcMac 428 and page 4, after the header on
    // page 0 and the text on pages 1 to 3. The header does not store this number; it follows from
    // fcMac.
    const int pnChar = static_cast<int>((fcMac + kPage - 1) / kPage);
    const int pnPara = pnChar + static_cast<int>(charPages.size() / kPage);
    const int pnSep = pnPara + static_cast<int>(paraPages.size() / kPage);
    const int pnSetb = pnSep + 1;
    const int pnFfntb = pnSetb + 1;

    // One section: its properties, and the section table pointing at them.
    const PageLayout& l = content.layout;
    QByteArray sep(kPage, '\0');
    sep[0] = 22;
    put16(sep, 3, l.pageHeight);
    put16(sep, 5, l.pageWidth);
    // Page number 1 is not stored as such but as 0xFFFF; any other goes in as it is.
    put16(sep, 7, l.firstPage == 1 ? 0xFFFF : l.firstPage);
    put16(sep, 9, l.topMargin);
    // The file keeps the height of the text area, not the bottom margin: 15840 less two margins of
    // 1440 is 12960. The width below works the same way.
    put16(sep, 11, l.pageHeight - l.topMargin - l.bottomMargin);
    put16(sep, 13, l.leftMargin);
    put16(sep, 15, l.pageWidth - l.leftMargin - l.rightMargin);
    // Where the header and the footer stand, from the top of the paper.
    put16(sep, 19, content.header.distance);
    // The footer's distance counts from the bottom edge and has to be turned round: 1080 on a page
    // of 15840 gives 14760.
    put16(sep, 21, l.pageHeight - content.footer.distance);
    QByteArray setb(kPage, '\0');
    // Two entries of ten bytes, at 4 and 14: where the section ends, counted from the start of the
    // text, and the file offset of its properties. The second lies one past the text and has
    // 0xFFFFFFFF for an offset, as no properties belong to it.
    put16(setb, 0, 2);
    put32(setb, 4, fcMac - kPage);
    put32(setb, 10, static_cast<quint32>(pnSep) * kPage);
    put32(setb, 14, fcMac - kPage + 1);
    put32(setb, 20, 0xFFFFFFFF);

    // Reached only when there is no paragraph at all, as any paragraph enters a font through its
    // line end.
    if (fonts.isEmpty()) fonts.append(QStringLiteral("Arial"));
    const QByteArray ffntb = fontTable(fonts);
    const int pnMac = pnFfntb + static_cast<int>(ffntb.size() / kPage);
    if (pnMac > kWriteMaxPages) return {};

    // Each page number tells where a part starts and so where the one before it ends; two equal
    // numbers in a row make an empty part.
    QByteArray header(kPage, '\0');
    put16(header, 0, kMagic);
    put16(header, 4, kTool);
    put32(header, 0x0E, fcMac);
    put16(header, 0x12, pnPara);
    put16(header, 0x14, pnSep);  // no footnotes
    put16(header, 0x16, pnSep);
    put16(header, 0x18, pnSetb);
    put16(header, 0x1A, pnFfntb);  // no page table
    put16(header, 0x1C, pnFfntb);
    put16(header, 0x60, pnMac);
    // The order must match the page numbers worked out above. Each part is already a whole number
    // of pages.
    return header + text + charPages + paraPages + sep + setb + ffntb;
}

namespace {

// Gives the first difference in words, or an empty string. The text comes first, since a changed
// text usually changes the run lengths too and would be reported as formatting.
QString paragraphDifference(const WriteParagraph& p, const WriteParagraph& q) {
    if (p.text != q.text) return QStringLiteral("the text");
    if (p.runs != q.runs) return QStringLiteral("the character formatting");
    // An empty paragraph has the look of its end alone.
    if (p.runs.isEmpty() && !p.mark.sameLook(q.mark))
        return QStringLiteral("the character formatting");
    if (p.pageBreakBefore != q.pageBreakBefore) return QStringLiteral("the page break");
    if (p.alignment != q.alignment) return QStringLiteral("the alignment");
    if (p.leftIndent != q.leftIndent || p.rightIndent != q.rightIndent ||
        p.firstLine != q.firstLine)
        return QStringLiteral("the indents");
    if (p.lineHeight != q.lineHeight) return QStringLiteral("the line spacing");
    if (p.tabs != q.tabs) return QStringLiteral("the tab stops");
    return {};
}

QString paragraphsDifference(const QList<WriteParagraph>& expected,
                             const QList<WriteParagraph>& actual, const QString& where) {
    // Checked before the loop, which uses one index for both lists.
    if (expected.size() != actual.size())
        return QStringLiteral("the number of paragraphs%1 (%2, read back %3)")
            .arg(where)
            .arg(expected.size())
            .arg(actual.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        if (const QString d = paragraphDifference(expected[i], actual[i]); !d.isEmpty())
            return QStringLiteral("paragraph %1%2: ").arg(i + 1).arg(where) + d;
    return {};
}

}  // namespace

// The measuring unit and the losses are not compared: the unit is not kept in the file, and the
// losses describe the source document.
QString firstDifference(const WriteContent& expected, const WriteContent& actual) {
    const PageLayout& a = expected.layout;
    const PageLayout& b = actual.layout;
    if (a.pageWidth != b.pageWidth || a.pageHeight != b.pageHeight)
        return QStringLiteral("the page size");
    if (a.leftMargin != b.leftMargin || a.rightMargin != b.rightMargin ||
        a.topMargin != b.topMargin || a.bottomMargin != b.bottomMargin)
        return QStringLiteral("the margins");
    if (a.firstPage != b.firstPage) return QStringLiteral("the first page number");
    for (const auto& [where, p, q] :
         {std::tuple{QStringLiteral(" of the header"), &expected.header, &actual.header},
          std::tuple{QStringLiteral(" of the footer"), &expected.footer, &actual.footer}}) {
        if (QString d = paragraphsDifference(p->paragraphs, q->paragraphs, where); !d.isEmpty())
            return d;
        // Without paragraphs in the expected head nothing of it is written as text, so its place
        // is not compared.
        if (!p->paragraphs.isEmpty() &&
            (p->firstPage != q->firstPage || p->distance != q->distance))
            return QStringLiteral("the place") + where;
    }
    return paragraphsDifference(expected.paragraphs, actual.paragraphs, {});
}

}  // namespace ks::standin
