// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in editor driven by the bar's own keystroke scripts, typed as key events the way
// the X server delivers them: capital letters with Shift held, every modifier released.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <deque>
#include <functional>

#include "standin/dialogs/dialogs.h"
#include "tests/support/qt_print.h"
#include "tests/support/standin_window.h"

// Readable failures.
using ks::standin::DriveMap;
using ks::standin::EditorWindow;
using ks::test::StandinWindowTest;

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own.
class StandinKeys : public StandinWindowTest {};

// The user, answering the question about unsaved changes once it is on screen, however the keys
// that led to it were delivered. seen says whether it was asked.
class SaveChangesAnswer {
public:
    explicit SaveChangesAnswer(const char* button) {
        QObject::connect(&poll_, &QTimer::timeout, [this, button] {
            auto* q = qobject_cast<ks::standin::Question*>(ks::standin::currentDialog());
            if (!q || q->objectName() != QStringLiteral("saveChanges") || !q->isVisible()) return;
            poll_.stop();
            seen = true;
            // Asked with the Open dialog gone: the document was chosen first.
            openDialogGone = q->parentWidget()->findChild<ks::standin::FileDialog*>() == nullptr;
            q->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        poll_.start(1);
    }
    bool seen = false;
    bool openDialogGone = false;

private:
    QTimer poll_;
};

}  // namespace

TEST_F(StandinKeys, MenuMnemonicsWorkInEitherCase) {
    // Capital letters arrive with Shift held; small ones without. A command with a dialog
    // opens it, and Esc closes it unanswered.
    struct Case {
        std::string script;
        QString command;
        const char* dialog;
    } cases[] = {
        {"%(CE)", QStringLiteral("cmd enlarge-font 12"), nullptr},
        {"%(ce)", QStringLiteral("cmd enlarge-font 14"), nullptr},
        {"%(CR)", QStringLiteral("cmd reduce-font 12"), nullptr},
        {"%(cp)", QStringLiteral("cmd superscript"), nullptr},
        {"%(CP)", QStringLiteral("cmd superscript"), nullptr},
        {"%(Pn)", QStringLiteral("cmd paragraph-normal"), nullptr},
        {"%(PC)", QStringLiteral("cmd align-center"), nullptr},
        {"%(P1)", QStringLiteral("cmd one-and-half-space"), nullptr},
        {"%(PD)", QStringLiteral("cmd double-space"), nullptr},
        {"%(NF)", QStringLiteral("cmd find"), "findDialog"},
        {"%(NE)", QStringLiteral("cmd replace"), "replaceDialog"},
        {"%(DR)", QStringLiteral("cmd ruler-on"), nullptr},
        {"%(DT)", QStringLiteral("cmd tabs"), "tabs"},
        {"%(DP)", QStringLiteral("cmd page-layout"), "pageLayout"},
        {"%(PI)", QStringLiteral("cmd indents"), "indents"},
        {"%(FP)", QStringLiteral("cmd print"), "printDialog"},
        {"%(CF)", QStringLiteral("cmd fonts"), "fontDialog"},
    };
    for (const Case& c : cases) {
        const qsizetype before = commands().size();
        QString opened;
        typist.keys(c.script)
            .then([&] {
                if (QDialog* d = ks::standin::currentDialog()) {
                    opened = d->objectName();
                    QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
                }
            })
            .run();
        EXPECT_EQ(ks::standin::currentDialog(), nullptr) << c.script << ": Esc left it open";
        QStringList after = commands().mid(before);
        after.removeAll(QStringLiteral("cmd print-cancelled"));
        EXPECT_EQ(after, QStringList{c.command}) << c.script;
        EXPECT_EQ(opened, QString::fromLatin1(c.dialog ? c.dialog : "")) << c.script;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.script;
    }
    EXPECT_TRUE(window->textArea()->toPlainText().isEmpty());
}

TEST_F(StandinKeys, CtrlShortcutsAndFunctionKeysWorkWithShiftHeld) {
    typist.type("hello^{END}^+{HOME}");
    EXPECT_EQ(window->textArea()->textCursor().selectedText(), QStringLiteral("hello"));
    typist.type("^B");
    EXPECT_EQ(window->textArea()->currentCharFormat().fontWeight(), QFont::Bold);
    typist.type("^I^U");
    EXPECT_TRUE(window->textArea()->currentCharFormat().fontItalic());
    EXPECT_TRUE(window->textArea()->currentCharFormat().fontUnderline());
    typist.type("{F5}");
    EXPECT_EQ(window->textArea()->currentCharFormat().fontWeight(), QFont::Normal);
    // Find Next with nothing searched for yet has nothing to repeat; Go To Page asks.
    typist.type("{F3}");
    EXPECT_EQ(ks::standin::currentDialog(), nullptr);
    typist.keys("{F4}").then([] { ks::standin::currentDialog()->reject(); }).run();
    typist.type("^X");
    EXPECT_TRUE(window->textArea()->toPlainText().isEmpty());
    // Ctrl+Shift+Z would be redo in a plain text area; here it is the editor's undo.
    typist.type("^Z");
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("hello"));
    EXPECT_EQ(commands(),
              (QStringList{QStringLiteral("cmd bold"), QStringLiteral("cmd italic"),
                           QStringLiteral("cmd underline"), QStringLiteral("cmd normal"),
                           QStringLiteral("cmd find-next"), QStringLiteral("cmd goto-page"),
                           QStringLiteral("cmd cut"), QStringLiteral("cmd undo")}));
}

