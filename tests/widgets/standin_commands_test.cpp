// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in's own dialogs, opened and answered with the keys the bar and a user type: what
// each does to the document.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "standin/dialogs/dialogs.h"
#include "standin/document/pages.h"
#include "standin/window/ruler.h"
#include "tests/support/qt_print.h"
#include "tests/support/standin_window.h"

using ks::standin::currentDialog;
using ks::standin::LengthUnit;
using ks::standin::Notice;
using ks::standin::PageLayout;
using ks::test::StandinWindowTest;

namespace {

// Drives the editor window's dialogs with scripted keys and checks the document, the page layout
// and the command log afterwards. Steps are queued on the typist: keys, text, and callbacks that
// run in between, while a dialog is open, to look at it or to set its boxes. The queue is played
// at its end, so variables the callbacks write to must outlive that call. Paragraph formats are in
// layout units of 96 to the inch, page settings in twips of 1440 to the inch, so 15 twips make one
// unit.
class StandinCommands : public StandinWindowTest {
public:
    QTextDocument* doc() const { return window->textArea()->document(); }
    QTextCursor cursor() const { return window->textArea()->textCursor(); }
    void setText(const QString& text, int caret = 0) {
        window->textArea()->setPlainText(text);
        // textCursor returns a copy, so the moved caret takes effect only when it is set on the
        // text area again.
        QTextCursor c = cursor();
        c.setPosition(caret);
        window->textArea()->setTextCursor(c);
    }
    // The text of the message box open now, closed with Enter.
    std::function<void()> message(QString* text) {
        // The pointer is copied into the step and written through when the step runs, so the
        // caller's string must still exist then.
        return [text] {
            auto* notice = qobject_cast<Notice*>(currentDialog());
            ASSERT_NE(notice, nullptr);
            *text = notice->findChild<QLabel*>(QStringLiteral("text"))->text();
        };
    }
    QTextBlockFormat blockFormat(int block) const {
        return doc()->findBlockByNumber(block).blockFormat();
    }
};

}  // namespace

TEST_F(StandinCommands, FindAndFindNext) {
    // "one" at 0, inside "bone" at 9, at 14, and "ONE" at 18.
    const QString text = QStringLiteral("one two bone. one ONE");
    // The starting caret decides the order: from 1 the match at 0 is already behind and comes
    // last, round past the end; from 15, with case counting, the search passes over ONE and goes
    // straight round to 0. Whole words leave out the match at 9, inside bone.
    struct Case {
        const char* name;
        int caret;
        const char* options;               // the mnemonics typed in the dialog
        QList<std::pair<int, int>> found;  // after Enter, then after each F3
    } cases[] = {
        {"any case, any word", 1, "", {{9, 12}, {14, 17}, {18, 21}, {0, 3}}},
        {"whole words", 1, "%(W)", {{14, 17}, {18, 21}, {0, 3}}},
        {"upper/lowercase", 15, "%(U)", {{0, 3}, {9, 12}, {14, 17}}},
        {"both", 15, "%(W)%(U)", {{0, 3}, {14, 17}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setText(text, c.caret);
        typist.keys("%(NF)")
            .then([] {
                auto* d = currentDialog();
                ASSERT_NE(d, nullptr);
                // The last search's options stay; start each case from none.
                for (auto* box : d->findChildren<QCheckBox*>()) box->setChecked(false);
            })
            .text(QStringLiteral("one"))
            .keys(std::string(c.options) + "~")
            .run();
        for (qsizetype i = 0; i < c.found.size(); ++i) {
            if (i > 0) typist.type("{F3}");
            EXPECT_EQ(cursor().selectionStart(), c.found[i].first) << i;
            EXPECT_EQ(cursor().selectionEnd(), c.found[i].second) << i;
        }
        EXPECT_EQ(currentDialog(), nullptr);
    }
    // Nothing matches: a message, and the selection stays.
    QString said;
    typist.keys("%(NF)")
        .text(QStringLiteral("three"))
        .keys("~")
        .then(message(&said))
        .keys("~")
        .run();
    EXPECT_EQ(said, QStringLiteral("Search text not found."));
    EXPECT_EQ(cursor().selectedText(), QStringLiteral("one"));
    EXPECT_TRUE(logged(QStringLiteral("cmd not-found three")));
}

TEST_F(StandinCommands, ReplaceOneAndReplaceAllInOneUndoStep) {
    // Four candidates: case rules out Cat, whole words rule out concat, and two are left.
    setText(QStringLiteral("cat Cat cat concat"));
    QString said;
    typist.keys("%(NE)")
        .text(QStringLiteral("cat"))
        .keys("%(P)")
        .text(QStringLiteral("dog"))
        .keys("%(U)%(W)%(A)")
        .then(message(&said))
        .keys("~%(C)")
        .run();
    EXPECT_EQ(said, QStringLiteral("2 occurrences replaced."));
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("dog Cat dog concat"));
    EXPECT_TRUE(logged(QStringLiteral("cmd replaced 2")));
    EXPECT_EQ(currentDialog(), nullptr);
    typist.type("^Z");
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("cat Cat cat concat"));

    // Find Next selects, Replace replaces the selection and goes on to the next; the terms
    // are remembered.
    setText(QStringLiteral("cat Cat cat"), 1);
    // Nothing is typed in the boxes here. From caret 1 Find Next passes over Cat, as the options
    // are remembered with the terms, and selects the last cat, at 8; Replace makes it dog and the
    // search goes round to 0.
    typist.keys("%(NE)%(F)%(R)%(C)").run();
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("cat Cat dog"));
    EXPECT_EQ(cursor().selectionStart(), 0);  // round past the end to the next match
}

