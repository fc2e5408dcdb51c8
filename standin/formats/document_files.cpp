// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/formats/document_files.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <memory>
#include <set>
#include <utility>

#include "platform/cp1252.h"
#include "standin/document/running_heads.h"
#include "standin/formats/document_layout.h"
#include "standin/formats/odf_package.h"
#include "standin/formats/write_import.h"
#include "standin/formats/write_save.h"

namespace ks::standin {

namespace {

// Qt marks the HTML it writes; only that is read back as formatted text, so a user's own
// HTML file opens as the text it is.
bool isOwnHtml(const QByteArray& bytes) {
    return bytes.startsWith("<!DOCTYPE HTML") &&
           bytes.left(1024).contains("<meta name=\"qrichtext\"");
}

bool allowedControl(char32_t c) { return c == U'\t' || c == U'\n' || c == U'\f' || c == U'\r'; }

void readPlainText(QString content, QTextDocument& doc) {
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A form feed opening a line is a page break before that paragraph.
    QStringList lines = content.split(QLatin1Char('\n'));
    std::set<qsizetype> breaks;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1Char('\f'))) {
            breaks.insert(i);
            lines[i].remove(0, 1);
        }
    }
    doc.setPlainText(lines.join(QLatin1Char('\n')));
    if (breaks.empty()) return;
    qsizetype i = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i) {
        if (!breaks.contains(i)) continue;
        QTextBlockFormat fmt;
        fmt.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).mergeBlockFormat(fmt);
    }
}

QByteArray plainTextBytes(const QTextDocument& doc, bool crlf, bool& utf8) {
    QString out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin()) out += crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            out += QLatin1Char('\f');
        out += b.text();
    }
    out.replace(QChar::LineSeparator, QLatin1Char('\n'));
    bool cp = !utf8;
    if (cp)
        for (char32_t c : out.toUcs4()) cp = cp && cp1252::fromUnicode(c) >= 0;
    utf8 = !cp;
    return cp ? QByteArray::fromStdString(cp1252::fromQString(out)) : out.toUtf8();
}

// A running head as its own ODF text package, for the master page; none when it has no text.
std::optional<OdfHead> odfHead(const QTextDocument& doc, HeadKind kind) {
    const RunningHead* head = runningHead(doc, kind);
    if (!head || !head->hasText()) return std::nullopt;
    std::unique_ptr<QTextDocument> copy = forOdf(*head);
    // The writer knows no fields: each is written as a word the head does not hold, which
    // becomes the format's own field.
    QString field = QStringLiteral("pagefield");
    while (copy->toRawText().contains(field)) field += QLatin1Char('x');
    for (QTextCursor c(copy.get());
         !(c = copy->find(QString(QChar::ObjectReplacementCharacter), c)).isNull();) {
        if (!isPageNumber(c.charFormat())) continue;
        QTextCharFormat f = c.charFormat();
        f.setObjectType(QTextFormat::NoObject);
        c.insertText(field, f);
    }
    OdfHead out{{}, field.toUtf8(), head->firstPage, head->distance};
    QBuffer buffer(&out.odt);
    QTextDocumentWriter writer(&buffer, "odf");
    if (!writer.write(copy.get())) return std::nullopt;
    return out;
}

WriteResult notWritten(const QString& why) {
    WriteResult r;
    r.error = why;
    return r;
}

// Plain text is text without NUL and without control characters other than TAB, LF, FF and
// CR: UTF-8 when it is valid UTF-8, else cp1252 when every byte is a cp1252 character.
bool decodePlainText(const QByteArray& bytes, QString* text, bool* utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = decoder.decode(bytes);
    const bool isUtf8 = !decoder.hasError();
    if (!isUtf8) {
        for (const char b : bytes)
            if (cp1252::toUnicode(static_cast<unsigned char>(b)) == 0)
                return false;  // NUL or undefined
        content = cp1252::toQString(bytes.toStdString());
    }
    for (const QChar c : content)
        if ((c.unicode() < 0x20 && !allowedControl(c.unicode())) || c.unicode() == 0x7F)
            return false;
    if (text) *text = content;
    if (utf8) *utf8 = isUtf8;
    return true;
}

}  // namespace

