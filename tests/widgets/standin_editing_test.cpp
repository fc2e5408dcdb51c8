// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a letter as a user would, key by key in the editor window: what each paragraph holds
// afterwards. One row for each way the editing went wrong.
#include <gtest/gtest.h>

#include <QFontDialog>
#include <QListView>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

#include "standin/dialogs/dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/standin_window.h"

using ks::standin::currentDialog;
using ks::test::StandinWindowTest;
using ks::test::Typist;

namespace {

// These tests drive a letter editor through scripted keystrokes, then read the resulting document
// or the dialog that was open. Each table row or case opens its own window, runs its script
// through the fixture's typist, and checks text, character format, block format or pages. A script
// may mix keys with callbacks, which run while a dialog is open and do what plain keys cannot,
// such as clicking a list entry or copying out the dialog's state. The helpers below serve as
// those callbacks or read formats back from the finished document.
class StandinEditing : public StandinWindowTest {};

// Clicks the entry of that text in whichever list of the open Fonts dialog has it.
std::function<void()> pickInFonts(const QString& entry) {
    // The entry is captured by copy because the closure runs later, inside the script, when the
    // caller's temporary string is gone. The dialog is likewise looked up only when the step runs,
    // so the keys that open it must come earlier in the script.
    return [entry] {
        auto* dlg = qobject_cast<QFontDialog*>(currentDialog());
        ASSERT_NE(dlg, nullptr);
        for (QListView* list : dlg->findChildren<QListView*>()) {
            // An exact match keeps "Bold" from hitting "Bold Oblique". One hit is enough, and the
            // first list that has the entry takes the click.
            const QModelIndexList found = list->model()->match(
                list->model()->index(0, 0), Qt::DisplayRole, entry, 1, Qt::MatchExactly);
            if (found.isEmpty()) continue;
            // Scrolling must come before the click: visualRect is in viewport coordinates, and an
            // entry out of view would give a point outside the viewport.
            list->scrollTo(found[0]);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(found[0]).center());
            return;
        }
        // Reached when the loop ends without a click. The failure is not fatal, so the rest of the
        // script still runs and can close the dialog.
        ADD_FAILURE() << "no list of the Fonts dialog has " << entry.toStdString();
    };
}

QTextCharFormat formatAt(const QTextDocument& doc, const QString& word) {
    // Finds the first occurrence, so the word should not appear earlier in the text. Plain text
    // has one character for each paragraph separator, which lets the index serve as a cursor
    // position.
    const qsizetype at = doc.toPlainText().indexOf(word);
    EXPECT_GE(at, 0) << word.toStdString();
    // The cursor constructor wants a non-const document; the cursor is only used for reading here.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // charFormat describes the character before the cursor, hence the step past the first letter.
    // In "one\n\nthree", "three" is at 5, so position 6 reads its "t"; position 5 would not.
    c.setPosition(static_cast<int>(at) + 1);
    return c.charFormat();
}

// Which paragraphs start a new page.
QList<int> breaks(const QTextDocument& doc) {
    // Holds zero-based paragraph numbers, blank paragraphs included. For "one^~two~three~~four"
    // the expected result is 1 alone: "two" starts the page, and the Enters after it must not
    // carry the break to paragraphs 2, 3 or 4.
    QList<int> out;
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++n)
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out << n;
    return out;
}

}  // namespace