TEST_F(StandinCommands, GoToPageCountsPagesAsPrintDoes) {
    typist.type("first^{ENTER}second^{ENTER}third");
    // The word first and its paragraph end fill positions 0 to 5, second and its end 6 to 12, so
    // the pages start at 0, 6 and 13.
    ASSERT_EQ(window->pageStarts(), (QList<int>{0, 6, 13}));
    struct Case {
        // The page number typed counts from this one: with 5 as the first page, 7 is the third
        // page and 1 does not exist.
        int firstPage;
        const char* typed;
        int caret;  // -1: a message
    } cases[] = {
        {1, "3", 13}, {1, "2", 6},  {1, "1", 0},  {1, "4", -1},
        {1, "0", -1}, {1, "x", -1}, {5, "7", 13}, {5, "1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PageLayout layout;
        layout.firstPage = c.firstPage;
        window->setPageLayout(layout);
        QTextCursor home = cursor();
        // Position 3 starts no page, so a refused number can be told from a jump.
        home.setPosition(3);
        window->textArea()->setTextCursor(home);
        QString said;
        typist.keys("{F4}").text(QString::fromLatin1(c.typed)).keys("~");
        // A refused number puts up a message that needs an Enter of its own; after an accepted one
        // this step would find no message and fail.
        if (c.caret < 0) typist.then(message(&said)).keys("~");
        typist.run();
        EXPECT_EQ(cursor().position(), c.caret < 0 ? 3 : c.caret);
        EXPECT_EQ(said.isEmpty(), c.caret >= 0) << said.toStdString();
    }

    // A long paragraph runs onto further pages, by as many lines as a page holds; narrower
    // margins hold more on each page.
    window->setPageLayout(PageLayout());
    QString many;
    for (int i = 0; i < 200; ++i) many += QStringLiteral("line %1\n").arg(i);
    setText(many);
    const QList<int> loose = window->pageStarts();
    ASSERT_GE(loose.size(), 3);
    PageLayout tight;
    // A quarter of an inch, in place of the default inch.
    tight.topMargin = tight.bottomMargin = 360;
    window->setPageLayout(tight);
    EXPECT_GT(window->pageStarts()[1], loose[1]);
    // Each page starts at the start of a line.
    for (int start : window->pageStarts()) EXPECT_TRUE(start == 0 || many[start - 1] == '\n');
}

TEST_F(StandinCommands, PrintPutsEveryPageOnPaper) {
    typist.type("first^{ENTER}second^{ENTER}third");
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    {
        // The inner scope destroys the writer, which finishes the PDF, before the file is read.
        QPdfWriter writer(pdf);
        EXPECT_EQ(window->printTo(writer), 3);
    }
    // The line end in the pattern below matters: without it the page tree's /Type /Pages would be
    // counted too.
    const QByteArray bytes = read(pdf);
    // Qt's PDF writer gives each page one page object.
    EXPECT_EQ(bytes.count("/Type /Page\n"), 3) << bytes.left(400).toStdString();
    // On Letter paper, 612 by 792 points.
    const qsizetype box = bytes.indexOf("/MediaBox");
    ASSERT_GE(box, 0);
    EXPECT_TRUE(bytes.mid(box).startsWith("/MediaBox [0 0 612.000000 792.000000]"))
        << bytes.mid(box, 40).toStdString();

    // Through the print dialog, to a file (the dialog itself refuses one it cannot write).
    const QString named = dir.filePath(QStringLiteral("named.pdf"));
    typist.keys("%(FP)%(F)").text(named).keys("~").run();
    EXPECT_TRUE(logged(QStringLiteral("cmd printed 3 ") + named));
    EXPECT_EQ(read(named).count("/Type /Page\n"), 3);
    EXPECT_EQ(currentDialog(), nullptr);
}

TEST_F(StandinCommands, IndentsInTheUnitOfThePage) {
    struct Case {
        LengthUnit unit;
        const char* left;
        const char* first;
        const char* right;
        // Lengths without a unit are taken in the page's: 0.5 is 720 twips on an inch page but 283
        // on a centimetre page. A written unit wins, so 2 cm on an inch page is 1134. The first
        // line's indent counts from the left one and may be negative, but not reach past the
        // margin: -0.5 with a left indent of 1 passes, -1 with 0.5 is refused.
        int leftTwips, firstTwips, rightTwips;  // -1: refused
    } cases[] = {
        {LengthUnit::Inch, "0.5", "0.25", "1", 720, 360, 1440},
        {LengthUnit::Inch, "1\"", "-0.5in", "0", 1440, -720, 0},
        {LengthUnit::Centimetre, "2.54", "1 cm", "0.5", 1440, 567, 283},
        {LengthUnit::Inch, "2 cm", "0", ".5", 1134, 0, 720},
        {LengthUnit::Inch, "abc", "0", "0", -1, 0, 0},
        {LengthUnit::Inch, "0.5", "-1", "0", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        setText(QStringLiteral("one\ntwo\nthree"));
        PageLayout layout;
        layout.unit = c.unit;
        window->setPageLayout(layout);
        // The first two paragraphs selected.
        QTextCursor sel = cursor();
        // The selection from 0 to 5 ends inside the second paragraph; one that is partly selected
        // is still formatted as a whole.
        sel.setPosition(5, QTextCursor::KeepAnchor);
        window->textArea()->setTextCursor(sel);
        QString said;
        typist.keys("%(PI)")
            .then([&] {
                auto* box = currentDialog()->findChild<QLineEdit*>(QStringLiteral("left"));
                EXPECT_EQ(box->text(), c.unit == LengthUnit::Inch ? QStringLiteral("0\"")
                                                                  : QStringLiteral("0 cm"));
            })
            .keys("%(L)")
            .text(QString::fromLatin1(c.left))
            .keys("%(F)")
            .text(QString::fromLatin1(c.first))
            .keys("%(R)")
            .text(QString::fromLatin1(c.right))
            .keys("~");
        // Closing the message leaves the dialog open, so it is rejected by hand; otherwise it
        // would still be there for the next case.
        if (c.leftTwips < 0)
            typist.then(message(&said)).keys("~").then([] { currentDialog()->reject(); });
        typist.run();
        // Twips over 15 give layout units: 720 becomes 48. A refused row expects no indents at
        // all, not even those that were valid in themselves.
        const double l = c.leftTwips < 0 ? 0 : c.leftTwips / 15.0;
        const double f = c.leftTwips < 0 ? 0 : c.firstTwips / 15.0;
        const double r = c.leftTwips < 0 ? 0 : c.rightTwips / 15.0;
        for (int b : {0, 1}) {
            EXPECT_NEAR(blockFormat(b).leftMargin(), l, 0.01) << b;
            EXPECT_NEAR(blockFormat(b).textIndent(), f, 0.01) << b;
            EXPECT_NEAR(blockFormat(b).rightMargin(), r, 0.01) << b;
        }
        EXPECT_EQ(blockFormat(2).leftMargin(), 0);
        EXPECT_EQ(said.isEmpty(), c.leftTwips >= 0);
    }
}

TEST_F(StandinCommands, TabStopsAndTheTabKey) {
    setText(QStringLiteral("x"));
    typist.keys("%(DT)%(P)")
        .text(QStringLiteral("2"))
        .keys("{TAB}")  // to the first Decimal box
        .then([] {
            auto* d = currentDialog();
            d->findChild<QLineEdit*>(QStringLiteral("position2"))->setText(QStringLiteral("1"));
            d->findChild<QCheckBox*>(QStringLiteral("decimal1"))->setChecked(true);
        })
        .keys("~")
        .run();
    const QList<QTextOption::Tab> tabs = blockFormat(0).tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_EQ(tabs[0].position, 96.0);  // 1", in order of position
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_EQ(tabs[1].position, 192.0);
    EXPECT_EQ(tabs[1].type, QTextOption::DelimiterTab);
    EXPECT_EQ(tabs[1].delimiter, QLatin1Char('.'));
    // The log lists the sorted stops in twips, with d after the decimal one.
    EXPECT_TRUE(logged(QStringLiteral("cmd set-tabs 1440,2880d")));

    // The Tab key moves the text to the stops: "b" starts at 1", the decimal point of "12.5"
    // stands at 2".
    typist.keys("^{END}").text(QStringLiteral("\tb\t12.5")).run();
    const QTextBlock block = doc()->begin();
    ASSERT_EQ(block.text(), QStringLiteral("x\tb\t12.5"));
    const QTextLine line = block.layout()->lineAt(0);
    // Position 2 is just before the b and position 6 just before the decimal point, so both
    // measure where the aligned character stands.
    EXPECT_NEAR(line.cursorToX(2), 96.0, 1.0);
    EXPECT_NEAR(line.cursorToX(6), 192.0, 1.0);

    // Clear All leaves no stops.
    typist.keys("%(DT)%(A)~").run();
    EXPECT_TRUE(blockFormat(0).tabPositions().isEmpty());
}

TEST_F(StandinCommands, PageLayoutGovernsTheTextWidthAndTheUnits) {
    // The margins are typed while the unit is still inches and the unit is switched last, so they
    // are converted and not read anew: 2 stays 2880 twips and shows as 5.08 cm.
    typist.keys("%(DP)%(S)")
        .text(QStringLiteral("3"))
        .keys("%(L)")
        .text(QStringLiteral("2"))
        .keys("%(R)")
        .text(QStringLiteral("0.5"))
        .keys("%(T)")
        .text(QStringLiteral("1.5"))
        .keys("%(B)")
        .text(QStringLiteral("0.75"))
        .keys("%(C)")
        .then([] {
            // The margins typed are shown again in centimetres.
            EXPECT_EQ(currentDialog()->findChild<QLineEdit*>(QStringLiteral("left"))->text(),
                      QStringLiteral("5.08 cm"));
        })
        .keys("~")
        .run();
    const PageLayout& l = window->pageLayout();
    EXPECT_EQ(l.firstPage, 3);
    EXPECT_EQ(l.leftMargin, 2880);
    EXPECT_EQ(l.rightMargin, 720);
    EXPECT_EQ(l.topMargin, 2160);
    EXPECT_EQ(l.bottomMargin, 1080);
    EXPECT_EQ(l.unit, LengthUnit::Centimetre);
    // 8.5" less 2.5" of margins is 6" of text, 576 layout units.
    EXPECT_NEAR(window->textArea()->lineWrapColumnOrWidth() - 2 * doc()->documentMargin(), 576, 1);
    // Margins that leave no room are refused.
    QString said;
    // The page is in centimetres now, so 20 means 20 cm, about 7.87 inches. With the right margin
    // of 0.5 that leaves some 0.13 of the 8.5 inch page, which already counts as no room.
    typist.keys("%(DP)%(L)")
        .text(QStringLiteral("20"))
        .keys("~")
        .then(message(&said))
        .keys("~")
        .then([] { currentDialog()->reject(); })
        .run();
    EXPECT_EQ(said, QStringLiteral("The margins leave no room for the text."));
    EXPECT_EQ(window->pageLayout().leftMargin, 2880);
}

TEST_F(StandinCommands, FontsApplyToTheSelectionOrWhatIsTypedNext) {
    setText(QStringLiteral("abc def"));
    QTextCursor sel = cursor();
    sel.setPosition(4);
    sel.setPosition(7, QTextCursor::KeepAnchor);
    window->textArea()->setTextCursor(sel);
    typist.keys("%(CF)")
        .then([] {
            auto* d = qobject_cast<QFontDialog*>(currentDialog());
            ASSERT_NE(d, nullptr);
            d->setCurrentFont(QFont(QStringLiteral("Liberation Serif"), 14));
        })
        .keys("~")
        .run();
    QTextCursor at(doc());
    // A cursor reports the format of the character before it, so 6 reads the e of def and 2 the b
    // of abc.
    at.setPosition(6);
    EXPECT_EQ(at.charFormat().fontFamilies().toStringList(),
              QStringList{QStringLiteral("Liberation Serif")});
    EXPECT_EQ(at.charFormat().fontPointSize(), 14.0);
    at.setPosition(2);
    EXPECT_TRUE(at.charFormat().fontFamilies().toStringList().isEmpty());
}

TEST_F(StandinCommands, RulerFollowsTheCaret) {
    auto* ruler = window->ruler();
    EXPECT_TRUE(ruler->isHidden());
    typist.type("%(DR)");
    EXPECT_FALSE(ruler->isHidden());
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("docRuler"))->text(),
              QStringLiteral("&Ruler Off"));
    setText(QStringLiteral("plain\nindented"), 7);
    QTextBlockFormat f;
    f.setLeftMargin(48);
    f.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab)});
    // The cursor is a copy, but a format merged through it changes the document itself, so nothing
    // has to be set back.
    cursor().mergeBlockFormat(f);
    // The caret moves within the paragraph after its format has changed; the ruler then has the 48
    // and 96 units as 720 and 1440 twips.
    typist.type("{END}");
    EXPECT_EQ(ruler->indents().left, 720);
    ASSERT_EQ(ruler->stops().size(), 1);
    EXPECT_EQ(ruler->stops()[0].position, 1440);
    typist.type("^{HOME}");
    EXPECT_EQ(ruler->indents().left, 0);
    EXPECT_TRUE(ruler->stops().isEmpty());
    typist.type("%(DR)");
    EXPECT_TRUE(ruler->isHidden());
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("docRuler"))->text(),
              QStringLiteral("&Ruler On"));
}

