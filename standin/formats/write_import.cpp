// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/formats/write_import.h"

#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <libwps/libwps.h>

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/cp1252.h"
#include "standin/document/running_heads.h"

namespace ks::standin {

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGString;

QString str(const RVNGPropertyList& p, const char* key) {
    const librevenge::RVNGProperty* v = p[key];
    return v ? QString::fromUtf8(v->getStr().cstr()) : QString();
}

// A length in twips: librevenge gives font sizes in points and other lengths in inches.
double twips(const librevenge::RVNGProperty* v) {
    if (!v) return 0;
    const QString s = QString::fromUtf8(v->getStr().cstr());
    if (s.endsWith(QLatin1String("pt"))) return v->getDouble() * 20;
    if (s.endsWith(QLatin1String("twip"))) return v->getDouble();
    return v->getDouble() * kTwipsPerInch;
}
double twips(const RVNGPropertyList& p, const char* key) { return twips(p[key]); }
double points(const RVNGPropertyList& p, const char* key) { return twips(p, key) / 20; }
int roundTwips(double t) { return static_cast<int>(std::lround(t)); }

// Builds the document from the library's callbacks: the body, and the header and footer as
// running heads of it.
class DocumentBuilder : public librevenge::RVNGTextInterface {
public:
    explicit DocumentBuilder(QTextDocument& doc) : doc_(doc), cursor_(&doc) {}

    PageLayout layout;
    QStringList missing;  // what was left out

    void setDocumentMetaData(const RVNGPropertyList&) override {}
    void startDocument(const RVNGPropertyList&) override {}
    void endDocument() override {}
    void definePageStyle(const RVNGPropertyList&) override {}
    void defineEmbeddedFont(const RVNGPropertyList&) override {}
    void openPageSpan(const RVNGPropertyList& p) override { page(p); }
    void closePageSpan() override {}
    void openHeader(const RVNGPropertyList& p) override { openHead(HeadKind::Header, p); }
    void closeHeader() override { closeHead(); }
    void openFooter(const RVNGPropertyList& p) override { openHead(HeadKind::Footer, p); }
    void closeFooter() override { closeHead(); }
    void defineParagraphStyle(const RVNGPropertyList&) override {}
    void openParagraph(const RVNGPropertyList& p) override { paragraph(p); }
    void closeParagraph() override {}
    void defineCharacterStyle(const RVNGPropertyList&) override {}
    void openSpan(const RVNGPropertyList& p) override { span(p); }
    void closeSpan() override { format_ = QTextCharFormat(); }
    void openLink(const RVNGPropertyList&) override {}
    void closeLink() override {}
    void defineSectionStyle(const RVNGPropertyList&) override {}
    void openSection(const RVNGPropertyList&) override {}
    void closeSection() override {}
    void insertTab() override { text(QStringLiteral("\t")); }
    void insertSpace() override { text(QStringLiteral(" ")); }
    void insertText(const RVNGString& t) override { text(QString::fromUtf8(t.cstr())); }
    void insertLineBreak() override { text(QString(QChar::LineSeparator)); }
    void insertField(const RVNGPropertyList& p) override {
        if (str(p, "librevenge:field-type") != QLatin1String("text:page-number")) return;
        if (heads_.empty()) {
            text(QStringLiteral("#"));  // the body has no place for it
        } else if (!hidden_) {
            first_ = false;
            insertPageNumber(cursor_);
        }
    }
    void openOrderedListLevel(const RVNGPropertyList&) override {}
    void openUnorderedListLevel(const RVNGPropertyList&) override {}
    void closeOrderedListLevel() override {}
    void closeUnorderedListLevel() override {}
    void openListElement(const RVNGPropertyList& p) override { paragraph(p); }
    void closeListElement() override {}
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
    // A head the library sends on every page is read; the empty one it sends for the first
    // page says that the head is not printed there. Heads for other pages are left out.
    void openHead(HeadKind kind, const RVNGPropertyList& p) {
        const QString occurrence = str(p, "librevenge:occurrence");
        const QString what =
            kind == HeadKind::Header ? QStringLiteral("a header") : QStringLiteral("a footer");
        RunningHead* known = runningHead(doc_, kind);
        if (occurrence == QLatin1String("first") && known && !hidden_) {
            known->firstPage = false;
            ++hidden_;
            quiet_ = QStringLiteral("a first-page ") + what.mid(2);
            closes_.push_back(Close::Quiet);
            return;
        }
        if (hidden_ || !heads_.empty() || known ||
            (!occurrence.isEmpty() && occurrence != QLatin1String("all") &&
             occurrence != QLatin1String("odd"))) {
            hide(what);
            closes_.push_back(Close::Hidden);
            return;
        }
        RunningHead& head = makeRunningHead(doc_, kind);
        head.firstPage = true;
        heads_.push_back({cursor_, first_});
        cursor_ = QTextCursor(&head);
        first_ = true;
        closes_.push_back(Close::Head);
    }
    void closeHead() {
        if (closes_.empty()) return;
        const Close c = closes_.back();
        closes_.pop_back();
        if (c == Close::Head) {
            cursor_ = heads_.back().cursor;
            first_ = heads_.back().first;
            heads_.pop_back();
        } else {
            --hidden_;
            if (c == Close::Quiet) quiet_.clear();
        }
        format_ = QTextCharFormat();
    }

