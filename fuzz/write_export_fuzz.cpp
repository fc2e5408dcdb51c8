// SPDX-License-Identifier: GPL-3.0-or-later
// The Write writer on any document. Checked: whatever it writes, the word-processor library
// reads back as a Write document holding the same text, paragraph by paragraph.
//
// Input: a little program building the document, byte by byte. A byte below 0x80 is a
// command when it is one of those below and a character otherwise; a byte from 0x80 is a
// character of cp1252's upper half, or with the one before it 0xC0..0xDF a character
// beyond cp1252. Commands take the byte after them as their argument.

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/check.h"
#include "platform/cp1252.h"
#include "standin/document/page_layout.h"
#include "standin/document/running_heads.h"
#include "standin/formats/write_export.h"
#include "standin/formats/write_import.h"

using namespace ks::standin;

namespace {

enum Command : std::uint8_t {
    kParagraph = 0x01,  // a new paragraph; argument bit 0: a page break before it
    kBold = 0x02,       // argument bit 0 on or off, and alike for the rest
    kItalic = 0x03,
    kUnderline = 0x04,
    kSize = 0x05,      // points: the argument / 4
    kFont = 0x06,      // one of eight families
    kPosition = 0x07,  // 0 level, 1 raised, 2 lowered
    kAlign = 0x08,
    kLeft = 0x0E,  // indents in layout units
    kRight = 0x0F,
    kFirst = 0x10,    // signed
    kSpacing = 0x11,  // percent: 100 + argument
    kTab = 0x12,      // at 4 * argument; bit 0 a decimal tab
    kMargin = 0x13,   // the left margin in twips: 20 * argument
    kFirstPage = 0x14,
    kLineBreak = 0x15,
    kHead = 0x16,        // argument bit 0: what follows goes into the header (bit 1: the
                         // footer), else back into the body; bit 2: printed on the first page
    kPageNumber = 0x17,  // a page-number field
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat chars;
    PageLayout layout;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        const bool hasArg = i + 1 < size;
        const std::uint8_t arg = hasArg ? data[i + 1] : 0;
        const auto block = [&](auto set) {
            QTextBlockFormat f;
            set(f);
            c.mergeBlockFormat(f);
        };
        switch (b) {
            case kParagraph: {
                QTextBlockFormat f;
                if (arg & 1) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                c.insertBlock(f, chars);
                break;
            }
            case kBold: chars.setFontWeight(arg & 1 ? QFont::Bold : QFont::Normal); break;
            case kItalic: chars.setFontItalic(arg & 1); break;
            case kUnderline: chars.setFontUnderline(arg & 1); break;
            case kSize: chars.setFontPointSize(1 + arg / 4.0); break;
            case kFont: chars.setFontFamilies({QStringLiteral("Family %1").arg(arg % 8)}); break;
            case kPosition:
                chars.setVerticalAlignment(arg % 3 == 1   ? QTextCharFormat::AlignSuperScript
                                           : arg % 3 == 2 ? QTextCharFormat::AlignSubScript
                                                          : QTextCharFormat::AlignNormal);
                break;
            case kAlign: {
                const Qt::Alignment a[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                           Qt::AlignJustify};
                block([&](QTextBlockFormat& f) { f.setAlignment(a[arg % 4]); });
                break;
            }
            case kLeft: block([&](QTextBlockFormat& f) { f.setLeftMargin(arg); }); break;
            case kRight: block([&](QTextBlockFormat& f) { f.setRightMargin(arg); }); break;
            case kFirst:
                block([&](QTextBlockFormat& f) { f.setTextIndent(static_cast<std::int8_t>(arg)); });
                break;
            case kSpacing:
                block([&](QTextBlockFormat& f) {
                    f.setLineHeight(100 + arg, QTextBlockFormat::ProportionalHeight);
                });
                break;
            case kTab: {
                QTextBlockFormat f = c.blockFormat();
                QList<QTextOption::Tab> tabs = f.tabPositions();
                tabs.append(arg & 1 ? QTextOption::Tab(4.0 * arg, QTextOption::DelimiterTab, '.')
                                    : QTextOption::Tab(4.0 * arg, QTextOption::LeftTab));
                f.setTabPositions(tabs);
                c.setBlockFormat(f);
                break;
            }
            case kMargin: layout.leftMargin = 20 * arg; break;
            case kFirstPage: layout.firstPage = arg; break;
            case kLineBreak: c.insertText(QString(QChar(QChar::LineSeparator)), chars); continue;
            case kHead: {
                QTextDocument* into = &doc;
                if (arg & 1) {
                    RunningHead& h =
                        makeRunningHead(doc, arg & 2 ? HeadKind::Footer : HeadKind::Header);
                    h.firstPage = arg & 4;
                    into = &h;
                }
                c = QTextCursor(into);
                c.movePosition(QTextCursor::End);
                break;
            }
            case kPageNumber: insertPageNumber(c); continue;
            default: {
                char32_t ch = b;
                if (b >= 0x80) {
                    ch = ks::cp1252::toUnicode(b);
                    if (b >= 0xC0 && b <= 0xDF && hasArg) {
                        ch = 0x100 + ((b - 0xC0) << 8 | arg);
                        ++i;
                    }
                }
                if (ch) c.insertText(QString::fromUcs4(&ch, 1), chars);
                continue;
            }
        }
        ++i;  // the argument
    }

    const WriteContent content = writeContentOf(doc, layout);
    const QByteArray bytes = encodeWrite(content);
    QTextDocument back;
    const ImportResult r = importDocument(bytes, back);
    KS_FUZZ_CHECK(r.status == ImportResult::Status::Read, "the written document reads");
    KS_FUZZ_CHECK(r.format == QLatin1String("Write 3.x"), "it reads as Write");
    KS_FUZZ_CHECK(r.whole, "its header and property pages agree with it");
    const auto texts = [](const QList<WriteParagraph>& ps) {
        QStringList out;
        for (const WriteParagraph& p : ps) out.append(p.text);
        return out;
    };
    const auto blocks = [](const QTextDocument* d) {
        QStringList out;
        for (QTextBlock b = d ? d->begin() : QTextBlock(); b.isValid(); b = b.next())
            out.append(b.text());
        return out;
    };
    KS_FUZZ_CHECK(blocks(&back) == texts(content.paragraphs),
                  "the same text, paragraph by paragraph");
    // A head comes back with its text, the page number a field again.
    for (const auto& [kind, head] : {std::pair{HeadKind::Header, &content.header},
                                     std::pair{HeadKind::Footer, &content.footer}}) {
        QStringList expected = texts(head->paragraphs);
        expected.replaceInStrings(QString(QChar(1)), QString(QChar::ObjectReplacementCharacter));
        // The library holds back the tabs that open a paragraph until its first text, so page
        // numbers right after them come first. (Saving such a head is refused: it would not
        // read back the same.)
        static const QRegularExpression leading(QStringLiteral("^(\\t+)(\\x{FFFC}+)"));
        expected.replaceInStrings(leading, QStringLiteral("\\2\\1"));
        KS_FUZZ_CHECK(blocks(runningHead(back, kind)) == expected, "the same heads");
        const RunningHead* h = runningHead(back, kind);
        KS_FUZZ_CHECK(!h || h->firstPage == head->firstPage, "the heads on the same pages");
    }
    return 0;
}