ReadResult readDocument(const QByteArray& bytes, QTextDocument& doc) {
    ReadResult r;
    const ImportResult imported = importDocument(bytes, doc, &r.layout);
    if (imported.status == ImportResult::Status::Read) {
        r.status = ReadResult::Status::Read;
        r.format = imported.format == QLatin1String("Write 3.x") ? DocumentFormat::Write
                                                                 : DocumentFormat::Imported;
        r.formatName = imported.format;
        r.whole = imported.whole;
        r.missing = imported.missing;
        return r;
    }
    r.layout = {};
    if (imported.status == ImportResult::Status::Encrypted) {
        r.status = ReadResult::Status::Encrypted;
        r.formatName = imported.format;
        return r;
    }
    doc.clear();
    if (isOwnHtml(bytes)) {
        doc.setHtml(QString::fromUtf8(bytes));
        readHtmlLayout(bytes, doc, r.layout);
        r.status = ReadResult::Status::Read;
        r.format = DocumentFormat::Html;
        return r;
    }
    QString content;
    if (!decodePlainText(bytes, &content, &r.utf8)) return r;
    r.crlf = bytes.contains("\r\n") || !bytes.contains('\n');
    readPlainText(content, doc);
    r.status = ReadResult::Status::Read;
    r.format = DocumentFormat::Text;
    return r;
}

WriteResult writeDocument(const QTextDocument& doc, DocumentFormat format, bool crlf, bool& utf8,
                          const QString& hostPath, const PageLayout& layout) {
    QByteArray bytes;
    switch (format) {
        case DocumentFormat::Text: bytes = plainTextBytes(doc, crlf, utf8); break;
        case DocumentFormat::Html: bytes = htmlWithLayout(doc, layout); break;
        case DocumentFormat::Odf: {
            QBuffer buffer(&bytes);
            QTextDocumentWriter writer(&buffer, "odf");
            if (!writer.write(forOdf(doc).get()))
                return notWritten(QStringLiteral("the ODF writer failed"));
            // Without the page when the package is not one it knows: the text comes first.
            const OdfHeads heads{odfHead(doc, HeadKind::Header), odfHead(doc, HeadKind::Footer)};
            if (QByteArray paged = odfWithLayout(bytes, layout, heads); !paged.isEmpty())
                bytes = paged;
            break;
        }
        case DocumentFormat::Write: return saveWriteDocument(doc, layout, hostPath);
        case DocumentFormat::Imported:
            return notWritten(QStringLiteral("this type cannot be written"));
    }
    return saveFile(hostPath, bytes);
}

ReadResult readDocument(const QByteArray& bytes, const QString& hostPath,
                        const std::optional<FileStamp>& stamp, Document& doc) {
    // Read into a text of its own, so a file that cannot be read leaves the document as it is.
    std::unique_ptr<QTextDocument> text = newText();
    ReadResult read = readDocument(bytes, *text);
    if (read.status != ReadResult::Status::Read) return read;
    text->clearUndoRedoStacks();
    text->setModified(false);
    doc.setText(std::move(text));
    doc.format = read.format;
    doc.formatName = read.formatName;
    const bool writeName = hostPath.endsWith(QLatin1String(".wri"), Qt::CaseInsensitive);
    doc.writeNamed = doc.format != DocumentFormat::Text || !writeName ? Document::WriteNamed::No
                     : bytes.isEmpty()                                ? Document::WriteNamed::Empty
                                                                      : Document::WriteNamed::Text;
    PageLayout page = read.layout;
    if (doc.format != DocumentFormat::Text) {
        // A page wider than it is high is an upright one turned, as Print Setup turns it.
        doc.landscape = page.pageWidth > page.pageHeight;
        if (doc.landscape) std::swap(page.pageWidth, page.pageHeight);
    }
    doc.layout = page;
    doc.readWhole = read.whole;
    doc.missing = read.missing;
    doc.utf8 = read.utf8;
    doc.crlf = read.crlf;
    doc.file = hostPath;
    doc.stamp = stamp;
    return read;
}

WriteResult writeDocument(Document& doc, DocumentFormat format, const QString& hostPath,
                          const WriteExport* write) {
    const PageLayout page = doc.printedPage();
    if (format == DocumentFormat::Write)
        return saveWriteDocument(doc.text(), page, hostPath, write);
    bool utf8 = format == DocumentFormat::Text ? doc.utf8 : true;
    WriteResult w = writeDocument(doc.text(), format, doc.crlf, utf8, hostPath, page);
    if (w.ok && format == DocumentFormat::Text) doc.utf8 = utf8;
    return w;
}

QString formatName(DocumentFormat format) {
    switch (format) {
        case DocumentFormat::Text: return QStringLiteral("plain text");
        case DocumentFormat::Html: return QStringLiteral("HTML");
        case DocumentFormat::Odf: return QStringLiteral("ODF text");
        case DocumentFormat::Write: return QStringLiteral("Write");
        case DocumentFormat::Imported: return QStringLiteral("imported");
    }
    return {};
}

}  // namespace ks::standin