    void hide(const QString& what) {
        ++hidden_;
        if (!missing.contains(what)) missing.append(what);
    }
    void object() {
        const QString what = QStringLiteral("an object");
        if (!missing.contains(what)) missing.append(what);
        text(QStringLiteral("[object]"));
    }

    void page(const RVNGPropertyList& p) {
        if (pageSeen_) return;  // one page description for the document: its first
        pageSeen_ = true;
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
        if (first_) {
            cursor_.setBlockFormat(f);
            first_ = false;
        } else {
            cursor_.insertBlock(f, QTextCharFormat());
        }
    }

    void span(const RVNGPropertyList& p) {
        format_ = QTextCharFormat();
        if (str(p, "fo:font-weight") == QLatin1String("bold")) format_.setFontWeight(QFont::Bold);
        if (str(p, "fo:font-style") == QLatin1String("italic")) format_.setFontItalic(true);
        const QString underline = str(p, "style:text-underline-type");
        if (!underline.isEmpty() && underline != QLatin1String("none"))
            format_.setFontUnderline(true);
        const QString strike = str(p, "style:text-line-through-type");
        if (!strike.isEmpty() && strike != QLatin1String("none")) format_.setFontStrikeOut(true);
        if (const double size = points(p, "fo:font-size"); size > 0) format_.setFontPointSize(size);
        const QString position = str(p, "style:text-position");
        if (position.startsWith(QLatin1String("super")) ||
            (!position.isEmpty() && position[0].isDigit() && position.toDouble() > 0))
            format_.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (position.startsWith(QLatin1String("sub")) || position.startsWith(QLatin1Char('-')))
            format_.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        if (const QString font = str(p, "style:font-name"); !font.isEmpty())
            format_.setFontFamilies(QStringList{font});
        // An empty paragraph keeps the look of its end: its height, and what is typed into it.
        if (!hidden_ && cursor_.block().length() == 1) cursor_.setBlockCharFormat(format_);
        if (leastHeight_ > 0 && !hidden_) {
            const double size = points(p, "fo:font-size");
            const double percent =
                std::round(leastHeight_ * 100 / ((size > 0 ? size : 12) * 20) * 100) / 100;
            leastHeight_ = 0;
            if (std::abs(percent - 100) > 0.5) {
                QTextBlockFormat f;
                f.setLineHeight(percent, QTextBlockFormat::ProportionalHeight);
                cursor_.mergeBlockFormat(f);
            }
        }
    }

    void text(const QString& t) {
        if (hidden_) {
            if (!quiet_.isEmpty() && !missing.contains(quiet_)) missing.append(quiet_);
            return;
        }
        first_ = false;
        cursor_.insertText(t, format_);
    }

    enum class Close { Head, Hidden, Quiet };
    struct Outer {
        QTextCursor cursor;
        bool first;
    };

