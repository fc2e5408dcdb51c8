// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/formats/odf_package.h"

#include <zlib.h>

#include <QList>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>

namespace ks::standin {

namespace {

struct Entry {
    QByteArray name;
    QByteArray data;
};

// Reads a little-endian number, starting from its last byte: 0x10 0x27 gives 0x2710, or 10000. The
// cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the others. The
// caller must know that at + bytes lies within b.
std::uint32_t le(const QByteArray& b, qsizetype at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

// The counterpart of le: lowest byte first, and bits above the given width are dropped.
void put(QByteArray& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool inflateRaw(const QByteArray& in, std::uint32_t size, QByteArray* out) {
    out->resize(size);
    z_stream z{};
    // Negative window bits tell zlib to expect a bare deflate stream, without the zlib header and
    // checksum, which is how zip stores its data.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out->data());
    z.avail_out = size;
    // The output buffer already has its full size, so a single call with Z_FINISH has to reach the
    // end of the stream. Data that is cut short, or that unpacks to more or fewer bytes than size,
    // counts as a failure.
    const int r = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return r == Z_STREAM_END && z.total_out == size;
}

// The entries of a zip archive, through its central directory.
bool readZip(const QByteArray& zip, QList<Entry>* entries) {
    constexpr int kEndSize = 22;
    if (zip.size() < kEndSize) return false;
    // The end record stands last in the archive, so the search runs backwards; a comment may
    // follow its 22 fixed bytes. The length 4 is given because the signature is binary data, not
    // text.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + kEndSize > zip.size()) return false;
    const std::uint32_t count = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        // 46 bytes is the fixed part of a directory record; the name, extra field and comment
        // follow it, and their lengths together lead to the next record.
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50) return false;
        const std::uint32_t method = le(zip, at + 10, 2);
        const std::uint32_t packed = le(zip, at + 20, 4);
        const std::uint32_t size = le(zip, at + 24, 4);
        const std::uint32_t nameLen = le(zip, at + 28, 2);
        const std::uint32_t extra = le(zip, at + 30, 2);
        const std::uint32_t comment = le(zip, at + 32, 2);
        const std::uint32_t local = le(zip, at + 42, 4);
        Entry e{zip.mid(at + 46, nameLen), {}};
        at += 46 + nameLen + extra + comment;
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50) return false;
        // The name and extra lengths are read again from the local header, because its extra field
        // may differ from the directory's. With the header at 0, the name "mimetype" and no extra
        // field, the data starts at 30 + 8 = 38. The sizes come from the directory, as a local
        // header may leave them zero.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + packed > zip.size()) return false;
        const QByteArray raw = zip.mid(data, packed);
        // Method 0 is stored and 8 is deflated. An entry packed in another way fails the whole
        // archive, so no package is rebuilt with a part left out.
        if (method == 0) {
            e.data = raw;
        } else if (method != 8 || !inflateRaw(raw, size, &e.data)) {
            return false;
        }
        entries->push_back(e);
    }
    return true;
}

// Entries are written in list order and stored uncompressed. A mimetype entry that readZip found
// first therefore stays first and unpacked, as ODF asks. One entry with a one-byte name and 5
// bytes of data takes 30 + 1 + 5 = 36 bytes, then 47 for its directory record and 22 for the end
// record.
QByteArray writeZip(const QList<Entry>& entries) {
    QByteArray out;
    QByteArray directory;
    for (const Entry& e : entries) {
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()),
                                             static_cast<uInt>(e.data.size())));
        // Taken before the local header is appended, since the directory must point at the header
        // and not at the data.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto size = static_cast<std::uint32_t>(e.data.size());
        const auto nameLen = static_cast<std::uint32_t>(e.name.size());
        // What the local header and the directory both say of an entry: version 2.0 needed,
        // no flags, stored, no date, its checksum and sizes, its name's length, no extra field.
        auto describe = [&](QByteArray& to) {
            put(to, 20, 2);
            put(to, 0, 2);
            put(to, 0, 2);
            put(to, 0, 4);
            put(to, crc, 4);
            // The packed and the unpacked size, equal because nothing is compressed.
            put(to, size, 4);
            put(to, size, 4);
            put(to, nameLen, 2);
            put(to, 0, 2);
        };
        put(out, 0x04034b50, 4);
        describe(out);
        out += e.name;
        out += e.data;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);  // made by version 2.0
        describe(directory);
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory += e.name;
    }
    const auto start = static_cast<std::uint32_t>(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    // This disk's number and that of the disk where the directory starts, both 0. The entry count
    // then appears twice for the same reason: on this disk, and in all.
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, static_cast<std::uint32_t>(entries.size()), 2);
    put(out, static_cast<std::uint32_t>(entries.size()), 2);
    put(out, static_cast<std::uint32_t>(directory.size()), 4);
    put(out, start, 4);
    put(out, 0, 2);
    return out;
}