TEST_F(StandinKeys, PageBreakAndCopyAll) {
    typist.type("one^{ENTER}two");
    EXPECT_TRUE(logged(QStringLiteral("cmd pagebreak")));
    // The break typed here starts the paragraph that holds "two", so there are two blocks and not
    // three.
    EXPECT_EQ(window->textArea()->document()->blockCount(), 2);
    // Selects everything from the end back to the start, across the page break, then copies
    // through the Edit menu.
    typist.type("^{END}^+{HOME}%(EC)");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(logged(QStringLiteral("cmd copy")));
}

// Ctrl+Shift+Hyphen types an optional hyphen, whether the key comes as the underscore Shift
// makes of it (as the X server delivers it on a US keyboard) or as the hyphen key itself; a
// Write document stores it as its own character, 0x1F. Ctrl+Hyphen alone types nothing.
TEST_F(StandinKeys, CtrlShiftHyphenTypesAnOptionalHyphen) {
    for (const char* key : {"^_", "^+-"}) {
        SCOPED_TRACE(key);
        window->textArea()->clear();
        typist.type(std::string("opti") + key + "^-mal");
        EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("opti\u00ADmal"));
        EXPECT_TRUE(logged(QStringLiteral("cmd optional-hyphen")));
    }
    typist.type("%(FA)%(T){HOME}%(N){DEL}hyphen~");
    QFile saved(dir.filePath(QStringLiteral("hyphen.WRI")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The text follows the 128-byte file header.
    EXPECT_EQ(saved.readAll().mid(128, 8), QByteArray("opti\x1F"
                                                      "mal"));
}

TEST_F(StandinKeys, SystemMenuWalkSizesTheWindow) {
    // Begins with a normal window, so that the maximizing below is a real change.
    window->showNormal();
    // {F10} highlights the first menu title, {LEFT} moves from there to the system menu, {DOWN}
    // opens it and the letter picks the entry.
    for (const char* s : {"{F10}", "{LEFT}", "{DOWN}", "X"}) typist.type(s);
    EXPECT_TRUE(window->isMaximized());
    for (const char* s : {"{F10}", "{LEFT}", "{DOWN}", "N"}) typist.type(s);
    EXPECT_TRUE(window->isMinimized());
    // A minimized window does not take keys, so the test brings it back itself. These calls must
    // not appear in the log, which is compared as a whole below.
    window->showMaximized();
    window->activateWindow();
    // The window is already maximized when x arrives; the command is still expected in the log.
    // The small letters repeat the walk without Shift.
    for (const char* s : {"{F10}", "{LEFT}", "{DOWN}", "x", "{F10}", "{LEFT}", "{DOWN}", "r"})
        typist.type(s);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(window->isMinimized());
    const QStringList sizes =
        commands().filter(QRegularExpression(QStringLiteral("maximize|minimize|restore")));
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("cmd maximize"), QStringLiteral("cmd minimize"),
                                  QStringLiteral("cmd maximize"), QStringLiteral("cmd restore")}));
    EXPECT_TRUE(window->textArea()->toPlainText().isEmpty());
}

