// SPDX-License-Identifier: GPL-3.0-or-later
// The Write writer against an independent reader: a document written by it and read back by
// the word-processor library is the same document, property by property; what the format
// cannot hold is counted; a save that would not read back leaves the old file alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <functional>

#include "standin/document/page_layout.h"
#include "standin/document/pages.h"
#include "standin/document/running_heads.h"
#include "standin/formats/write_export.h"
#include "standin/formats/write_import.h"
#include "standin/formats/write_save.h"
#include "tests/support/qt_print.h"

using namespace ks::standin;

namespace {

// Builds the input for one export. `cursor` is made from the address of `doc`, so `doc` must stay
// declared before it. The cursor moves along as text goes in, and each method returns the same
// object so that calls chain in reading order. The constructor sets a 10 point DejaVu Sans default
// font, and the cases below expect that family and size back for text that names neither.
struct Doc {
    QTextDocument doc;
    QTextCursor cursor{&doc};
    PageLayout layout;
    Doc() {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(10);
        doc.setDefaultFont(f);
    }
    // The format is passed on each call, and the empty default matters: inserting without a format
    // would carry on with the one at the cursor, so plain text after a bold word would turn bold
    // too.
    Doc& text(const QString& t, const QTextCharFormat& f = {}) {
        cursor.insertText(t, f);
        return *this;
    }
    // Starts a new block with exactly `f`. With the empty default the new block takes no margins,
    // tabs or alignment from the block before it.
    Doc& paragraph(const QTextBlockFormat& f = {}) {
        cursor.insertBlock(f);
        return *this;
    }
    // Formats the block the cursor is in. A new QTextDocument already has one empty block, so this
    // is how the first paragraph gets its format; calling `paragraph` first would leave a blank
    // line above it.
    Doc& format(const QTextBlockFormat& f) {
        cursor.setBlockFormat(f);
        return *this;
    }
};

// Lets a format be filled in inside the call that uses it. The parameter type is fixed by the
// std::function, which is why the callers can write their lambdas with `auto& f`.
QTextCharFormat chars(const std::function<void(QTextCharFormat&)>& set) {
    QTextCharFormat f;
    set(f);
    return f;
}
QTextBlockFormat block(const std::function<void(QTextBlockFormat&)>& set) {
    QTextBlockFormat f;
    set(f);
    return f;
}

// The document read back from bytes by the library.
struct Back {
    QTextDocument doc;
    PageLayout layout;
    ImportResult result;
    // The import runs in the constructor's body because it fills `doc` and `layout`, and both have
    // to be constructed by then.
    explicit Back(const QByteArray& bytes) { result = importDocument(bytes, doc, &layout); }
    QTextBlock blockAt(int n) const { return doc.findBlockByNumber(n); }
    // Gives the character format of the first letter of the first place `word` occurs, so a word
    // looked up this way should appear nowhere earlier in its document. A missing word is reported
    // without stopping; the position then becomes -1 + 1 = 0 and the format at the document's
    // start is returned.
    QTextCharFormat at(const QString& word) const {
        const qsizetype i = doc.toPlainText().indexOf(word);
        EXPECT_GE(i, 0) << word.toStdString();
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        // A cursor reports the format of the character before it, hence the + 1. In "small large
        // default" the word "large" starts at 6: position 6 would give the format of the space
        // belonging to "small ", position 7 gives that of the "l".
        c.setPosition(static_cast<int>(i) + 1);
        return c.charFormat();
    }
};

}  // namespace

