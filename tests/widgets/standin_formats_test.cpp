// SPDX-License-Identifier: GPL-3.0-or-later
// The other formats as other programs read them: the HTML and the ODF text the editor writes,
// parsed by Python's own HTML, zip and XML readers, and an HTML document of ours saved as Write
// and read back by the word-processor library.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "standin/document/running_heads.h"
#include "standin/formats/document_files.h"
#include "standin/formats/document_layout.h"
#include "standin/formats/write_export.h"
#include "standin/formats/write_import.h"
#include "tests/support/qt_print.h"

using namespace ks::standin;

namespace {

// Runs a Python script on a file and returns what it prints as JSON.
QJsonValue python(const QString& script, const QString& file) {
    QProcess p;
    // Passing the script with -c as its own argument needs no shell quoting, and the file then
    // arrives as sys.argv[1], which is the name each script opens.
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
    // EXPECT and not ASSERT, since gtest's ASSERT macros can only return from a void function.
    // After a failure the run goes on to the parsing below.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not JSON gives a null document, which comes back as an empty object. A caller
    // that wants an array then gets an empty one, so its size check fails before it indexes
    // anything.
    const QJsonDocument json = QJsonDocument::fromJson(p.readAllStandardOutput());
    return json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object());
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller sees the
// difference only in the checks it makes afterwards.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A letter's paragraphs: indented with a first line of its own and one and a half spaced, a
// footnote mark raised and an index lowered; then a paragraph on a new page, then an empty one.
void letter(QTextDocument& doc) {
    QTextCursor c(&doc);
    // Lengths are in Qt's pixels. The tests take 96 to the inch, so 48 is half an inch: 48px in
    // the HTML and 36pt in the ODF.
    QTextBlockFormat first;
    first.setLeftMargin(48);
    first.setTextIndent(24);
    first.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(first);
    QTextCharFormat raised;
    raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    QTextCharFormat lowered;
    lowered.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(QStringLiteral("Dear Sir"));
    c.insertText(QStringLiteral("1"), raised);
    // The empty format ends the raised text. Without it insertText would go on with the format at
    // the cursor, and " H" would be superscript too; the "O" after the lowered "2" needs the same.
    c.insertText(QStringLiteral(" H"), {});
    c.insertText(QStringLiteral("2"), lowered);
    c.insertText(QStringLiteral("O"), {});
    QTextBlockFormat page;
    // Stops every inch, which CSS can say; the paragraph after has stops it cannot.
    first.setTabPositions(
        {QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(192, QTextOption::LeftTab)});
    // setBlockFormat above took the format as it was then, so the stops set since have to be
    // merged in. This must come before insertBlock, while the cursor is still in the first
    // paragraph.
    c.mergeBlockFormat(first);
    // The gaps here are 96 and then 24, so no single repeated distance describes them, whereas 96
    // and 192 above are both multiples of 96.
    page.setTabPositions(
        {QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(120, QTextOption::LeftTab)});
    page.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // Giving the new block its own format keeps the first paragraph's margin, indent and line
    // height out of it.
    c.insertBlock(page);
    c.insertText(QStringLiteral("Yours"));
    // A plain insertBlock() would copy the current block's format, and the empty paragraph would
    // then start a new page as well.
    c.insertBlock(QTextBlockFormat());
}

}  // namespace