TEST_F(StandinKeys, F10HighlightsWithoutOpeningAndOtherKeysLeaveTheBar) {
    typist.type("{F10}");
    // The highlight is on the first title, yet no popup is open: {F10} alone must not drop the
    // menu down.
    EXPECT_EQ(window->menus()->armed(),
              window->findChild<QMenu*>(QStringLiteral("fileMenu"))->menuAction());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    typist.type("{LEFT}{LEFT}");  // past the system menu it wraps to the last title
    EXPECT_EQ(window->menus()->armed(),
              window->findChild<QMenu*>(QStringLiteral("documentMenu"))->menuAction());
    // A title is still highlighted at this point. After these two keys none may be, and the a has
    // to reach the text instead of being swallowed by the menu bar.
    typist.type("{F10}a");
    EXPECT_EQ(window->menus()->armed(), nullptr);
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("a"));
}

TEST_F(StandinKeys, OrientationThroughPrintSetup) {
    // F and R open the print setup, L picks landscape and Enter confirms; the second script does
    // the same with R for portrait.
    typist.type("%(FRL){ENTER}");
    EXPECT_TRUE(window->landscape());
    typist.type("%(FRR){ENTER}");
    EXPECT_FALSE(window->landscape());
    EXPECT_EQ(commands().filter(QStringLiteral("orientation")),
              (QStringList{QStringLiteral("cmd orientation landscape"),
                           QStringLiteral("cmd orientation portrait")}));
    // The letters of both scripts belong to the menu and the dialog, and none may spill into the
    // document.
    EXPECT_TRUE(window->textArea()->toPlainText().isEmpty());
}

// The File Finder's load scripts, with and without unsaved changes, with paths that hold every
// character the script syntax would otherwise read and characters cp1252 cannot carry. The
// answer letter they begin with lands in the Open dialog: the question about unsaved changes
// comes only after the dialog, and the user answers it.
TEST_F(StandinKeys, FileFinderLoadScriptsOpenExactlyThePath) {
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QDir(dir.path()).mkdir(QStringLiteral("Brief-ü-€-日-Ω"));
    write(QStringLiteral("sub/a%^+~(x){y}.WRI"), "first\r\nfile");
    write(QStringLiteral("sub/B.WRI"), "second");
    write(QStringLiteral("Brief-ü-€-日-Ω/😀 x%^+~(){}.wri"), "third");
    const QString path1 = QStringLiteral("C:\\sub\\a%^+~(x){y}.WRI");
    const QString path3 = QStringLiteral("C:\\Brief-ü-€-日-Ω\\😀 x%^+~(){}.wri");

    struct Case {
        const char* answer;
        bool modified;
        QString path;
        QString text;
        QString title;
    } cases[] = {
        {"N", false, path1, QStringLiteral("first\nfile"),
         QStringLiteral("Write - a%^+~(x){y}.WRI")},
        {"N", true, QStringLiteral("C:\\SUB\\b.wri"), QStringLiteral("second"),
         QStringLiteral("Write - B.WRI")},
        {"Y", false, path1, QStringLiteral("first\nfile"),
         QStringLiteral("Write - a%^+~(x){y}.WRI")},
        {"N", true, path3, QStringLiteral("third"), QStringLiteral("Write - 😀 x%^+~(){}.wri")},
        {"Y", false, path3, QStringLiteral("third"), QStringLiteral("Write - 😀 x%^+~(){}.wri")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + c.answer);
        if (c.modified) typist.type("changed");
        const qsizetype before = commands().size();
        ks::standin::FileDialog* dlg = nullptr;
        typist.keys(std::string("%(FO)") + c.answer)
            .then([&] {
                dlg = window->findChild<ks::standin::FileDialog*>();
                ASSERT_NE(dlg, nullptr) << log().join(QLatin1Char('|')).toStdString();
                // Asked nothing yet, the answer letter replaced the selected mask in the name box.
                EXPECT_EQ(dlg->nameBox()->text(), QString::fromLatin1(c.answer));
                EXPECT_EQ(window->findChild<ks::standin::Question*>(), nullptr);
            })
            .keys("%(TN)")
            .then([&] {
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->focusWidget(), dlg->nameBox());
                EXPECT_EQ(dlg->nameBox()->selectedText(), dlg->nameBox()->text());
            })
            .keys("{DEL}")
            .then([&] {
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->nameBox()->text(), QString());
            })
            .text(c.path)
            .then([&] {
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->nameBox()->text(), c.path);
            })
            .keys("~");
        if (c.modified)
            typist.then([&] {
                auto* q = qobject_cast<ks::standin::Question*>(ks::standin::currentDialog());
                ASSERT_NE(q, nullptr) << "no question once the document was chosen";
                EXPECT_EQ(q->objectName(), QStringLiteral("saveChanges"));
                EXPECT_EQ(window->findChild<ks::standin::FileDialog*>(), nullptr);
                q->findChild<QPushButton*>(QStringLiteral("no"))->click();  // the user's choice
            });
        typist.run();
        EXPECT_EQ(window->textArea()->toPlainText(), c.text);
        EXPECT_EQ(window->windowTitle(), c.title);
        const QStringList cmds = commands().mid(before);
        EXPECT_TRUE(cmds.contains(QStringLiteral("cmd open ") + c.path))
            << cmds.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(cmds.filter(QStringLiteral("ask-save")).size(), c.modified ? 1 : 0);
        ASSERT_FALSE(cmds.isEmpty());
        EXPECT_TRUE(cmds.last().startsWith(QStringLiteral("cmd opened ")))
            << cmds.last().toStdString();
        EXPECT_EQ(window->findChild<ks::standin::FileDialog*>(), nullptr);
    }
    // The discarded changes were written nowhere.
    EXPECT_EQ(read(QStringLiteral("sub/a%^+~(x){y}.WRI")), QByteArray("first\r\nfile"));
    EXPECT_EQ(read(QStringLiteral("sub/B.WRI")), QByteArray("second"));
    EXPECT_EQ(read(QStringLiteral("Brief-ü-€-日-Ω/😀 x%^+~(){}.wri")), QByteArray("third"));
}