TEST_F(StandinEditing, TypingALetterKeepsWhatWasChosen) {
    struct Row {
        const char* name;
        // Keys in the script use ^ for Ctrl, % for Alt and ~ for Enter; the parentheses keep Alt
        // down over several letters.
        std::function<void(Typist&)> type;
        QString text;
        // May be null when the row is only about the text, that is, about Enters giving the right
        // number of paragraphs.
        std::function<void(const QTextDocument&)> check;
    } rows[] = {
        {"bold after a blank line", [](Typist& t) { t.type("^Bone~~three"); },
         QStringLiteral("one\n\nthree"),
         [](const QTextDocument& d) {
             EXPECT_EQ(formatAt(d, QStringLiteral("three")).fontWeight(), QFont::Bold);
         }},
        {"chosen font and size after a blank line",
         [](Typist& t) {
             // The first ~ after the picks accepts the dialog and so adds no line to the expected
             // text; the two between the words do.
             t.keys("%(CF)")
                 .then(pickInFonts(QStringLiteral("Liberation Serif")))
                 .then(pickInFonts(QStringLiteral("14")))
                 .keys("~one~~three")
                 .run();
         },
         QStringLiteral("one\n\nthree"),
         [](const QTextDocument& d) {
             const QTextCharFormat f = formatAt(d, QStringLiteral("three"));
             // Comparing the whole list also rules out a leftover second family.
             EXPECT_EQ(f.fontFamilies().toStringList(),
                       QStringList{QStringLiteral("Liberation Serif")});
             EXPECT_EQ(f.fontPointSize(), 14.0);
         }},
        {"enlarged after two blank lines", [](Typist& t) { t.type("%(CE)one~~~three"); },
         QStringLiteral("one\n\n\nthree"),
         [](const QTextDocument& d) {
             EXPECT_EQ(formatAt(d, QStringLiteral("three")).fontPointSize(), 12.0);
         }},
        {"one page break stays one", [](Typist& t) { t.type("one^~two~three~~four"); },
         QStringLiteral("one\ntwo\nthree\n\nfour"),
         [](const QTextDocument& d) { EXPECT_EQ(breaks(d), QList<int>{1}); }},
        {"Enter before the text of a new page", [](Typist& t) { t.type("one^~two{HOME}~"); },
         QStringLiteral("one\n\ntwo"),
         [](const QTextDocument& d) { EXPECT_EQ(breaks(d), QList<int>{1}); }},
        {"blank lines after Paragraph Normal", [](Typist& t) { t.type("one~%(PN)~~x"); },
         QStringLiteral("one\n\n\nx"), nullptr},
        {"blank lines after Right", [](Typist& t) { t.type("one~%(PR)~~x"); },
         QStringLiteral("one\n\n\nx"),
         [](const QTextDocument& d) {
             // The mask drops the vertical alignment bits. The last block is the one with "x", two
             // Enters after the command, so the setting must have survived an empty paragraph.
             EXPECT_EQ(d.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignRight);
         }},
        {"blank lines after Centered", [](Typist& t) { t.type("%(PC)~~x"); },
         QStringLiteral("\n\nx"),
         [](const QTextDocument& d) {
             EXPECT_EQ(d.lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                       Qt::AlignHCenter);
         }},
        {"blank lines after Justified", [](Typist& t) { t.type("%(PJ)~~x"); },
         QStringLiteral("\n\nx"), nullptr},
        {"blank lines after Left", [](Typist& t) { t.type("%(PL)~~x"); }, QStringLiteral("\n\nx"),
         nullptr},
        {"blank lines after Double Space", [](Typist& t) { t.type("one~%(PD)~~x"); },
         QStringLiteral("one\n\n\nx"),
         [](const QTextDocument& d) {
             EXPECT_EQ(d.lastBlock().blockFormat().lineHeight(), 200.0);
         }},
        {"blank lines after 1 1/2 Space", [](Typist& t) { t.type("%(P1)~~x"); },
         QStringLiteral("\n\nx"), nullptr},
        {"blank lines after Single Space", [](Typist& t) { t.type("%(PS)~~x"); },
         QStringLiteral("\n\nx"), nullptr},
        {"a family picked alone keeps the upright style",
         [](Typist& t) {
             // No style is clicked, so the dialog must settle on one itself when the family
             // changes. The default family calls its upright style "Book", a name the new family's
             // style list does not offer.
             t.keys("%(CF)").then(pickInFonts(QStringLiteral("Liberation Serif"))).keys("~x").run();
         },
         QStringLiteral("x"),
         [](const QTextDocument& d) {
             const QTextCharFormat f = formatAt(d, QStringLiteral("x"));
             EXPECT_EQ(f.fontFamilies().toStringList(),
                       QStringList{QStringLiteral("Liberation Serif")});
             EXPECT_FALSE(f.fontItalic());
             EXPECT_EQ(f.fontWeight(), QFont::Normal);
         }},
        {"Bold picked in the Fonts dialog is bold alone",
         [](Typist& t) {
             t.keys("%(CF)").then(pickInFonts(QStringLiteral("Bold"))).keys("~x").run();
         },
         QStringLiteral("x"),
         [](const QTextDocument& d) {
             const QTextCharFormat f = formatAt(d, QStringLiteral("x"));
             EXPECT_FALSE(f.fontItalic());
             EXPECT_EQ(f.fontWeight(), QFont::Bold);
         }},
        {"Bold typed in the style list is bold alone",
         [](Typist& t) {
             // The style is chosen by keyboard here: Alt+Y, then B, then Enter to accept. Bold
             // Italic begins with B too, so the italic check below matters.
             t.keys("%(CF)")
                 .then(pickInFonts(QStringLiteral("Liberation Serif")))
                 .keys("%(Y)B~x")
                 .run();
         },
         QStringLiteral("x"),
         [](const QTextDocument& d) {
             const QTextCharFormat f = formatAt(d, QStringLiteral("x"));
             EXPECT_EQ(f.fontFamilies().toStringList(),
                       QStringList{QStringLiteral("Liberation Serif")});
             EXPECT_FALSE(f.fontItalic());
             EXPECT_EQ(f.fontWeight(), QFont::Bold);
         }},
        {"Bold, then another family, stays bold alone",
         [](Typist& t) {
             // The reverse order of the row above: the style comes first and must outlast the
             // change of family.
             t.keys("%(CF)")
                 .then(pickInFonts(QStringLiteral("Bold")))
                 .then(pickInFonts(QStringLiteral("Liberation Serif")))
                 .keys("~x")
                 .run();
         },
         QStringLiteral("x"),
         [](const QTextDocument& d) {
             const QTextCharFormat f = formatAt(d, QStringLiteral("x"));
             EXPECT_FALSE(f.fontItalic());
             EXPECT_EQ(f.fontWeight(), QFont::Bold);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for each row keeps formats chosen in one row out of the next.
        openWindow(drivesWith({}));
        row.type(typist);
        // A dialog still open would mean the script's keys went astray, perhaps into the dialog
        // instead of the text.
        EXPECT_EQ(currentDialog(), nullptr);
        const QTextDocument& doc = *window->textArea()->document();
        EXPECT_EQ(doc.toPlainText(), row.text);
        // An empty std::function tests false; calling it would throw.
        if (row.check) row.check(doc);
    }
}

TEST_F(StandinEditing, FontsDialogStartsOnTheStyleOfTheText) {
    // DejaVu Sans, the text's default, names its styles so.
    const std::pair<const char*, QString> cases[] = {
        {"%(CF)", QStringLiteral("Book")},
        {"^B%(CF)", QStringLiteral("Bold")},
        {"^I%(CF)", QStringLiteral("Oblique")},
        {"^B^I%(CF)", QStringLiteral("Bold Oblique")},
    };
    // Nothing is typed before the dialog opens, so the style shown must come from the format
    // waiting for the next character.
    for (const auto& [script, style] : cases) {
        SCOPED_TRACE(script);
        openWindow(drivesWith({}));
        QFont shown;
        typist.keys(script)
            .then([&] {
                auto* dlg = qobject_cast<QFontDialog*>(currentDialog());
                ASSERT_NE(dlg, nullptr);
                // The font is copied out while the dialog exists, then the dialog is rejected so
                // that the script can finish. The checks wait until run() has returned.
                shown = dlg->currentFont();
                dlg->reject();
            })
            .run();
        EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(shown.styleName(), style);
    }
}

TEST_F(StandinEditing, PrintPreviewShowsThePagesAsTheyWillPrint) {
    struct Case {
        // Keys sent before the text. The ~ after the landscape choice closes its dialog; the final
        // text comparison would show it if it reached the letter instead.
        const char* setup;
        QPageLayout::Orientation orientation;
    } cases[] = {{"", QPageLayout::Portrait}, {"%(FRL)~", QPageLayout::Landscape}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        openWindow(drivesWith({}));
        // Two page breaks make three pages. The std::string is needed because two C strings cannot
        // be joined with +.
        typist.type(std::string(c.setup) + "first^~second^~third");
        // Starts at a value that cannot pass, so a callback that stops early at an ASSERT, which
        // leaves only the lambda, still fails the page check.
        int pages = 0;
        QPageLayout::Orientation shown = QPageLayout::Portrait;
        typist.keys("%(FV)")
            .then([&] {
                auto* dlg = qobject_cast<QPrintPreviewDialog*>(currentDialog());
                ASSERT_NE(dlg, nullptr);
                auto* preview = dlg->findChild<QPrintPreviewWidget*>();
                ASSERT_NE(preview, nullptr);
                pages = preview->pageCount();
                shown = preview->orientation();
                // Escape goes to the focused child, as a real key press would, and to the dialog
                // itself when nothing in it has focus.
                QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Escape);
            })
            .run();
        EXPECT_EQ(currentDialog(), nullptr);
        EXPECT_EQ(pages, 3);
        EXPECT_EQ(shown, c.orientation);
        // The editor's own page division must agree with the preview's count.
        EXPECT_EQ(window->pageStarts().size(), 3);
        EXPECT_TRUE(logged(QStringLiteral("cmd print-preview")));
        // Nothing typed into the text on the way.
        EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("first\nsecond\nthird"));
    }
}
