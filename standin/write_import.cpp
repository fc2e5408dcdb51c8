// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/write_import.h"

#include <librevenge-stream/librevenge-stream.h>
#include <librevenge/librevenge.h>
#include <libwps/libwps.h>

#include <QTextCursor>
#include <QTextDocument>

namespace ks::standin {

namespace {

using librevenge::RVNGPropertyList;
using librevenge::RVNGString;

QString str(const RVNGPropertyList& p, const char* key) {
    const librevenge::RVNGProperty* v = p[key];
    return v ? QString::fromUtf8(v->getStr().cstr()) : QString();
}

// A length property in points: librevenge gives font sizes in points and other lengths in
// inches.
double points(const RVNGPropertyList& p, const char* key) {
    const librevenge::RVNGProperty* v = p[key];
    if (!v) return 0;
    const bool inPoints = QString::fromUtf8(v->getStr().cstr()).endsWith(QLatin1String("pt"));
    return inPoints ? v->getDouble() : v->getDouble() * 72;
}

// Builds the document from the library's callbacks. Headers and footers have no place in a
// single text area and are left out; every other piece of text lands in the body.
class DocumentBuilder : public librevenge::RVNGTextInterface {
public:
    explicit DocumentBuilder(QTextDocument& doc) : cursor_(&doc) {}

    void setDocumentMetaData(const RVNGPropertyList&) override {}
    void startDocument(const RVNGPropertyList&) override {}
    void endDocument() override {}
    void definePageStyle(const RVNGPropertyList&) override {}
    void defineEmbeddedFont(const RVNGPropertyList&) override {}
    void openPageSpan(const RVNGPropertyList&) override {}
    void closePageSpan() override {}
    void openHeader(const RVNGPropertyList&) override { ++hidden_; }
    void closeHeader() override { --hidden_; }
    void openFooter(const RVNGPropertyList&) override { ++hidden_; }
    void closeFooter() override { --hidden_; }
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
        if (str(p, "librevenge:field-type") == QLatin1String("text:page-number"))
            text(QStringLiteral("#"));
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
    void openComment(const RVNGPropertyList&) override { ++hidden_; }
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
    void insertBinaryObject(const RVNGPropertyList&) override { text(QStringLiteral("[object]")); }
    void insertEquation(const RVNGPropertyList&) override { text(QStringLiteral("[object]")); }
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
    void paragraph(const RVNGPropertyList& p) {
        if (hidden_) return;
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
        f.setLeftMargin(points(p, "fo:margin-left"));
        f.setRightMargin(points(p, "fo:margin-right"));
        f.setTextIndent(points(p, "fo:text-indent"));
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
        // The font family is not taken over: asking for a family that is not installed costs
        // a fontconfig search, and the text area keeps one font.
    }

    void text(const QString& t) {
        if (hidden_) return;
        first_ = false;
        cursor_.insertText(t, format_);
    }

    QTextCursor cursor_;
    QTextCharFormat format_;
    int hidden_ = 0;
    bool first_ = true;
};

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

ImportResult importDocument(const QByteArray& bytes, QTextDocument& doc) {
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
        return {ImportResult::Status::Encrypted, format};

    DocumentBuilder builder(doc);
    input.seek(0, librevenge::RVNG_SEEK_SET);
    // The Windows documents carry no character set; theirs was the ANSI code page.
    const libwps::WPSResult result =
        libwps::WPSDocument::parse(&input, &builder, "", needsEncoding ? "CP1252" : "");
    if (result != libwps::WPS_OK) return {ImportResult::Status::Failed, format};
    return {ImportResult::Status::Read, format};
}

}  // namespace ks::standin