QString inches(int twips) {
    return QLocale::c().toString(double(twips) / kTwipsPerInch, 'g', 6) + QStringLiteral("in");
}

// A head's paragraphs and the automatic styles they name, taken from the content of its own
// package: its style names prefixed, since they share styles.xml with the other head's.
struct HeadXml {
    QByteArray styles;
    QByteArray body;
    // Whether the head also appears on the first page; when false, stylesXml makes a separate
    // master page without it.
    bool firstPage = false;
    // In twips, from the paper's edge to the head.
    int distance = 0;
};

// open is given without its closing bracket, so that the tag may carry attributes. An element that
// is missing, self-closing or not closed gives an empty result.
QByteArray between(const QByteArray& xml, const QByteArray& open, const QByteArray& close) {
    const qsizetype at = xml.indexOf(open);
    if (at < 0) return {};
    const qsizetype from = xml.indexOf('>', at);
    if (from < 0 || xml[from - 1] == '/') return {};
    const qsizetype to = xml.indexOf(close, from);
    return to < 0 ? QByteArray() : xml.mid(from + 1, to - from - 1);
}

std::optional<HeadXml> headXml(const OdfHead& head, const QByteArray& prefix) {
    QList<Entry> entries;
    if (!readZip(head.odt, &entries)) return std::nullopt;
    for (const Entry& e : entries) {
        if (e.name != "content.xml") continue;
        // Checked here because between returns the same empty array for a missing body as for an
        // empty one, and only the missing one is an error.
        if (!e.data.contains("<office:text")) return std::nullopt;
        HeadXml x{between(e.data, "<office:automatic-styles", "</office:automatic-styles>"),
                  between(e.data, "<office:text", "</office:text>"), head.firstPage, head.distance};
        // Definitions and references get the same prefix, so they still match: "P1" becomes
        // "head-P1" in both places. None of the four strings contains another, so no name is
        // prefixed twice.
        for (const char* attribute : {"style:name=\"", "text:style-name=\"",
                                      "style:parent-style-name=\"", "style:list-style-name=\""}) {
            x.styles.replace(attribute, attribute + prefix);
            x.body.replace(attribute, attribute + prefix);
        }
        if (!head.pageField.isEmpty())
            x.body.replace(head.pageField,
                           "<text:page-number text:select-page=\"current\">1</text:page-number>");
        return x;
    }
    return std::nullopt;
}

// The least room left for a head in its margin when it is set as far in as the text.
constexpr int kLeastHeadRoom = 144;  // twips: 0.1"

// A page layout whose margin above (below) the text holds the header (footer) at its distance
// from the paper's edge, when it has one; the text stays where the page layout puts it.
QString pageLayoutXml(const QString& name, const PageLayout& l, const HeadXml* header,
                      const HeadXml* footer) {
    int top = l.topMargin;
    int bottom = l.bottomMargin;
    QString heads;
    const auto room = [&heads](const char* kind, int margin, int distance, int& edge) {
        // The page margin shrinks to the head's distance and the head's height fills the rest, so
        // the text does not move. Margin 1440 and distance 720 give a 0.5in margin and a 0.5in
        // head. Distance 1400 is cut to 1440 - 144 = 1296, which leaves the head 0.1in. With a
        // margin of 100 the difference is negative, so the edge becomes 0 and the head takes the
        // whole margin. The margin must not be negative, or the clamp's bounds would cross.
        edge = std::clamp(std::min(distance, margin - kLeastHeadRoom), 0, margin);
        heads += QStringLiteral(
                     "<style:%1-style><style:header-footer-properties fo:min-height=\"%2\" "
                     "fo:margin-top=\"0in\" fo:margin-bottom=\"0in\" "
                     "style:dynamic-spacing=\"false\"/></style:%1-style>")
                     .arg(QLatin1String(kind), inches(margin - edge));
    };
    if (header) room("header", l.topMargin, header->distance, top);
    if (footer) room("footer", l.bottomMargin, footer->distance, bottom);
    // The order of the arg calls matters: the first fills %1 to %7, and each later one fills the
    // lowest marker left, so the page number lands in %8 and the name in %9.
    return QStringLiteral(
               "  <style:page-layout style:name=\"%9\">\n"
               "   <style:page-layout-properties fo:page-width=\"%1\" fo:page-height=\"%2\" "
               "fo:margin-left=\"%3\" fo:margin-right=\"%4\" fo:margin-top=\"%5\" "
               "fo:margin-bottom=\"%6\" style:print-orientation=\"%7\" "
               "style:first-page-number=\"%8\"/>")
               .arg(inches(l.pageWidth), inches(l.pageHeight), inches(l.leftMargin),
                    inches(l.rightMargin), inches(top), inches(bottom),
                    l.pageWidth > l.pageHeight ? QStringLiteral("landscape")
                                               : QStringLiteral("portrait"))
               .arg(l.firstPage)
               .arg(name) +
           heads + QStringLiteral("\n  </style:page-layout>\n");
}