    QTextDocument& doc_;
    std::vector<Outer> heads_;  // where the text went before a head opened
    std::vector<Close> closes_;
    QString quiet_;  // what a head hidden without a word holds, should it hold text
    QTextCursor cursor_;
    QTextCharFormat format_;
    int hidden_ = 0;
    bool first_ = true;
    bool pageSeen_ = false;
    double leastHeight_ = 0;  // twips
};

int word(const QByteArray& b, qsizetype at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

constexpr int kPage = 128;

quint32 dword(const QByteArray& b, qsizetype at) {
    return static_cast<quint32>(word(b, at)) | (static_cast<quint32>(word(b, at + 2)) << 16);
}

// The library ends a paragraph at a soft line break (0x0B) and drops an optional hyphen
// (0x1F). Handed a copy in which the hyphen is the character set's own soft hyphen and the
// break a character the text does not hold, it keeps both, and the break is put back after.
// Pictures are bytes of their own and stay as they are. Returns the copy, and the character
// that stands for the break (0 when there was none to stand in for, or no character free).
std::pair<QByteArray, char32_t> withSoftMarks(const QByteArray& b) {
    const quint32 fcMac = dword(b, 0x0E);
    const int pnPara = word(b, 0x12);
    const int pnFntb = word(b, 0x14);
    // The text, less the paragraphs that are pictures.
    std::vector<std::pair<quint32, quint32>> text;
    quint32 from = kPage;
    for (int pn = pnPara; pn < pnFntb; ++pn) {
        const qsizetype page = static_cast<qsizetype>(pn) * kPage;
        const int count = static_cast<unsigned char>(b[page + kPage - 1]);
        for (qsizetype n = 0; n < count; ++n) {
            const quint32 limit = std::min(dword(b, page + 4 + 6 * n), fcMac);
            const int at = word(b, page + 4 + 6 * n + 4);
            bool picture = false;
            if (at != 0xFFFF && static_cast<unsigned char>(b[page + 4 + at]) >= 17)
                picture = static_cast<unsigned char>(b[page + 4 + at + 1 + 16]) & 0x10;
            if (!picture && limit > from) text.emplace_back(from, limit);
            from = std::max(from, limit);
        }
    }
    bool breaks = false;
    std::array<bool, 256> used{};
    for (const auto& [start, end] : text)
        for (quint32 i = start; i < end; ++i) {
            const auto c = static_cast<unsigned char>(b[i]);
            used[c] = true;
            breaks = breaks || c == 0x0B;
        }
    // DEL first: no document holds it as text. Else any character the library passes on, the
    // soft hyphen aside.
    unsigned char stand = 0;
    for (int c = 0x7F; c <= 0xFF && !stand; ++c)
        if (!used[c] && c != 0xAD && (c == 0x7F || cp1252::toUnicode(c) != 0))
            stand = static_cast<unsigned char>(c);
    QByteArray out = b;
    for (const auto& [start, end] : text)
        for (quint32 i = start; i < end; ++i) {
            if (out[i] == '\x1F') out[i] = '\xAD';
            if (out[i] == '\x0B' && stand) out[i] = static_cast<char>(stand);
        }
    if (!breaks || !stand) return {out, 0};
    return {out, stand == 0x7F ? char32_t(0x7F) : char32_t(cp1252::toUnicode(stand))};
}

void putBackBreaks(QTextDocument& doc, char32_t stand) {
    const QString from = QString::fromUcs4(&stand, 1);
    QTextCursor c(&doc);
    for (;;) {
        c = doc.find(from, c, QTextDocument::FindCaseSensitively);
        if (c.isNull()) break;
        c.insertText(QString(QChar::LineSeparator));
    }
}

// Where the running heads stand, from the section properties: twips from the top of the paper
// to the header and to the footer. Nothing when the file has no section of its own.
std::optional<std::pair<int, int>> headPositions(const QByteArray& b) {
    const int pnSetb = word(b, 0x18);
    const int pnBftb = word(b, 0x1A);
    if (!pnSetb || pnSetb == pnBftb) return std::nullopt;
    const qsizetype setb = static_cast<qsizetype>(pnSetb) * kPage;
    if (setb + 14 > b.size() || word(b, setb) < 2) return std::nullopt;
    const quint32 fcSep = dword(b, setb + 10);
    if (qint64(fcSep) + 23 > b.size() || static_cast<unsigned char>(b[fcSep]) < 22)
        return std::nullopt;
    return std::pair{word(b, fcSep + 19), word(b, fcSep + 21)};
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
    if (confidence == libwps::WPS_CONFIDENCE_NONE || kind != libwps::WPS_TEXT) return {};
    const QString format = creatorName(creator);
    if (confidence == libwps::WPS_CONFIDENCE_SUPPORTED_ENCRYPTION)
        return {ImportResult::Status::Encrypted, format, true, {}};

    const bool write = creator == libwps::WPS_MSWRITE;
    const QString problem = write ? writeStructureProblem(bytes) : QString();
    // Soft breaks and optional hyphens are looked for only where the file's own description
    // of its text can be trusted.
    const auto [marked, stand] =
        write && problem.isEmpty() ? withSoftMarks(bytes) : std::pair{bytes, char32_t(0)};
    librevenge::RVNGStringStream text(reinterpret_cast<const unsigned char*>(marked.constData()),
                                      static_cast<unsigned>(marked.size()));
    DocumentBuilder builder(doc);
    // The Windows documents carry no character set; theirs was the ANSI code page.
    const libwps::WPSResult result =
        libwps::WPSDocument::parse(&text, &builder, "", needsEncoding ? "CP1252" : "");
    if (result != libwps::WPS_OK) return {ImportResult::Status::Failed, format, true, {}};
    if (stand) {
        putBackBreaks(doc, stand);
        for (const HeadKind k : {HeadKind::Header, HeadKind::Footer})
            if (RunningHead* h = runningHead(doc, k)) putBackBreaks(*h, stand);
    }
    if (write && problem.isEmpty()) {
        if (const auto at = headPositions(bytes)) {
            if (RunningHead* h = runningHead(doc, HeadKind::Header)) h->distance = at->first;
            if (RunningHead* f = runningHead(doc, HeadKind::Footer))
                f->distance = builder.layout.pageHeight - at->second;
        }
    }
    QString missing = builder.missing.join(QStringLiteral(", "));
    if (missing.isEmpty()) missing = problem;
    if (layout) *layout = builder.layout;
    return {ImportResult::Status::Read, format, missing.isEmpty(), missing};
}

}  // namespace ks::standin

namespace ks::standin {

namespace {

// Checks the property pages from page `from` up to `to`: their runs fit the page, follow each
// other up to the end of the text, and point at properties inside the page. Paragraph pages
// also say whether a paragraph is a picture, a header or a footer.
QString propertyPagesProblem(const QByteArray& b, int from, int to, quint32 fcMac,
                             bool paragraphs) {
    if (from >= to) return QStringLiteral("a missing property page");
    quint32 expect = kPage;
    for (int pn = from; pn < to; ++pn) {
        const qsizetype page = static_cast<qsizetype>(pn) * kPage;
        if (page + kPage > b.size()) return QStringLiteral("a property page cut short");
        const int count = static_cast<unsigned char>(b[page + kPage - 1]);
        if (4 + 6 * count > kPage - 1) return QStringLiteral("a property page that overflows");
        if (dword(b, page) != expect) return QStringLiteral("property pages out of order");
        for (qsizetype n = 0; n < count; ++n) {
            const quint32 limit = dword(b, page + 4 + 6 * n);
            const int at = word(b, page + 4 + 6 * n + 4);
            // Write itself often ends the last run a byte or two past the text.
            const bool last = pn == to - 1 && n == count - 1;
            if (limit <= expect || (limit > fcMac && !last))
                return QStringLiteral("a property run outside the text");
            expect = std::min(limit, fcMac);
            if (at == 0xFFFF) continue;
            if (4 + at >= kPage - 1) return QStringLiteral("properties outside their page");
            const int length = static_cast<unsigned char>(b[page + 4 + at]);
            if (4 + at + 1 + length > kPage - 1)
                return QStringLiteral("properties outside their page");
            // Byte 16 of paragraph properties: bit 4 marks a picture.
            if (paragraphs && length >= 17 &&
                (static_cast<unsigned char>(b[page + 4 + at + 1 + 16]) & 0x10))
                return QStringLiteral("a picture");
        }
    }
    if (expect != fcMac) return QStringLiteral("text without properties");
    return {};
}

}  // namespace

QString writeStructureProblem(const QByteArray& b) {
    const auto lied = [] { return QStringLiteral("a header that does not match the file"); };
    if (b.size() < kPage) return lied();
    const int magic = word(b, 0);
    if ((magic != 0xBE31 && magic != 0xBE32) || word(b, 2) != 0 || word(b, 4) != 0xAB00)
        return lied();
    const quint32 fcMac = dword(b, 0x0E);
    const int pnMac = word(b, 0x60);
    if (fcMac < kPage || fcMac > static_cast<quint32>(b.size()) ||
        (b.size() + kPage - 1) / kPage != pnMac)
        return lied();
    const int pnChar = static_cast<int>((fcMac + kPage - 1) / kPage);
    // Paragraphs, footnotes, section, section table, page table, font table, end: in order.
    int last = pnChar;
    for (const int at : {0x12, 0x14, 0x16, 0x18, 0x1A, 0x1C}) {
        const int pn = word(b, at);
        if (pn < last || pn > pnMac) return lied();
        last = pn;
    }
    const int pnPara = word(b, 0x12);
    const int pnFntb = word(b, 0x14);
    if (pnFntb != word(b, 0x16)) return QStringLiteral("footnotes");
    if (QString p = propertyPagesProblem(b, pnChar, pnPara, fcMac, false); !p.isEmpty()) return p;
    if (QString p = propertyPagesProblem(b, pnPara, pnFntb, fcMac, true); !p.isEmpty()) return p;
    // The font table: entries inside their page, up to the end mark.
    const int pnFfntb = word(b, 0x1C);
    if (pnFfntb < pnMac) {
        qsizetype at = static_cast<qsizetype>(pnFfntb) * kPage + 2;
        for (;;) {
            if (at + 2 > b.size()) return QStringLiteral("a font table that runs on");
            const int length = word(b, at);
            if (length == 0) break;
            if (length == 0xFFFF) {
                at = (at / kPage + 1) * kPage;
                continue;
            }
            if (at % kPage + 2 + length > kPage) return QStringLiteral("a font table that runs on");
            at += 2 + length;
        }
    }
    return {};
}

}  // namespace ks::standin