// On a real display the whole script is queued before the editor reads the first key: the keys
// after the menu command arrive before the Open dialog exists.
TEST_F(StandinKeys, LoadScriptsWorkWhenTheKeysArriveAllAtOnce) {
    write(QStringLiteral("doc.txt"), "old");
    write(QStringLiteral("ü %^+~(){}.wri"), "next");
    write(QStringLiteral("third.wri"), "third");
    ASSERT_TRUE(window->openPath(dir.filePath(QStringLiteral("doc.txt"))));
    typist.type("^{END} more");
    {
        const SaveChangesAnswer user("yes");
        typist.keys("%(FO)Y%(TN){DEL}")
            .text(QStringLiteral("C:\\ü %^+~(){}.wri"))
            .keys("~")
            .burst();
        EXPECT_TRUE(user.seen);
        EXPECT_TRUE(user.openDialogGone);
    }
    EXPECT_EQ(read(QStringLiteral("doc.txt")), QByteArray("old more"));
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("next"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - ü %^+~(){}.wri"));

    typist.type("changed");
    {
        const SaveChangesAnswer user("no");
        typist.keys("%(FO)N%(TN){DEL}").text(QStringLiteral("C:\\third.wri")).keys("~").burst();
        EXPECT_TRUE(user.seen);
        EXPECT_TRUE(user.openDialogGone);
    }
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("third"));
    EXPECT_EQ(read(QStringLiteral("ü %^+~(){}.wri")), QByteArray("next"));
    // Nothing was typed into the text on the way.
    EXPECT_EQ(log().filter(QRegularExpression(QStringLiteral("^typed "))).size(),
              12);  // " more", "changed"
}