QByteArray masterPageXml(const QString& name, const QString& layout, const QString& next,
                         const HeadXml* header, const HeadXml* footer) {
    QByteArray out = QStringLiteral(
                         "  <style:master-page style:name=\"%1\" "
                         "style:page-layout-name=\"%2\"")
                         .arg(name, layout)
                         .toUtf8();
    // Names the master page that takes over after one page. Without it, the following pages keep
    // this one.
    if (!next.isEmpty()) out += " style:next-style-name=\"" + next.toUtf8() + '"';
    if (!header && !footer) return out + "/>\n";
    out += ">\n";
    if (header) out += "   <style:header>" + header->body + "</style:header>\n";
    if (footer) out += "   <style:footer>" + footer->body + "</style:footer>\n";
    return out + "  </style:master-page>\n";
}

// The master page of the first page when it differs from the others' (a head left off it).
const QString kFirstMaster = QStringLiteral("First_20_Page");

QByteArray stylesXml(const PageLayout& l, const std::optional<HeadXml>& header,
                     const std::optional<HeadXml>& footer) {
    const HeadXml* h = header ? &*header : nullptr;
    const HeadXml* f = footer ? &*footer : nullptr;
    const HeadXml* firstH = h && h->firstPage ? h : nullptr;
    const HeadXml* firstF = f && f->firstPage ? f : nullptr;
    // True when a head exists but is left off the first page. A head that is absent altogether is
    // null on both sides and does not count. With a header on all pages and a footer from page
    // two, the first page's master gets the header alone. odfWithLayout applies the same rule, and
    // the two must agree, or content.xml would name a master page that is not written here.
    const bool firstOwn = firstH != h || firstF != f;
    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-styles "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "office:version=\"1.2\">\n"
        " <office:automatic-styles>\n";
    if (h) out += h->styles;
    if (f) out += f->styles;
    out += pageLayoutXml(QStringLiteral("page"), l, h, f).toUtf8();
    if (firstOwn) out += pageLayoutXml(QStringLiteral("first-page"), l, firstH, firstF).toUtf8();
    out += " </office:automatic-styles>\n <office:master-styles>\n";
    out += masterPageXml(QStringLiteral("Standard"), QStringLiteral("page"), {}, h, f);
    if (firstOwn)
        out += masterPageXml(kFirstMaster, QStringLiteral("first-page"), QStringLiteral("Standard"),
                             firstH, firstF);
    return out + " </office:master-styles>\n</office:document-styles>\n";
}

// The style a paragraph names in text:style-name, empty when it names none.
QByteArray styleNameOf(const QByteArray& element) {
    static const QByteArray attribute = "text:style-name=\"";
    const qsizetype at = element.indexOf(attribute);
    if (at < 0) return {};
    const qsizetype from = at + attribute.size();
    const qsizetype to = element.indexOf('"', from);
    return to < 0 ? QByteArray() : element.mid(from, to - from);
}

// Qt's writer names line spacing style:line-height, an attribute the format does not have
// (LibreOffice passes over it); the format's own is fo:line-height.
void lineHeightAsRead(QByteArray& content) {
    content.replace(" style:line-height=\"", " fo:line-height=\"");
}