// The same file is judged twice: first by Python's parser, for the CSS another program would see,
// then by readDocument, to show that what CSS cannot say still comes back to the editor.
TEST(StandinFormats, HtmlAsABrowserAndLibreOfficeReadIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.htm"));
    QTextDocument doc;
    letter(doc);
    bool utf8 = true;
    ASSERT_TRUE(writeDocument(doc, DocumentFormat::Html, true, utf8, path).ok);

    // Each paragraph's declarations in order, and the text inside <sup> and <sub>.
    const QJsonValue parsed = python(QStringLiteral(R"(
import json, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__()
        self.paragraphs, self.open = [], []
    def handle_starttag(self, tag, attrs):
        self.open.append(tag)
        if tag == 'p':
            style = dict(attrs).get('style') or ''
            names = [d.split(':')[0].strip() for d in style.split(';') if d.strip()]
            values = dict((d.split(':')[0].strip(), d.split(':', 1)[1].strip())
                          for d in style.split(';') if d.strip())
            self.paragraphs.append({'names': names, 'css': values, 'sup': '', 'sub': ''})
    def handle_endtag(self, tag):
        while self.open and self.open.pop() != tag: pass
    def handle_data(self, data):
        for tag in ('sup', 'sub'):
            if tag in self.open and self.paragraphs: self.paragraphs[-1][tag] += data
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
print(json.dumps(p.paragraphs))
)"),
                                     path);
    // Each entry holds the declarations twice: "css" to look a value up by name, and "names" as a
    // list, because a QJsonObject sorts its keys and would lose the order they were written in.
    const QJsonArray paragraphs = parsed.toArray();
    // Three are expected because the empty last paragraph must be written too. Stopping here also
    // keeps the indexing below within the array.
    ASSERT_EQ(paragraphs.size(), 3);
    const QJsonObject first = paragraphs[0].toObject();
    const QJsonObject css = first[QStringLiteral("css")].toObject();
    EXPECT_EQ(css[QStringLiteral("margin-left")].toString(), QStringLiteral("48px"));
    EXPECT_EQ(css[QStringLiteral("text-indent")].toString(), QStringLiteral("24px"));
    EXPECT_EQ(css[QStringLiteral("line-height")].toString(), QStringLiteral("150%"));
    // The parser adds text to "sup" or "sub" only while that tag is open, so an unclosed <sup>
    // would show here as extra characters after the "1".
    EXPECT_EQ(first[QStringLiteral("sup")].toString(), QStringLiteral("1"));
    EXPECT_EQ(first[QStringLiteral("sub")].toString(), QStringLiteral("2"));
    EXPECT_EQ(css[QStringLiteral("tab-size")].toString(), QStringLiteral("96px"));
    const QJsonObject second = paragraphs[1].toObject()[QStringLiteral("css")].toObject();
    EXPECT_EQ(second[QStringLiteral("page-break-before")].toString(), QStringLiteral("always"));
    // Stops at 96 and 120 have no one distance, and a tab-size here would move the second stop for
    // other programs, so it has to be left out.
    EXPECT_FALSE(second.contains(QStringLiteral("tab-size")));
    // Every standard declaration comes before the first of Qt's own.
    for (const auto& p : paragraphs) {
        // Reset for each paragraph and never cleared within one: once a -qt- name has been seen, a
        // standard name after it fails. The order margin-left, -qt-block-indent, text-indent would
        // fail at text-indent.
        bool own = false;
        for (const auto& name : p.toObject()[QStringLiteral("names")].toArray()) {
            const bool qt = name.toString().startsWith(QStringLiteral("-qt-"));
            EXPECT_FALSE(own && !qt) << name.toString().toStdString() << " after Qt's own";
            own = own || qt;
        }
    }

    // And the editor reads it back as it was.
    QTextDocument back;
    const ReadResult r = readDocument(readFile(path), back);
    ASSERT_EQ(r.format, DocumentFormat::Html);
    // Qt puts a newline between blocks, so the one at the end stands for the empty third
    // paragraph.
    EXPECT_EQ(back.toPlainText(), QStringLiteral("Dear Sir1 H2O\nYours\n"));
    const QTextBlockFormat f = back.begin().blockFormat();
    EXPECT_EQ(f.leftMargin(), 48);
    EXPECT_EQ(f.textIndent(), 24);
    EXPECT_EQ(f.lineHeight(), 150);
    EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_EQ(f.tabPositions().size(), 2);
    // The policy is a set of flags, so the bit is tested and not the whole value.
    EXPECT_TRUE(back.findBlockByNumber(1).blockFormat().pageBreakPolicy() &
                QTextFormat::PageBreak_AlwaysBefore);
    // These uneven stops had no tab-size in the file, so they can only have come back by some
    // other part of the HTML. The number of stops is checked, not their positions.
    EXPECT_EQ(back.findBlockByNumber(1).blockFormat().tabPositions().size(), 2);
    QTextCursor at(&back);
    // charFormat() describes the character before the cursor. "Dear Sir" takes positions 0 to 7
    // and the "1" position 8, so the cursor stands at 9 to read it.
    at.setPosition(9);  // the "1"
    EXPECT_EQ(at.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    at.setPosition(12);  // the "2"
    EXPECT_EQ(at.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
    at.setPosition(13);  // the "O"
    EXPECT_EQ(at.charFormat().verticalAlignment(), QTextCharFormat::AlignNormal);
}

TEST(StandinFormats, OdfLineSpacingAndFirstPageAsLibreOfficeReadsThem) {
    // The first paragraph's style and the line-height attributes of every paragraph style, read
    // with Python's zip and XML readers.
    const QString script = QStringLiteral(R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
ns = {'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
      'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
      'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'}
def q(name):
    prefix, local = name.split(':')
    return '{%s}%s' % (ns[prefix], local)
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
root = ET.fromstring(z.read('content.xml'))
styles = {s.get(q('style:name')): s for s in root.iter(q('style:style'))}
out = {'paragraphs': [], 'style-line-height': 0}
for p in root.find('office:body/office:text', ns):
    s = styles.get(p.get(q('text:style-name')))
    props = s.find('style:paragraph-properties', ns) if s is not None else None
    props = props if props is not None else ET.Element('none')
    out['paragraphs'].append({
        'text': ''.join(p.itertext()),
        'master-page': s.get(q('style:master-page-name'), '') if s is not None else '',
        'page-number': props.get(q('style:page-number'), ''),
        'line-height': props.get(q('fo:line-height'), ''),
        'margin-left': props.get(q('fo:margin-left'), '')})
for e in root.iter():
    out['style-line-height'] += q('style:line-height') in e.attrib
masters = ET.fromstring(z.read('styles.xml')).iter(q('style:master-page'))
out['masters'] = [m.get(q('style:name')) for m in masters]
print(json.dumps(out))
)");
    // Starting at 4 needs a page number in the file, while 1 must leave no trace, so the two runs
    // check both the presence and the absence of the attributes.
    for (const int firstPage : {4, 1}) {
        SCOPED_TRACE(firstPage);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("letter.odt"));
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextBlockFormat spaced;
        spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        // 48 pixels at 96 to the inch are half an inch, which the file has to give as 36pt.
        spaced.setLeftMargin(48);
        c.setBlockFormat(spaced);
        c.insertText(QStringLiteral("one"));
        c.insertBlock();  // the same format: Qt's writer gives both one style
        c.insertText(QStringLiteral("two"));
        PageLayout layout;
        layout.firstPage = firstPage;
        bool utf8 = true;
        ASSERT_TRUE(writeDocument(doc, DocumentFormat::Odf, true, utf8, path, layout).ok);

        const QJsonObject out = python(script, path).toObject();
        // The script adds one for every element in content.xml that has style:line-height, so zero
        // means the spacing is given by fo:line-height alone.
        EXPECT_EQ(out[QStringLiteral("style-line-height")].toInt(), 0);
        EXPECT_EQ(out[QStringLiteral("masters")].toArray(), QJsonArray{QStringLiteral("Standard")});
        const QJsonArray paragraphs = out[QStringLiteral("paragraphs")].toArray();
        // The script lists every child of office:text, not just paragraphs, so two also means that
        // no other element was put beside them.
        ASSERT_EQ(paragraphs.size(), 2);
        const QJsonObject one = paragraphs[0].toObject();
        const QJsonObject two = paragraphs[1].toObject();
        EXPECT_EQ(one[QStringLiteral("text")].toString(), QStringLiteral("one"));
        EXPECT_EQ(two[QStringLiteral("text")].toString(), QStringLiteral("two"));
        // The first paragraph may need a style of its own for the page number. Both must still
        // have the spacing and margin they shared.
        for (const QJsonObject& p : {one, two}) {
            EXPECT_EQ(p[QStringLiteral("line-height")].toString(), QStringLiteral("150%"));
            EXPECT_EQ(p[QStringLiteral("margin-left")].toString(), QStringLiteral("36pt"));
        }
        // Page 1 is where numbering starts anyway: nothing is added for it.
        EXPECT_EQ(one[QStringLiteral("master-page")].toString(),
                  firstPage == 1 ? QString() : QStringLiteral("Standard"));
        EXPECT_EQ(one[QStringLiteral("page-number")].toString(),
                  firstPage == 1 ? QString() : QStringLiteral("4"));
        // If the page number went into the shared style, the second paragraph would restart at 4
        // as well. An attribute that is absent comes back as an empty string, which Qt counts
        // equal to a null QString.
        EXPECT_EQ(two[QStringLiteral("master-page")].toString(), QString());
        EXPECT_EQ(two[QStringLiteral("page-number")].toString(), QString());
    }
}

// HTML's align="right" comes into the document as right and absolute; saved as Write, it is
// right still, as the library reads it back.
TEST(StandinFormats, HtmlAlignmentsSurviveTheWriteFormat) {
    QTextDocument doc;
    QTextCursor c(&doc);
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                        Qt::AlignJustify};
    for (const Qt::Alignment a : alignments) {
        // A new document already has one block, which the first alignment uses. Adding one there
        // too would give five blocks and shift every index below.
        if (a != Qt::AlignLeft) c.insertBlock();
        QTextBlockFormat f;
        f.setAlignment(a);
        c.setBlockFormat(f);
        c.insertText(QStringLiteral("aligned"));
    }
    QTextDocument html;
    ASSERT_EQ(readDocument(htmlWithLayout(doc, {}), html).format, DocumentFormat::Html);
    // Block 2 is the right-aligned one. This confirms that the absolute flag really is set before
    // the Write export, without which the last check would not exercise that case.
    EXPECT_TRUE(html.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignAbsolute);

    QTextDocument back;
    ASSERT_EQ(importDocument(exportWrite(html, {}), back).status, ImportResult::Status::Read);
    ASSERT_EQ(back.blockCount(), 4);
    // Qt::AlignHorizontal_Mask includes the absolute flag, so that is removed separately: right
    // and absolute is 0x12, and clearing 0x10 leaves 0x2, Qt::AlignRight. Block i is compared with
    // alignments[i], which the block count above makes valid.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.findBlockByNumber(i).blockFormat().alignment() & Qt::AlignHorizontal_Mask &
                      ~Qt::AlignAbsolute,
                  alignments[i])
            << i;
}