// Each case pairs a function that builds a document with one that looks at the result. The loop at
// the end takes every case through the same path: build, export, import, the case's own check,
// then the comparison of the whole document. A new property needs only a new entry in the table.
TEST(WriteExport, EachPropertyReadsBackAsWritten) {
    struct Case {
        const char* name;
        std::function<void(Doc&)> build;
        std::function<void(const Back&)> check;
    } cases[] = {
        {"cp1252 text and paragraphs",
         [](Doc& d) {
             // The curly quotes and the euro sign have codes in cp1252 that differ from their
             // Unicode values, so copying the low byte of each character would not pass. The two
             // `paragraph` calls in a row leave an empty paragraph, which must survive as the
             // second of two newlines.
             d.text(QStringLiteral("Grüße “quoted” €5\tafter a tab"))
                 .paragraph()
                 .paragraph()
                 .text(QStringLiteral("third"));
         },
         [](const Back& b) {
             EXPECT_EQ(b.doc.toPlainText(),
                       QStringLiteral("Grüße “quoted” €5\tafter a tab\n\nthird"));
         }},
        {"page break",
         [](Doc& d) {
             // The break is a property of the second block, not a character. The plain text must
             // therefore come back as two paragraphs, with no additional blank one where the page
             // ends.
             d.text(QStringLiteral("one")).paragraph(block([](QTextBlockFormat& f) {
                 f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
             }));
             d.text(QStringLiteral("two"));
         },
         [](const Back& b) {
             EXPECT_EQ(b.doc.toPlainText(), QStringLiteral("one\ntwo"));
             EXPECT_FALSE(b.blockAt(0).blockFormat().pageBreakPolicy());
             EXPECT_EQ(b.blockAt(1).blockFormat().pageBreakPolicy(),
                       QTextFormat::PageBreak_AlwaysBefore);
         }},
        {"fonts",
         [](Doc& d) {
             d.text(QStringLiteral("roman "), chars([](QTextCharFormat& f) {
                        f.setFontFamilies({QStringLiteral("Times New Roman")});
                    }));
             d.text(QStringLiteral("modern"), chars([](QTextCharFormat& f) {
                        f.setFontFamilies({QStringLiteral("Courier New")});
                    }));
             // This run names no family, yet it is expected back with one: the default font of the
             // document is written out as the run's own.
             d.text(QStringLiteral(" default"));
         },
         [](const Back& b) {
             EXPECT_EQ(b.at(QStringLiteral("roman")).fontFamilies().toStringList(),
                       QStringList{QStringLiteral("Times New Roman")});
             EXPECT_EQ(b.at(QStringLiteral("modern")).fontFamilies().toStringList(),
                       QStringList{QStringLiteral("Courier New")});
             EXPECT_EQ(b.at(QStringLiteral("default")).fontFamilies().toStringList(),
                       QStringList{QStringLiteral("DejaVu Sans")});
         }},
        {"sizes",
         [](Doc& d) {
             // 7.5 shows that half points are not rounded away; it has an exact binary value, so
             // comparing with == is sound.
             d.text(QStringLiteral("small "), chars([](auto& f) { f.setFontPointSize(7.5); }));
             d.text(QStringLiteral("large "), chars([](auto& f) { f.setFontPointSize(36); }));
             d.text(QStringLiteral("default"));
         },
         [](const Back& b) {
             EXPECT_EQ(b.at(QStringLiteral("small")).fontPointSize(), 7.5);
             EXPECT_EQ(b.at(QStringLiteral("large")).fontPointSize(), 36);
             EXPECT_EQ(b.at(QStringLiteral("default")).fontPointSize(), 10);
         }},
        {"bold, italic, underline",
         [](Doc& d) {
             d.text(QStringLiteral("bold "), chars([](auto& f) { f.setFontWeight(QFont::Bold); }));
             d.text(QStringLiteral("italic "), chars([](auto& f) { f.setFontItalic(true); }));
             d.text(QStringLiteral("under "), chars([](auto& f) { f.setFontUnderline(true); }));
             d.text(QStringLiteral("all"), chars([](auto& f) {
                        f.setFontWeight(QFont::Bold);
                        f.setFontItalic(true);
                        f.setFontUnderline(true);
                    }));
             d.text(QStringLiteral(" plain"));
         },
         [](const Back& b) {
             // Packs the three attributes into one value, so each word is checked for what it must
             // not have as well as for what it must. A bold flag leaking into the next run would
             // show up at "italic".
             const auto look = [&](const char* w) {
                 const QTextCharFormat f = b.at(QString::fromLatin1(w));
                 return std::tuple(f.fontWeight() == QFont::Bold, f.fontItalic(),
                                   f.fontUnderline());
             };
             EXPECT_EQ(look("bold"), std::tuple(true, false, false));
             EXPECT_EQ(look("italic"), std::tuple(false, true, false));
             EXPECT_EQ(look("under"), std::tuple(false, false, true));
             EXPECT_EQ(look("all"), std::tuple(true, true, true));
             EXPECT_EQ(look("plain"), std::tuple(false, false, false));
         }},
        {"superscript and subscript",
         [](Doc& d) {
             // The pieces touch without spaces, as in "xupdownlevel", so each change of position
             // falls directly between two letters. A run boundary that is off by one would give
             // "up" or "down" the wrong alignment.
             d.text(QStringLiteral("x"));
             d.text(QStringLiteral("up"), chars([](auto& f) {
                        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
                    }));
             d.text(QStringLiteral("down"), chars([](auto& f) {
                        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
                    }));
             d.text(QStringLiteral("level"));
         },
         [](const Back& b) {
             EXPECT_EQ(b.at(QStringLiteral("up")).verticalAlignment(),
                       QTextCharFormat::AlignSuperScript);
             EXPECT_EQ(b.at(QStringLiteral("down")).verticalAlignment(),
                       QTextCharFormat::AlignSubScript);
             EXPECT_EQ(b.at(QStringLiteral("level")).verticalAlignment(),
                       QTextCharFormat::AlignNormal);
         }},
        {"alignment",
         [](Doc& d) {
             d.text(QStringLiteral("left"));
             // The three added paragraphs hold the same text, so the check finds them by block
             // number: 0 is the untouched left-aligned one, 1 to 3 follow the order of this list.
             for (const Qt::Alignment a : {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify})
                 d.paragraph(block([a](auto& f) { f.setAlignment(a); })).text(QStringLiteral("p"));
         },
         [](const Back& b) {
             const auto align = [&](int n) {
                 // The mask removes any vertical bits, so that only the horizontal part is
                 // compared. A block with no alignment set reports left.
                 return b.blockAt(n).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
             };
             EXPECT_EQ(align(0), Qt::AlignLeft);
             EXPECT_EQ(align(1), Qt::AlignHCenter);
             EXPECT_EQ(align(2), Qt::AlignRight);
             EXPECT_EQ(align(3), Qt::AlignJustify);
         }},
        {"line spacing",
         [](Doc& d) {
             d.text(QStringLiteral("single"));
             d.paragraph(block([](auto& f) {
                  // The spacing is a percentage and goes with 14 point text here, not the default
                  // 10, so it must come back as 150 whatever the size of the letters.
                  f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
              })).text(QStringLiteral("one and a half"), chars([](auto& f) {
                           f.setFontPointSize(14);
                       }));
             d.paragraph(block([](auto& f) {
                  f.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
              })).text(QStringLiteral("double"));
         },
         [](const Back& b) {
             EXPECT_NE(b.blockAt(0).blockFormat().lineHeightType(),
                       QTextBlockFormat::ProportionalHeight);
             EXPECT_EQ(b.blockAt(1).blockFormat().lineHeight(), 150);
             EXPECT_EQ(b.blockAt(1).blockFormat().lineHeightType(),
                       QTextBlockFormat::ProportionalHeight);
             EXPECT_EQ(b.blockAt(2).blockFormat().lineHeight(), 200);
         }},
        {"indents",
         [](Doc& d) {
             // 1", 0.5" and a hanging 0.25", in layout units of 15 twips.
             d.format(block([](auto& f) {
                  f.setLeftMargin(96);
                  f.setRightMargin(48);
                  f.setTextIndent(-24);
              })).text(QStringLiteral("hanging"));
             d.paragraph(block([](auto& f) { f.setTextIndent(48); })).text(QStringLiteral("first"));
         },
         [](const Back& b) {
             const QTextBlockFormat f = b.blockAt(0).blockFormat();
             EXPECT_EQ(f.leftMargin(), 96);
             EXPECT_EQ(f.rightMargin(), 48);
             EXPECT_EQ(f.textIndent(), -24);
             EXPECT_EQ(b.blockAt(1).blockFormat().textIndent(), 48);
             // The first paragraph's margin of 96 must not run on into the next one, which sets
             // only a first-line indent.
             EXPECT_EQ(b.blockAt(1).blockFormat().leftMargin(), 0);
         }},
        {"tab stops",
         [](Doc& d) {
             d.format(block([](auto& f) {
                  f.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab),
                                     QTextOption::Tab(192, QTextOption::DelimiterTab, '.')});
              })).text(QStringLiteral("a\tb\t1.5"));
             // As many as the format holds.
             QList<QTextOption::Tab> many;
             // Fourteen stops, at 24, 48 and so on up to 336, all have to return. The test of
             // losses below goes two over this number.
             for (int i = 1; i <= 14; ++i)
                 many.append(QTextOption::Tab(i * 24, QTextOption::LeftTab));
             d.paragraph(block([&](auto& f) { f.setTabPositions(many); }));
         },
         [](const Back& b) {
             const QList<QTextOption::Tab> tabs = b.blockAt(0).blockFormat().tabPositions();
             // The size is asserted because the lines below index into the list. Inside a lambda
             // an ASSERT leaves only the lambda, so the loop still goes on to its comparison of
             // the whole document.
             ASSERT_EQ(tabs.size(), 2);
             EXPECT_EQ(tabs[0].position, 96);
             EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
             EXPECT_EQ(tabs[1].position, 192);
             EXPECT_EQ(tabs[1].type, QTextOption::DelimiterTab);
             EXPECT_EQ(tabs[1].delimiter, QLatin1Char('.'));
             const QList<QTextOption::Tab> many = b.blockAt(1).blockFormat().tabPositions();
             ASSERT_EQ(many.size(), 14);
             EXPECT_EQ(many.last().position, 14 * 24);
         }},
        {"page size, margins and first page",
         [](Doc& d) {
             d.text(QStringLiteral("A4"));
             // Sizes are in twips, 1440 to the inch: 11906 by 16838 is 210 by 297 mm. The four
             // margins all differ, so two of them being swapped would be noticed.
             d.layout.pageWidth = 11906;
             d.layout.pageHeight = 16838;
             d.layout.leftMargin = 1000;
             d.layout.rightMargin = 1100;
             d.layout.topMargin = 900;
             d.layout.bottomMargin = 800;
             d.layout.firstPage = 5;
         },
         [](const Back& b) {
             EXPECT_EQ(b.layout.pageWidth, 11906);
             EXPECT_EQ(b.layout.pageHeight, 16838);
             EXPECT_EQ(b.layout.leftMargin, 1000);
             EXPECT_EQ(b.layout.rightMargin, 1100);
             EXPECT_EQ(b.layout.topMargin, 900);
             EXPECT_EQ(b.layout.bottomMargin, 800);
             EXPECT_EQ(b.layout.firstPage, 5);
         }},
        {"the default page", [](Doc& d) { d.text(QStringLiteral("Letter")); },
         [](const Back& b) { EXPECT_EQ(b.layout, PageLayout{}); }},
        {"more runs, paragraphs and fonts than one property page holds",
         [](Doc& d) {
             // Sixty paragraphs of six runs make 360 runs, with bold alternating and 20 different
             // font names. The names alone come to about 500 characters, several times the 128
             // bytes of a page, so the runs, the paragraphs and the font table must each continue
             // over page ends. The margin equals the paragraph number, so the last block shows
             // whether the order was kept.
             for (int p = 0; p < 60; ++p) {
                 // Paragraph 0 uses the block that the empty document already has, which is why
                 // the count stays at 60.
                 if (p) d.paragraph(block([p](auto& f) { f.setLeftMargin(p); }));
                 for (int r = 0; r < 6; ++r)
                     d.text(QStringLiteral("r%1 ").arg(r), chars([p, r](auto& f) {
                                f.setFontWeight(r % 2 ? QFont::Bold : QFont::Normal);
                                f.setFontFamilies(
                                    {QStringLiteral("A font with a long name %1").arg(p % 20)});
                            }));
             }
         },
         [](const Back& b) {
             EXPECT_EQ(b.doc.blockCount(), 60);
             EXPECT_EQ(b.blockAt(59).blockFormat().leftMargin(), 59);
             EXPECT_EQ(b.at(QStringLiteral("r1")).fontWeight(), QFont::Bold);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d;
        c.build(d);
        const QByteArray bytes = exportWrite(d.doc, d.layout);
        const Back back(bytes);
        // Unlike the EXPECTs, this ends the whole test, later cases included: without a document
        // that was read there is nothing for the checks to look at.
        ASSERT_EQ(back.result.status, ImportResult::Status::Read);
        EXPECT_EQ(back.result.format, QStringLiteral("Write 3.x"));
        EXPECT_TRUE(back.result.whole) << back.result.missing.toStdString();
        c.check(back);
        // And as a whole: the check the editor makes before it replaces a file.
        EXPECT_EQ(writeReadBackDifference(bytes, d.doc, d.layout), QString());
    }
}