// The first page's master page and number as LibreOffice reads them: the first paragraph opens
// the master page and sets the number (when it is not 1). It gets a paragraph style of its own for
// that, a copy of the style it had, since that style may be shared with paragraphs further on.
// Content of another shape is left as it is.
void openFirstPage(QByteArray& content, const QString& master, int firstPage) {
    const qsizetype text = content.indexOf("<office:text");
    if (text < 0) return;
    qsizetype para = -1;
    for (const char* tag : {"<text:p", "<text:h"}) {
        // The element itself, not <text:page-...> or <text:hidden-...>.
        for (qsizetype at = content.indexOf(tag, text); at >= 0;
             at = content.indexOf(tag, at + 1)) {
            // Both tags are 7 characters long, so this is the character right after the name.
            const char after = at + 7 < content.size() ? content[at + 7] : '\0';
            if (after != ' ' && after != '>' && after != '/') continue;
            // Paragraphs and headings are searched for separately; the earlier of the two opens
            // the document.
            if (para < 0 || at < para) para = at;
            break;
        }
    }
    if (para < 0) return;
    const qsizetype paraEnd = content.indexOf('>', para);
    if (paraEnd < 0) return;
    const QByteArray element = content.mid(para, paraEnd - para);
    const QByteArray old = styleNameOf(element);

    // Underscores are added until no style in the content has the name.
    QByteArray name = "first-page";
    while (content.contains("style:name=\"" + name + '"')) name += '_';
    const QByteArray number = firstPage == 1
                                  ? QByteArray()
                                  : "style:page-number=\"" + QByteArray::number(firstPage) + '"';
    QByteArray style;
    if (!old.isEmpty()) {
        // The style is found only when its name is the first attribute. If it is not found, or is
        // self-closing, style stays empty and a fresh one is made below. The 14 added to end is
        // the length of the closing tag.
        const qsizetype at = content.indexOf("<style:style style:name=\"" + old + '"');
        const qsizetype open = at < 0 ? -1 : content.indexOf('>', at);
        const qsizetype end =
            open < 0 || content[open - 1] == '/' ? -1 : content.indexOf("</style:style>", open);
        if (end >= 0) style = content.mid(at, end + 14 - at);
    }
    if (style.isEmpty()) {
        style = "<style:style style:name=\"" + name +
                "\" style:family=\"paragraph\"><style:paragraph-properties " + number +
                "/></style:style>";
    } else {
        style.replace("style:name=\"" + old + '"', "style:name=\"" + name + '"');
        // 27 is the length of the tag's opening text, so the number lands as its first attribute.
        // A style without paragraph properties gets such an element as its first child.
        if (const qsizetype props = style.indexOf("<style:paragraph-properties"); props >= 0)
            style.insert(props + 27, ' ' + number);
        else
            style.insert(style.indexOf('>') + 1, "<style:paragraph-properties " + number + "/>");
    }
    // The first closing bracket ends the style's own opening tag, whichever way the style was
    // made. With old style "p1" and first page 3, the paragraph now names "first-page", a copy of
    // p1 with page number 3 and the master page's name.
    style.insert(style.indexOf('>'), " style:master-page-name=\"" + master.toUtf8() + '"');

    QByteArray renamed = element;
    if (old.isEmpty())
        renamed.insert(7, " text:style-name=\"" + name + '"');
    else
        renamed.replace("text:style-name=\"" + old + '"', "text:style-name=\"" + name + '"');
    // Both places are looked up before anything is changed, so content with neither of them is
    // returned untouched and no paragraph is left naming a style that was not added.
    const qsizetype close = content.indexOf("</office:automatic-styles>");
    const qsizetype body = content.indexOf("<office:body");
    if (close < 0 && body < 0) return;
    content.replace(para, element.size(), renamed);  // after both places: it comes later
    if (close >= 0)
        content.insert(close, style);
    else
        content.insert(body, "<office:automatic-styles>" + style + "</office:automatic-styles>");
}

}  // namespace

QByteArray odfWithLayout(const QByteArray& odt, const PageLayout& layout, const OdfHeads& heads) {
    std::optional<HeadXml> header;
    std::optional<HeadXml> footer;
    // A head that was asked for but cannot be read fails the whole call, so the document is not
    // written without it.
    if (heads.header && !(header = headXml(*heads.header, "head-"))) return {};
    if (heads.footer && !(footer = headXml(*heads.footer, "foot-"))) return {};
    const bool firstOwn = (header && !header->firstPage) || (footer && !footer->firstPage);
    QList<Entry> entries;
    if (!readZip(odt, &entries)) return {};
    bool listed = false;
    for (Entry& e : entries) {
        if (e.name == "styles.xml") return {};  // a package that has styles of its own
        if (e.name == "content.xml") {
            lineHeightAsRead(e.data);
            // A first page of its own needs the opening paragraph to name its master page,
            // whatever its number. Otherwise the paragraph is touched only for a number other than
            // 1, and it then names the ordinary master page.
            if (firstOwn)
                openFirstPage(e.data, kFirstMaster, layout.firstPage);
            else if (layout.firstPage != 1)
                openFirstPage(e.data, QStringLiteral("Standard"), layout.firstPage);
            continue;
        }
        if (e.name != "META-INF/manifest.xml") continue;
        // An ODF manifest has to list the package's files, so the added styles.xml is entered at
        // its end. Without a manifest to enter it in, the result is empty.
        const qsizetype close = e.data.lastIndexOf("</manifest:manifest>");
        if (close < 0) return {};
        e.data.insert(close,
                      " <manifest:file-entry manifest:media-type=\"text/xml\" "
                      "manifest:full-path=\"styles.xml\"/>\n");
        listed = true;
    }
    if (!listed) return {};
    entries.push_back({QByteArrayLiteral("styles.xml"), stylesXml(layout, header, footer)});
    return writeZip(entries);
}

}  // namespace ks::standin