TEST_F(StandinKeys, SaveChangesYesSavesBeforeOpening) {
    write(QStringLiteral("doc.wri"), "old");
    write(QStringLiteral("next.wri"), "next");
    // The save keeps the file's other names: a second link to it sees the new text too.
    ASSERT_TRUE(::link(QFile::encodeName(dir.filePath(QStringLiteral("doc.wri"))).constData(),
                       QFile::encodeName(dir.filePath(QStringLiteral("old.lnk"))).constData()) ==
                0);
    ASSERT_TRUE(window->openPath(dir.filePath(QStringLiteral("doc.wri"))));
    typist.type("^{END} more^B");
    typist.keys("%(FO)Y%(TN){DEL}")
        .text(QStringLiteral("NEXT.WRI"))
        .keys("~")
        .then([&] {
            // The document chosen, the question waits for the user, who answers Yes.
            auto* q = qobject_cast<ks::standin::Question*>(ks::standin::currentDialog());
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->objectName(), QStringLiteral("saveChanges"));
            EXPECT_EQ(read(QStringLiteral("doc.wri")), QByteArray("old"));
        })
        .keys("Y")
        .then([&] {
            // Plain text under a Write name: the user keeps it plain text.
            auto* q = qobject_cast<ks::standin::Question*>(ks::standin::currentDialog());
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->objectName(), QStringLiteral("writeName"));
        })
        .keys("N")
        .run();
    EXPECT_EQ(read(QStringLiteral("doc.wri")), QByteArray("old more"));
    EXPECT_EQ(read(QStringLiteral("old.lnk")), QByteArray("old more"));
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("next"));
    EXPECT_EQ(window->textArea()->currentCharFormat().fontWeight(),
              QFont::Normal);  // not carried over
    EXPECT_TRUE(logged(QStringLiteral("cmd opened ") + dir.filePath(QStringLiteral("next.wri"))));
}

// The bar's Open buttons on a document with unsaved changes: their keys all reach the Open
// dialog (Alt+N is its name box, never the question's No), and the question comes only once
// the user has chosen the document, and waits for the user. Cancelling the dialog asks nothing.
TEST_F(StandinKeys, OpenButtonsNeverAnswerTheSaveChangesQuestion) {
    write(QStringLiteral("letter.TXT"), "letter");
    write(QStringLiteral("memo.DOC"), "memo");
    write(QStringLiteral("notes.wri"), "notes");
    struct Case {
        const char* script;  // as the bar types it
        const char* user;    // what the user then types in the dialog
        QString type;
        QString name;
    } cases[] = {
        {"%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}", "letter",
         QStringLiteral("Text Files (*.TXT)"), QStringLiteral("letter.TXT")},
        {"%(FO)%(T){DOWN}{DOWN}%(N){HOME}{DEL}", "memo",
         QStringLiteral("Word for DOS/Txt Only (*.DOC)"), QStringLiteral("memo.DOC")},
        {"%(FO)%(T){DOWN}{END}%(N){HOME}", "notes.wri{DEL}{DEL}{DEL}",
         QStringLiteral("All Files (*.*)"), QStringLiteral("notes.wri")},
    };
    typist.type("my edits");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const qsizetype before = commands().size();
        typist.keys(c.script)
            .then([&] {
                auto* dlg = qobject_cast<ks::standin::FileDialog*>(ks::standin::currentDialog());
                ASSERT_NE(dlg, nullptr) << "the script's keys did not reach the Open dialog";
                EXPECT_EQ(dlg->typeList()->currentText(), c.type);
                EXPECT_TRUE(dlg->nameBox()->hasFocus());
            })
            .keys(c.user)
            .then([&] {
                auto* dlg = qobject_cast<ks::standin::FileDialog*>(ks::standin::currentDialog());
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->nameBox()->text(), c.name);
            })
            .keys("~")
            .then([&] {
                auto* q = qobject_cast<ks::standin::Question*>(ks::standin::currentDialog());
                ASSERT_NE(q, nullptr) << "nothing asked about the unsaved changes";
                EXPECT_EQ(q->objectName(), QStringLiteral("saveChanges"));
                EXPECT_EQ(q->findChild<QLabel*>(QStringLiteral("text"))->text(),
                          QStringLiteral("Save current changes to (Untitled)?"));
                EXPECT_EQ(window->findChild<ks::standin::FileDialog*>(), nullptr);
                EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("my edits"));
            })
            // Nothing more arrives on its own: the question is still open for the user.
            .then([&] {
                auto* q = qobject_cast<ks::standin::Question*>(ks::standin::currentDialog());
                ASSERT_NE(q, nullptr) << "the question closed without the user";
                q->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
            })
            .run();
        EXPECT_EQ(ks::standin::currentDialog(), nullptr);
        EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("my edits"));
        EXPECT_TRUE(window->textArea()->document()->isModified());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - (Untitled)"));
        const QStringList cmds = commands().mid(before);
        EXPECT_EQ(cmds.filter(QRegularExpression(
                      QStringLiteral("^cmd (open-dialog|ask-save|answer|opened)"))),
                  (QStringList{QStringLiteral("cmd open-dialog"), QStringLiteral("cmd ask-save"),
                               QStringLiteral("cmd answer cancel")}))
            << cmds.join(QLatin1Char('|')).toStdString();
    }
    // Cancelling the Open dialog asks nothing.
    const qsizetype before = commands().size();
    typist.keys("%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}")
        .then([] {
            auto* dlg = qobject_cast<ks::standin::FileDialog*>(ks::standin::currentDialog());
            ASSERT_NE(dlg, nullptr);
            dlg->reject();
        })
        .run();
    EXPECT_EQ(ks::standin::currentDialog(), nullptr);
    EXPECT_EQ(commands().mid(before), (QStringList{QStringLiteral("cmd open-dialog"),
                                                   QStringLiteral("cmd open-cancelled")}));
    EXPECT_TRUE(window->textArea()->document()->isModified());
    // No file was written on the way.
    EXPECT_EQ(read(QStringLiteral("letter.TXT")), QByteArray("letter"));
    EXPECT_EQ(read(QStringLiteral("memo.DOC")), QByteArray("memo"));
    EXPECT_EQ(read(QStringLiteral("notes.wri")), QByteArray("notes"));
}