// One paragraph gathers five kinds of loss. Each has its own counter in its own unit: characters
// for text, pictures one by one, and stops for tabs.
TEST(WriteExport, WhatTheFormatCannotHoldIsCountedAndNotWrittenAsIs) {
    Doc d;
    d.text(QStringLiteral("Ωmega "));
    d.cursor.insertImage(QImage(4, 4, QImage::Format_RGB32));
    d.text(QStringLiteral(" struck"), chars([](auto& f) { f.setFontStrikeOut(true); }));
    // U+2028 breaks the line without ending the block, so the tab stops set below apply to this
    // one paragraph. It is not a loss and must not raise any counter.
    d.text(QString(QChar(QChar::LineSeparator)) + QStringLiteral("next line"));
    d.format(block([](auto& f) {
        QList<QTextOption::Tab> tabs{QTextOption::Tab(10, QTextOption::RightTab),
                                     QTextOption::Tab(20, QTextOption::CenterTab)};
        // Together with the right and centre stops this makes 16, two more than the 14 the format
        // holds. That gives `extraTabs` 2, while the two other kinds of stop are counted
        // separately in `tabKinds`.
        for (int i = 0; i < 14; ++i) tabs.append(QTextOption::Tab(30 + i, QTextOption::LeftTab));
        f.setTabPositions(tabs);
    }));
    const WriteLosses losses = writeContentOf(d.doc, d.layout).losses;
    EXPECT_EQ(losses.outsideCp1252, 1);
    EXPECT_EQ(losses.pictures, 1);
    // Counted in characters: " struck" is six letters and the space before them.
    EXPECT_EQ(losses.struckOut, 7);
    EXPECT_EQ(losses.tabKinds, 2);
    EXPECT_EQ(losses.extraTabs, 2);
    EXPECT_EQ(losses.describe().size(), 5);
    // The counterexample: plain text loses nothing. The temporary `Doc` lives until the end of the
    // whole expression, so the reference returned by `text` is still valid when the document is
    // examined.
    EXPECT_FALSE(writeContentOf(Doc().text(QStringLiteral("plain")).doc, {}).losses.any());

    // Written all the same, it reads back as what the format kept, and agrees with the
    // document as the format sees it.
    const QByteArray bytes = exportWrite(d.doc, d.layout);
    const Back back(bytes);
    // The line break is the format's own soft break, inside the one paragraph.
    EXPECT_EQ(back.doc.toRawText(), QStringLiteral("?mega  struck\u2028next line"));
    EXPECT_EQ(writeReadBackDifference(bytes, d.doc, d.layout), QString());
}