TEST_F(StandinCommands, HtmlKeepsTheLayoutAndComesBack) {
    typist.type("one^{ENTER}two");
    // A new cursor stands at 0, so the paragraph format goes to the first paragraph; the selection
    // from 0 to 2 made below gives the font to its first two letters only.
    QTextCursor c(doc());
    QTextBlockFormat f;
    f.setLeftMargin(48);
    f.setTextIndent(24);
    f.setRightMargin(12);
    f.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab),
                       QTextOption::Tab(192, QTextOption::DelimiterTab, QLatin1Char('.'))});
    c.mergeBlockFormat(f);
    c.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat font;
    font.setFontFamilies(QStringList{QStringLiteral("Liberation Serif")});
    font.setFontPointSize(14);
    c.mergeCharFormat(font);
    PageLayout layout;
    layout.leftMargin = 720;
    // Not a round part of an inch, about 1.39, so coarse rounding on the way to the file would
    // show when the whole layouts are compared.
    layout.topMargin = 2000;
    layout.firstPage = 4;
    layout.unit = LengthUnit::Centimetre;
    window->setPageLayout(layout);

    // Three steps down from the top of the type list is HTML, which adds the HTM ending to the
    // bare name.
    typist.keys("%(FA)%(T){HOME}{DOWN}{DOWN}{DOWN}%(N)")
        .text(QStringLiteral("kept"))
        .keys("~")
        .run();
    const QByteArray html = read(QStringLiteral("kept.HTM"));
    ASSERT_TRUE(html.contains("@page { size: 8.5in 11in;")) << html.left(600).toStdString();
    typist.type("%(FN)");
    // The new document is back on the default layout, so what is found after reopening can only
    // come from the file.
    EXPECT_EQ(window->pageLayout(), PageLayout());
    ASSERT_TRUE(window->openPath(dir.filePath(QStringLiteral("kept.HTM"))));

    EXPECT_EQ(window->pageLayout(), layout);
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("one\ntwo"));
    const QTextBlockFormat back = blockFormat(0);
    EXPECT_EQ(back.leftMargin(), 48);
    EXPECT_EQ(back.textIndent(), 24);
    EXPECT_EQ(back.rightMargin(), 12);
    ASSERT_EQ(back.tabPositions().size(), 2);
    EXPECT_EQ(back.tabPositions()[1].type, QTextOption::DelimiterTab);
    EXPECT_EQ(back.tabPositions()[1].position, 192);
    // The break comes back as a property of the second paragraph, not as a character in the text.
    EXPECT_TRUE(blockFormat(1).pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor at(doc());
    at.setPosition(1);
    EXPECT_EQ(at.charFormat().fontFamilies().toStringList(),
              QStringList{QStringLiteral("Liberation Serif")});
    EXPECT_EQ(at.charFormat().fontPointSize(), 14.0);
}