TEST_F(StandinKeys, OpenFailureShowsTheEditorsMessageAndKeepsTheDocument) {
    typist.type("kept");
    // Marks the text as saved, so no question comes before the failure and the text can be
    // compared afterwards.
    window->textArea()->document()->setModified(false);
    struct Case {
        QString path;
        // A missing file and a drive that is not mapped give different messages; both repeat the
        // path as typed.
        QString message;
    } cases[] = {
        {QStringLiteral("C:\\NONE.WRI"),
         QStringLiteral("Cannot find file C:\\NONE.WRI.\nCheck the path and file name.")},
        {QStringLiteral("C:\\Ω%~{x}\\NONE.WRI"),
         QStringLiteral("Cannot find file C:\\Ω%~{x}\\NONE.WRI.\nCheck the path and file name.")},
        {QStringLiteral("Q:\\X.WRI"),
         QStringLiteral("Cannot open Q:\\X.WRI: drive Q: not available.")},
    };
    for (const Case& c : cases) {
        typist.keys("%(FO)N%(TN){DEL}")
            .text(c.path)
            .keys("~")
            .then([&] {
                // The notice exists just between the Enter that starts the load and the one below
                // that closes it.
                auto* notice =
                    window->findChild<ks::standin::Notice*>(QStringLiteral("openFailed"));
                ASSERT_NE(notice, nullptr) << c.path.toStdString();
                EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("text"))->text(), c.message);
            })
            .keys("~")
            .run();
        EXPECT_EQ(window->findChild<ks::standin::Notice*>(), nullptr);
        EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("kept"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - (Untitled)"));
        EXPECT_TRUE(logged(QStringLiteral("cmd open-failed ") + c.path));
    }
    // The status bar keeps the message of the last case, the one with the unmapped drive.
    EXPECT_TRUE(
        window->statusBar()->currentMessage().contains(QStringLiteral("drive Q: not available")));
}

TEST_F(StandinKeys, OpenDialogTypeButtons) {
    struct Case {
        const char* script;
        // Picking a type puts its mask into the name box. {HOME}{DEL} then takes the star off, so
        // *.TXT becomes .TXT and waits for a name in front; the last script has no {DEL} and keeps
        // *.*.
        QString name;
        QString type;
    } cases[] = {
        {"%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}", QStringLiteral(".TXT"),
         QStringLiteral("Text Files (*.TXT)")},
        {"%(FO)%(T){DOWN}{DOWN}%(N){HOME}{DEL}", QStringLiteral(".DOC"),
         QStringLiteral("Word for DOS/Txt Only (*.DOC)")},
        {"%(FO)%(T){DOWN}{END}%(N){HOME}", QStringLiteral("*.*"),
         QStringLiteral("All Files (*.*)")},
    };
    for (const Case& c : cases) {
        typist.keys(c.script)
            .then([&] {
                auto* dlg = window->findChild<ks::standin::FileDialog*>();
                ASSERT_NE(dlg, nullptr) << c.script;
                EXPECT_EQ(dlg->nameBox()->text(), c.name);
                // The cursor stands before the dot, so a name typed now comes out as name.TXT.
                EXPECT_EQ(dlg->nameBox()->cursorPosition(), 0);
                EXPECT_EQ(dlg->typeList()->currentText(), c.type);
                EXPECT_TRUE(dlg->nameBox()->hasFocus());
                // The scripts stop with the dialog open, so it has to be closed before the next
                // one starts.
                dlg->reject();
            })
            .run();
        EXPECT_TRUE(logged(QStringLiteral("cmd open-cancelled")));
    }
}