TEST(WriteExport, SaveReplacesTheFileOnlyWithWhatReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.wri"));
    // Hidden files are listed too, so a temporary file left behind by a save, successful or
    // refused, would break the comparisons with the single expected name.
    const auto files = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };

    Doc d;
    d.text(QStringLiteral("first version"));
    ASSERT_TRUE(saveWriteDocument(d.doc, d.layout, path).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    EXPECT_EQ(Back(first).doc.toPlainText(), QStringLiteral("first version"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("letter.wri")});

    // An indent past what the format's 16 bits hold cannot come back: nothing is replaced.
    Doc wide;
    // 5000 layout units of 15 twips are 75000 twips, more than 16 bits can hold with or without a
    // sign.
    wide.format(block([](auto& b) { b.setLeftMargin(5000); })).text(QStringLiteral("second"));
    const WriteSaveResult r = saveWriteDocument(wide.doc, wide.layout, path);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("indents"))) << r.error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The comparison is with the bytes read before the refused save, so even a partial overwrite
    // would be seen.
    EXPECT_EQ(f.readAll(), first);
    EXPECT_EQ(files(), QStringList{QStringLiteral("letter.wri")});

    // A directory that cannot be written to: the error says so, the file stays.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A user such as root can write regardless of the permission bits. The save would then
    // succeed, so the check applies only where the directory really refuses.
    if (!QFileInfo(dir.path()).isWritable()) {
        EXPECT_FALSE(saveWriteDocument(d.doc, d.layout, path).ok);
    }
    // Write permission has to be given back before `dir` goes out of scope, or the temporary
    // directory could not remove the file inside it.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The export the questions before a save looked at is what the save writes, unless the text or