TEST_F(StandinCommands, OdfTextKeepsTheLayout) {
    typist.type("one^{ENTER}two");
    QTextCursor c(doc());
    QTextBlockFormat f;
    f.setLeftMargin(48);
    f.setTabPositions({QTextOption::Tab(192, QTextOption::DelimiterTab, QLatin1Char('.'))});
    c.mergeBlockFormat(f);
    c.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat font;
    font.setFontFamilies(QStringList{QStringLiteral("Liberation Serif")});
    c.mergeCharFormat(font);
    PageLayout layout;
    layout.leftMargin = 720;
    layout.firstPage = 4;
    window->setPageLayout(layout);
    // The second type in the list is ODF text.
    typist.keys("%(FA)%(T){HOME}{DOWN}%(N)").text(QStringLiteral("kept")).keys("~").run();

    // Read with Python's zip reader, which checks every entry's CRC.
    QProcess unzip;
    // An outside reader checks the package; a failed assertion in the script gives a non-zero exit
    // code, and its standard error then tells why.
    unzip.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, zipfile\n"
                                "z = zipfile.ZipFile(sys.argv[1])\n"
                                "assert z.testzip() is None\n"
                                "print(z.namelist()[0])\n"
                                "for n in ('styles.xml', 'content.xml', 'META-INF/manifest.xml'):\n"
                                "    print(z.read(n).decode())\n"),
                 dir.filePath(QStringLiteral("kept.ODT"))});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString out = QString::fromUtf8(unzip.readAllStandardOutput());
    ASSERT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    // ODF wants the mimetype entry first in the package, so that the type can be told from the
    // leading bytes.
    EXPECT_TRUE(out.startsWith(QStringLiteral("mimetype\n")));
    // Units change on the way: the margin of 720 twips is written as 0.5in, the indent of 48 units
    // as 36pt and the stop at 192 units as 144pt, at three quarters of a point to the unit. The
    // other margins are the layout's defaults.
    const char* const parts[] = {
        R"(fo:page-width="8.5in" fo:page-height="11in" fo:margin-left="0.5in")",
        R"(fo:margin-right="1.25in" fo:margin-top="1in" fo:margin-bottom="1in")",
        R"(style:first-page-number="4")",
        R"(style:page-layout-name=)",
        R"(manifest:full-path="styles.xml")",
        R"(fo:margin-left="36pt")",
        R"(<style:tab-stop style:position="144pt" style:type="char" style:char="."/>)",
        R"(fo:font-family="Liberation Serif")",
        R"(fo:break-before="page")",
    };
    for (const char* part : parts) EXPECT_TRUE(out.contains(QString::fromLatin1(part))) << part;
}