TEST_F(StandinKeys, SaveAsScripts) {
    QTemporaryDir driveA;
    openWindow(drivesWith({{QLatin1Char('a'), driveA.path()}}));

    // Untitled: the ".txt" button opens Save As on the text type and leaves the name to the user.
    typist.keys("text%(FA)%(T){DOWN}{DOWN}{DOWN}{DOWN}%(N)")
        .then([&] {
            auto* dlg = window->findChild<ks::standin::FileDialog*>();
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->typeList()->currentText(),
                      QStringLiteral("Text Files, Text Only (*.TXT)"));
        })
        .keys("letter~")
        .run();
    EXPECT_EQ(read(QStringLiteral("letter.TXT")), QByteArray("text"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Write - letter.TXT"));
    EXPECT_TRUE(logged(QStringLiteral("cmd saveas letter")));

    // " A:" puts the drive before the name and confirms.
    typist.type("%(FA)%(N){HOME}A:~");
    EXPECT_TRUE(logged(QStringLiteral("cmd saveas A:letter.TXT")));
    QFile onA(driveA.filePath(QStringLiteral("letter.TXT")));
    ASSERT_TRUE(onA.open(QIODevice::ReadOnly));
    EXPECT_EQ(onA.readAll(), QByteArray("text"));

    // B: is not mapped: nothing is written and the failure is logged.
    typist.type("%(FA)%(N){HOME}B:~");
    EXPECT_TRUE(logged(QStringLiteral("cmd save-failed B:letter.TXT")));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("not available")));

    // Save writes back to where the document now lives.
    typist.type("^{END}!%(FS)");
    EXPECT_EQ(window->fileName(), onA.fileName());
    EXPECT_TRUE(logged(QStringLiteral("cmd save ") + onA.fileName()));
    EXPECT_EQ(read(driveA.path() + QStringLiteral("/letter.TXT")), QByteArray("text!"));
}

TEST_F(StandinKeys, SaveAsOverAnotherFileAsksFirst) {
    write(QStringLiteral("keep.wri"), "precious");
    typist.keys("new%(FA)%(N)keep.wri~")
        .then([&] {
            // The question has to come before the file is touched; the N below then leaves its old
            // content in place.
            EXPECT_NE(window->findChild<ks::standin::Question*>(QStringLiteral("replaceFile")),
                      nullptr);
        })
        .keys("N")
        .run();
    EXPECT_EQ(read(QStringLiteral("keep.wri")), QByteArray("precious"));
    // After the No the document is still untitled: a save that was called off must not give it the
    // name.
    EXPECT_TRUE(window->fileName().isEmpty());
    EXPECT_FALSE(logged(QStringLiteral("cmd save ") + dir.filePath(QStringLiteral("keep.wri"))));
}

TEST_F(StandinKeys, ExitAsksOnlyForUnsavedChanges) {
    // A fresh window holds no changes, so it closes at once.
    typist.type("%(FX)");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(logged(QStringLiteral("cmd ask-save")));
    EXPECT_TRUE(logged(QStringLiteral("cmd exit")));

    // Exit hid the window, but the object is still there and can be shown again for the second
    // half.
    window->show();
    window->activateWindow();
    // Waits for the window system to make the window active; keys sent earlier might not reach the
    // text area.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->textArea()->setFocus();
    // The x makes the document a changed one just before the exit.
    typist.keys("x%(FX)")
        .then([&] {
            EXPECT_NE(window->findChild<ks::standin::Question*>(QStringLiteral("saveChanges")),
                      nullptr);
        })
        .keys("N")
        .run();
    // No throws the change away and still lets the window close.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(logged(QStringLiteral("cmd answer no")));
}