// A header left off the first page and a footer on every page, each with the page field, as
// the master pages hold them; the text's first paragraph opens the first page's own.
TEST(StandinFormats, OdfKeepsTheHeaderAndFooterInTheMasterPages) {
    // shown() walks a paragraph's text, its children and the text after each child, so words after
    // the page field are kept. A master without a header or footer gets no key for it, which the
    // checks below rely on.
    const QString script = QStringLiteral(R"(
import json, sys, zipfile
import xml.etree.ElementTree as ET
ns = {'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
      'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'}
def q(name):
    prefix, local = name.split(':')
    return '{%s}%s' % (ns[prefix], local)
def shown(e):
    # The page field as [page], the rest as its text.
    out = e.text or ''
    for c in e:
        out += ('[page]' if c.tag == q('text:page-number') else shown(c)) + (c.tail or '')
    return out
z = zipfile.ZipFile(sys.argv[1])
styles = ET.fromstring(z.read('styles.xml'))
auto = {s.get(q('style:name')): s for s in styles.iter(q('style:style'))}
out = {'masters': {}}
for m in styles.iter(q('style:master-page')):
    page = {'next': m.get(q('style:next-style-name'), '')}
    for kind in ('header', 'footer'):
        h = m.find('style:' + kind, ns)
        if h is None: continue
        paragraphs = h.findall('text:p', ns)
        page[kind] = [shown(p) for p in paragraphs]
        # Every style a head names is one styles.xml holds.
        named = [e.get(q('text:style-name')) for e in h.iter() if e.get(q('text:style-name'))]
        page[kind + '-styles-found'] = all(n in auto for n in named)
        align = auto.get(paragraphs[0].get(q('text:style-name')))
        props = align.find('style:paragraph-properties', ns) if align is not None else None
        page[kind + '-align'] = props.get('{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}text-align', '') if props is not None else ''
    out['masters'][m.get(q('style:name'))] = page
content = ET.fromstring(z.read('content.xml'))
cstyles = {s.get(q('style:name')): s for s in content.iter(q('style:style'))}
first = content.find('office:body/office:text', ns)[0]
out['first-master'] = cstyles[first.get(q('text:style-name'))].get(q('style:master-page-name'), '')
print(json.dumps(out))
)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rules.odt"));
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("The rules"));
    RunningHead& header = makeRunningHead(doc, HeadKind::Header);
    QTextCursor h(&header);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    h.setBlockFormat(centred);
    h.insertText(QStringLiteral("Contest Rules - Page "));
    // The field goes in at the same cursor, so the words that follow land after it, and the script
    // should show them as "Page [page] of the rules".
    insertPageNumber(h);
    h.insertText(QStringLiteral(" of the rules"));
    RunningHead& footer = makeRunningHead(doc, HeadKind::Footer);
    // Only the footer is given this. The header keeps its default, and the test expects it to be
    // missing from the first page's master.
    footer.firstPage = true;
    QTextCursor(&footer).insertText(QStringLiteral("First Issue - Janurary 1997"));
    bool utf8 = true;
    ASSERT_TRUE(writeDocument(doc, DocumentFormat::Odf, true, utf8, path, {}).ok);

    const QJsonObject out = python(script, path).toObject();
    const QJsonObject masters = out[QStringLiteral("masters")].toObject();
    // QJsonObject returns its keys sorted, so this holds whatever order the file lists the masters
    // in. The _20_ is how ODF style names encode a space, by its hex code.
    ASSERT_EQ(masters.keys(),
              (QStringList{QStringLiteral("First_20_Page"), QStringLiteral("Standard")}));
    const QJsonObject standard = masters[QStringLiteral("Standard")].toObject();
    EXPECT_EQ(standard[QStringLiteral("header")].toArray(),
              QJsonArray{QStringLiteral("Contest Rules - Page [page] of the rules")});
    // The script looks this alignment up among the styles in styles.xml, so a header style written
    // only to content.xml would give an empty string here.
    EXPECT_EQ(standard[QStringLiteral("header-align")].toString(), QStringLiteral("center"));
    EXPECT_EQ(standard[QStringLiteral("footer")].toArray(),
              QJsonArray{QStringLiteral("First Issue - Janurary 1997")});
    const QJsonObject first = masters[QStringLiteral("First_20_Page")].toObject();
    EXPECT_FALSE(first.contains(QStringLiteral("header")));
    EXPECT_EQ(first[QStringLiteral("footer")].toArray(),
              QJsonArray{QStringLiteral("First Issue - Janurary 1997")});
    // Without this link the pages after the first would not be sent on to the master that has the
    // header.
    EXPECT_EQ(first[QStringLiteral("next")].toString(), QStringLiteral("Standard"));
    for (const QJsonObject& m : {standard, first}) {
        for (const char* kind : {"header-styles-found", "footer-styles-found"}) {
            // The first page's master has no header and so no header-styles-found key. A missing
            // value would read as false and fail the check for no reason.
            if (m.contains(QLatin1String(kind))) {
                EXPECT_TRUE(m[QLatin1String(kind)].toBool()) << kind;
            }
        }
    }
    // Having the master in styles.xml is not enough: the opening paragraph's style must name it,
    // or page one would not use it.
    EXPECT_EQ(out[QStringLiteral("first-master")].toString(), QStringLiteral("First_20_Page"));
}