TEST_F(StandinCommands, PageBreaksShowAsALineAcrossThePage) {
    // Dark pixels in the row just above the second paragraph, across the text area.
    const auto lineAbove = [this](int block) {
        // Pending layout and paint events are let through first, so that the picture shows the
        // finished text.
        QApplication::processEvents();
        const QImage shot = window->textArea()->viewport()->grab().toImage();
        const QRectF r =
            doc()->documentLayout()->blockBoundingRect(doc()->findBlockByNumber(block));
        // The paragraph's top in document coordinates serves as a row of the picture, which holds
        // as long as the view is not scrolled.
        const int y = static_cast<int>(r.top()) - 1;
        int dark = 0;
        for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
        // More than half the width has to be dark, so a few letters reaching into the row do not
        // pass for a line.
        return dark > shot.width() / 2;
    };
    typist.type("one~two");
    EXPECT_FALSE(lineAbove(1));
    typist.type("{HOME}^{ENTER}");
    // The break at the start of the second text leaves an empty paragraph between the two, and the
    // line stands above the last one, which starts the new page.
    ASSERT_EQ(doc()->blockCount(), 3);
    EXPECT_TRUE(lineAbove(2));
    EXPECT_FALSE(lineAbove(1));
}

// Typed ahead as the X server hands over a backlog: the keys after the one that closes the
// count and then Replace reach what is open next, the last one the document.
TEST_F(StandinCommands, ReplaceAllTypedAheadInOneBurst) {
    // The caret waits at the end, so the last key typed ahead lands after the replaced text.
    setText(QStringLiteral("cat cat"), 7);
    typist.keys("%(NE)").text(QStringLiteral("cat")).keys("%(P)").text(QStringLiteral("dog"));
    typist.keys("%(A)~%(C)x").burst();
    EXPECT_EQ(doc()->toPlainText(), QStringLiteral("dog dogx"));
    EXPECT_EQ(currentDialog(), nullptr);
}