// the page changed while they were on screen: then the save writes the document as it is.
TEST(WriteExport, SaveWritesTheExportMadeForItWhileTheDocumentIsTheSame) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.wri"));
    // A file that cannot be opened counts as empty. The assertion below that `made.bytes` is not
    // empty keeps a missing file from passing as equal to the export.
    const auto onDisk = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    Doc d;
    d.text(QStringLiteral("as asked about"));
    const WriteExport made = exportWriteFile(d.doc, d.layout);
    ASSERT_FALSE(made.bytes.isEmpty());
    // `made` is passed to all three saves unchanged. It fits the document only in this first one,
    // where the file must match it byte for byte.
    ASSERT_TRUE(saveWriteDocument(d.doc, d.layout, path, &made).ok);
    EXPECT_EQ(onDisk(), made.bytes);

    d.text(QStringLiteral(", then more"));
    ASSERT_TRUE(saveWriteDocument(d.doc, d.layout, path, &made).ok);
    EXPECT_EQ(Back(onDisk()).doc.toPlainText(), QStringLiteral("as asked about, then more"));

    Doc same;
    same.text(QStringLiteral("as asked about"));
    // The text here equals that of `made` and only the margin differs, so comparing the text alone
    // would wrongly reuse the old export and lose the 2880.
    same.layout.leftMargin = 2880;
    ASSERT_TRUE(saveWriteDocument(same.doc, same.layout, path, &made).ok);
    EXPECT_EQ(Back(onDisk()).layout.leftMargin, 2880);
}

TEST(WriteExport, WriteFilesThatDoNotMatchTheirOwnDescriptionAreNamed) {
    Doc d;
    d.text(QStringLiteral("sound"));
    const QByteArray good = exportWrite(d.doc, d.layout);
    // The unaltered file must pass first; otherwise the failures below would say nothing about the
    // single byte that each case changes.
    EXPECT_EQ(writeStructureProblem(good), QString());
    struct Case {
        const char* name;
        qsizetype at;
        char value;
    } cases[] = {
        {"page count", 0x60, '\x7f'},
        {"text length", 0x0F, '\x40'},
        {"paragraph pages before the text", 0x12, '\x00'},
        {"run count past the page", 128 * 2 + 127, '\x7f'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        bytes[c.at] = c.value;
        EXPECT_FALSE(writeStructureProblem(bytes).isEmpty());
    }
    // Cuts off exactly one page, so the length is still a multiple of 128 and only the file's own
    // description can reveal the gap.
    EXPECT_FALSE(writeStructureProblem(good.left(good.size() - 128)).isEmpty());
}

namespace {

// Reads a sample from the directory named by KS_WRITE_FIXTURES. With the variable unset the path
// is just "/" and the name; the failed open is then reported with that path and the result is
// empty.
QByteArray fixture(const QString& name) {
    QFile f(qEnvironmentVariable("KS_WRITE_FIXTURES") + QLatin1Char('/') + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

// The output of one of the library's own tools (wps2text, pdftotext, ...) for bytes.
QString toolOutput(const QString& tool, const QByteArray& bytes, const QStringList& after = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QProcess p;
    p.start(tool, QStringList{path} + after);
    EXPECT_TRUE(p.waitForFinished(30000)) << tool.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A missing head becomes an empty string, so a comparison fails with a message instead of
// following a null pointer.
QString rawTextOf(const QTextDocument* doc) { return doc ? doc->toRawText() : QString(); }

}  // namespace

// Documents shaped like the ones people wrote with Write read whole, show what they hold, and
// saved again come back the same, to this editor and to the library's own text converter.
TEST(WriteDocuments, RealShapedDocumentsReadWholeAndSaveBackTheSame) {
    // In a head's text the page number is this one placeholder character; what marks it as a
    // number is its character format, which the check asks about separately.
    const QString field(QChar::ObjectReplacementCharacter);
    struct Case {
        const char* file;
        std::function<void(const Back&)> check;
    } cases[] = {
        {"rulebook.wri",
         [&](const Back& b) {
             const RunningHead* header = runningHead(b.doc, HeadKind::Header);
             const RunningHead* footer = runningHead(b.doc, HeadKind::Footer);
             ASSERT_NE(header, nullptr);
             ASSERT_NE(footer, nullptr);
             EXPECT_EQ(header->toRawText(), QStringLiteral("Contest Rules - Page ") + field);
             QTextCursor at(const_cast<RunningHead*>(header));
             at.setPosition(static_cast<int>(header->toRawText().indexOf(field)) + 1);
             EXPECT_TRUE(isPageNumber(at.charFormat()));
             EXPECT_EQ(at.charFormat().fontPointSize(), 10);
             EXPECT_EQ(header->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignHCenter);
             // Its indents count from the margins here, from the paper's edge in the file.
             EXPECT_EQ(header->begin().blockFormat().leftMargin(), 0);
             EXPECT_FALSE(header->firstPage);
             EXPECT_EQ(header->distance, 1080);
             // The footer is matched letter for letter with the sample, spelling included, here
             // and in the printing test.
             EXPECT_EQ(footer->toRawText(), QStringLiteral("First Issue - Janurary 1997"));
             EXPECT_TRUE(footer->firstPage);
             EXPECT_EQ(footer->distance, 1080);
             EXPECT_EQ(b.doc.toPlainText(),
                       QStringLiteral("RULES OF THE CONTEST\n\nEntries must reach us by the first "
                                      "of May.\n\nSecond page."));
             // The blank line keeps its own font and size.
             const QTextCharFormat blank = b.blockAt(1).charFormat();
             EXPECT_EQ(blank.fontFamilies().toStringList(),
                       QStringList{QStringLiteral("Times New Roman")});
             EXPECT_EQ(blank.fontPointSize(), 12);
         }},
        {"readme.wri",
         [](const Back& b) {
             EXPECT_EQ(b.doc.blockCount(), 2);
             // The two soft breaks stay inside the block, which is why three visible lines count
             // as one paragraph.
             EXPECT_EQ(b.blockAt(0).text(),
                       QStringLiteral("Install:\u2028copy the files,\u2028then "
                                      "run SETUP."));
             EXPECT_EQ(
                 b.blockAt(1).text(),
                 QStringLiteral("The program checks its con\u00ADfiguration at every start."));
             EXPECT_EQ(rawTextOf(runningHead(b.doc, HeadKind::Header)), QStringLiteral("README"));
             EXPECT_EQ(runningHead(b.doc, HeadKind::Footer), nullptr);
         }},
        {"landscape.wri",
         [](const Back& b) {
             // 15840 by 12240 twips is 11 by 8.5 inches: the width is the larger number, with no
             // separate flag for the orientation being checked.
             EXPECT_EQ(b.layout.pageWidth, 15840);
             EXPECT_EQ(b.layout.pageHeight, 12240);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray bytes = fixture(QString::fromLatin1(c.file));
        EXPECT_EQ(writeStructureProblem(bytes), QString());
        const Back back(bytes);
        ASSERT_EQ(back.result.status, ImportResult::Status::Read);
        EXPECT_TRUE(back.result.whole) << back.result.missing.toStdString();
        c.check(back);

        // The content is taken once, and the same object is both checked for losses and encoded,
        // so the bytes below are those of the content found to have none.
        const WriteContent content = writeContentOf(back.doc, back.layout);
        EXPECT_FALSE(content.losses.any()) << content.losses.describe().join(';').toStdString();
        const QByteArray again = encodeWrite(content);
        EXPECT_EQ(writeReadBackDifference(again, back.doc, back.layout), QString());
        // The case's check runs a second time on the saved copy, so it must hold for both and may
        // not depend on anything particular to the sample's own bytes.
        c.check(Back(again));
        // The library's own converter reads the same text in both, heads included.
        const QString text = toolOutput(QStringLiteral("wps2text"), bytes);
        // Without this, two conversions that both produced nothing would count as equal.
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(toolOutput(QStringLiteral("wps2text"), again), text);
    }

    // Only the last run may reach past the text.
    QByteArray early = fixture(QStringLiteral("rulebook.wri"));
    // Reads the end of the text from the header, low byte first. The casts to unsigned char keep a
    // byte of 0x80 or more from being extended with its sign and spoiling the upper bits.
    const auto fcMac = static_cast<quint32>(static_cast<unsigned char>(early[0x0E]) |
                                            static_cast<unsigned char>(early[0x0F]) << 8);
    // Rounds up to the page after the text and skips the page's first four bytes to reach the
    // first run's limit. With an end of 300, (300 + 127) / 128 is 3, so the page starts at 384 and
    // the limit is at 388. Setting it to 301 moves it one past the text, which is allowed only for
    // a last run.
    const qsizetype firstRun = ((fcMac + 127) / 128) * 128 + 4;
    early[firstRun] = static_cast<char>((fcMac + 1) & 0xFF);
    early[firstRun + 1] = static_cast<char>((fcMac + 1) >> 8);
    EXPECT_EQ(writeStructureProblem(early), QStringLiteral("a property run outside the text"));
}

// Printed, the header and footer stand on every page they are meant for, each page with its
// own number.
TEST(WriteDocuments, HeadsPrintOnTheirPagesWithThePageNumber) {
    Back b(fixture(QStringLiteral("rulebook.wri")));
    b.layout.firstPage = 7;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    {
        // The inner scope ends the writer before the file is opened again, since the PDF is
        // complete only once the writer is gone.
        QPdfWriter writer(pdf);
        EXPECT_EQ(printDocument(b.doc, b.layout, writer), 2);
    }
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "-" sends the text to standard output, where a form feed ends each page. Splitting there can
    // leave an empty piece after the last page, so the count below is a minimum.
    const QStringList pages =
        toolOutput(QStringLiteral("pdftotext"), f.readAll(), {QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    // Not on the first page: the header; on both: the footer.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Contest Rules"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RULES OF THE CONTEST")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("First Issue - Janurary 1997")));
    // Numbering starts at 7, so the second sheet is page 8; a 2 here would mean that the layout's
    // first page was ignored.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Contest Rules - Page 8")))
        << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Second page.")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("First Issue - Janurary 1997")));
}

// A document past the format's page numbers is not written: there are no bytes for it.
TEST(WriteDocuments, ADocumentTooLargeForTheFormatHasNoBytes) {
    // Builds the content directly, without a QTextDocument: one paragraph with one run. The run's
    // length has to equal the length of the text, as the two are stored separately.
    const auto content = [](int characters) {
        WriteContent c;
        WriteParagraph p;
        p.text = QString(characters, QLatin1Char('a'));
        WriteRun r;
        r.font = QStringLiteral("Arial");
        r.length = characters;
        p.runs = {r};
        c.paragraphs = {p};
        return c;
    };
    // 128 bytes a page, 65535 pages: 8 MB, less the header and the property pages.
    EXPECT_FALSE(encodeWrite(content(8'000'000)).isEmpty());
    EXPECT_TRUE(encodeWrite(content(8'400'000)).isEmpty());
}
