// The stand-in editor driven by the bar's own keystroke scripts, typed as key events the way
// the X server delivers them: capital letters with Shift held, every modifier released.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <deque>
#include <functional>
#include <QClipboard>
#include <QRegularExpression>
#include <QStatusBar>

#include "editor_link/keystroke_script.h"
#include "standin/dialogs.h"
#include "standin/editor_window.h"

// Readable failures.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using ks::standin::DriveMap;
using ks::standin::EditorWindow;
using ks::platform::Key;
using ks::platform::KeyEvent;

namespace {

struct QtKey {
    bool press;
    int key;
    QString text;
    bool modifier;
};

int qtKeyOf(Key k) {
    switch (k) {
    case Key::Alt: return Qt::Key_Alt;
    case Key::Ctrl: return Qt::Key_Control;
    case Key::Shift: return Qt::Key_Shift;
    case Key::F3: return Qt::Key_F3;
    case Key::F4: return Qt::Key_F4;
    case Key::F5: return Qt::Key_F5;
    case Key::F10: return Qt::Key_F10;
    case Key::Down: return Qt::Key_Down;
    case Key::Left: return Qt::Key_Left;
    case Key::Home: return Qt::Key_Home;
    case Key::End: return Qt::Key_End;
    case Key::Del: return Qt::Key_Delete;
    case Key::Enter: return Qt::Key_Return;
    case Key::Tab: return Qt::Key_Tab;
    case Key::Char:
    case Key::Unicode: break;
    }
    return 0;
}

// Types scripts one key event per event-loop turn, so a key that opens a modal dialog does
// not stop the keys after it: those reach the dialog, as they would on a real display.
// Checks queued with then() run in order between the keys, inside whatever dialog is open.
class Typist {
public:
    Typist& keys(const std::string& script) { return add(ks::editor_link::parseScript(script).events); }
    Typist& text(const QString& literal) {
        return add(ks::editor_link::literalEvents(literal.toLatin1().toStdString()));
    }
    Typist& then(std::function<void()> check) {
        queue_.push_back({false, 0, {}, false, std::move(check)});
        return *this;
    }
    // Runs the queue; a dialog left open past a generous deadline is closed so the test
    // fails rather than hangs.
    void run() {
        done_ = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            queue_.clear();
            ADD_FAILURE() << "keys still pending or a dialog left open";
            while (QWidget* w = QApplication::activePopupWidget()) w->close();
            while (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        watchdog.start(10000);
        QTimer::singleShot(0, [this] { step(); });
        while (!done_) QTest::qWait(1);
        QCoreApplication::processEvents();
    }
    QPointer<QWidget> home;  // the editor window

    void type(const std::string& script) {
        keys(script);
        run();
    }

private:
    struct Item {
        bool press;
        int key;
        QString text;
        bool modifier;
        std::function<void()> check;
    };

    Typist& add(const ks::platform::KeyEvents& events) {
        EXPECT_FALSE(events.empty());
        for (const KeyEvent& e : events) {
            if (e.key != Key::Char) {
                const bool press = e.action != KeyEvent::Action::Release;
                const bool mod = ks::platform::isModifier(e.key);
                const QString text = e.key == Key::Enter ? QStringLiteral("\r")
                                     : e.key == Key::Tab ? QStringLiteral("\t")
                                                         : QString();
                queue_.push_back({press, qtKeyOf(e.key), text, mod, {}});
                if (e.action == KeyEvent::Action::Tap) queue_.push_back({false, qtKeyOf(e.key), text, false, {}});
                continue;
            }
            const QChar c = QChar(static_cast<char16_t>(e.ch));
            const bool shifted = c.isUpper() || QStringLiteral("~!@#$%^&*()_+{}|:\"<>?").contains(c);
            const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            if (shifted) queue_.push_back({true, Qt::Key_Shift, {}, true, {}});
            queue_.push_back({true, key, QString(c), false, {}});
            queue_.push_back({false, key, QString(c), false, {}});
            if (shifted) queue_.push_back({false, Qt::Key_Shift, {}, true, {}});
        }
        return *this;
    }

    void step() {
        if (queue_.empty()) {
            done_ = true;
            return;
        }
        Item k = queue_.front();
        queue_.pop_front();
        QTimer::singleShot(0, [this] { step(); });
        if (k.check) {
            k.check();
            return;
        }
        if (k.modifier) {
            if (k.key == Qt::Key_Shift) mods_.setFlag(Qt::ShiftModifier, k.press);
            if (k.key == Qt::Key_Control) mods_.setFlag(Qt::ControlModifier, k.press);
            if (k.key == Qt::Key_Alt) mods_.setFlag(Qt::AltModifier, k.press);
        }
        QWidget* target = QApplication::activePopupWidget();
        if (target && target->focusWidget()) target = target->focusWidget();
        if (!target) target = QApplication::focusWidget();
        if (!target) target = QApplication::activeModalWidget();
        if (!target) target = QApplication::activeWindow();
        // The offscreen platform may not have handed activation back to the main window yet
        // when a dialog has just closed; a window manager would have.
        if (!target && home) {
            home->activateWindow();
            target = home->focusWidget() ? home->focusWidget() : home.data();
        }
        if (target) QTest::simulateEvent(target, k.press, k.key, mods_, k.text, false, 0);
    }

    std::deque<Item> queue_;
    Qt::KeyboardModifiers mods_;
    bool done_ = true;
};

class StandinKeys : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        openWindow(drivesWith({}));
    }
    // C: is the test's directory; extra drives as given.
    DriveMap drivesWith(std::initializer_list<std::pair<QChar, QString>> extra) {
        DriveMap drives;
        drives.roots[QLatin1Char('c')] = dir.path();
        for (const auto& [letter, root] : extra) drives.roots[letter] = root;
        return drives;
    }
    void openWindow(const DriveMap& drives) {
        window = std::make_unique<EditorWindow>(dir.filePath(QStringLiteral("log.txt")), drives);
        window->paths().setCurrentDir(dir.path());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->textArea()->setFocus();
        typist.home = window.get();
    }
    void TearDown() override {
        if (window) window->textArea()->document()->setModified(false);
        window.reset();
    }

    QStringList log() const {
        QFile f(dir.filePath(QStringLiteral("log.txt")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The commands carried out, without the start and focus lines.
    QStringList commands() const {
        return log().filter(QRegularExpression(QStringLiteral("^cmd (?!started|focus-)")));
    }
    bool logged(const QString& line) const { return log().contains(line); }

    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(QDir::isAbsolutePath(name) ? name : dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    std::unique_ptr<EditorWindow> window;
    Typist typist;
};

}  // namespace

TEST_F(StandinKeys, MenuMnemonicsWorkInEitherCase) {
    // Capital letters arrive with Shift held; small ones without.
    struct Case {
        std::string script;
        QString command;
    } cases[] = {
        {"%(CE)", QStringLiteral("cmd enlarge-font 12")}, {"%(ce)", QStringLiteral("cmd enlarge-font 14")},
        {"%(CR)", QStringLiteral("cmd reduce-font 12")},  {"%(cp)", QStringLiteral("cmd superscript")},
        {"%(CP)", QStringLiteral("cmd superscript")},      {"%(Pn)", QStringLiteral("cmd paragraph-normal")},
        {"%(PC)", QStringLiteral("cmd align-center")},    {"%(P1)", QStringLiteral("cmd one-and-half-space")},
        {"%(PD)", QStringLiteral("cmd double-space")},    {"%(NF)", QStringLiteral("cmd find")},
        {"%(NE)", QStringLiteral("cmd replace")},         {"%(DR)", QStringLiteral("cmd ruler-on")},
        {"%(DT)", QStringLiteral("cmd tabs")},            {"%(DP)", QStringLiteral("cmd page-layout")},
        {"%(FP)", QStringLiteral("cmd print")},           {"%(CF)", QStringLiteral("cmd fonts")},
    };
    for (const Case& c : cases) {
        const qsizetype before = commands().size();
        typist.type(c.script);
        const QStringList after = commands().mid(before);
        EXPECT_EQ(after, QStringList{c.command}) << c.script;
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
    typist.type("{F3}{F4}^X");
    EXPECT_TRUE(window->textArea()->toPlainText().isEmpty());
    // Ctrl+Shift+Z would be redo in a plain text area; here it is the editor's undo.
    typist.type("^Z");
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("hello"));
    EXPECT_EQ(commands(), (QStringList{
        QStringLiteral("cmd bold"), QStringLiteral("cmd italic"), QStringLiteral("cmd underline"),
        QStringLiteral("cmd normal"), QStringLiteral("cmd find-next"), QStringLiteral("cmd goto-page"),
        QStringLiteral("cmd cut"), QStringLiteral("cmd undo")}));
}

TEST_F(StandinKeys, PageBreakAndCopyAll) {
    typist.type("one^{ENTER}two");
    EXPECT_TRUE(logged(QStringLiteral("cmd pagebreak")));
    EXPECT_EQ(window->textArea()->document()->blockCount(), 2);
    typist.type("^{END}^+{HOME}%(EC)");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(logged(QStringLiteral("cmd copy")));
}

TEST_F(StandinKeys, SystemMenuWalkSizesTheWindow) {
    window->showNormal();
    for (const char* s : {"{F10}", "{LEFT}", "{DOWN}", "X"}) typist.type(s);
    EXPECT_TRUE(window->isMaximized());
    for (const char* s : {"{F10}", "{LEFT}", "{DOWN}", "N"}) typist.type(s);
    EXPECT_TRUE(window->isMinimized());
    window->showMaximized();
    window->activateWindow();
    for (const char* s : {"{F10}", "{LEFT}", "{DOWN}", "x", "{F10}", "{LEFT}", "{DOWN}", "r"}) typist.type(s);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(window->isMinimized());
    const QStringList sizes = commands().filter(QRegularExpression(QStringLiteral("maximize|minimize|restore")));
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("cmd maximize"), QStringLiteral("cmd minimize"),
                                  QStringLiteral("cmd maximize"), QStringLiteral("cmd restore")}));
    EXPECT_TRUE(window->textArea()->toPlainText().isEmpty());
}

TEST_F(StandinKeys, F10HighlightsWithoutOpeningAndOtherKeysLeaveTheBar) {
    typist.type("{F10}");
    EXPECT_EQ(window->menus()->armed(), window->findChild<QMenu*>(QStringLiteral("fileMenu"))->menuAction());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    typist.type("{LEFT}{LEFT}");  // past the system menu it wraps to the last title
    EXPECT_EQ(window->menus()->armed(), window->findChild<QMenu*>(QStringLiteral("documentMenu"))->menuAction());
    typist.type("{F10}a");
    EXPECT_EQ(window->menus()->armed(), nullptr);
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("a"));
}

TEST_F(StandinKeys, OrientationThroughPrintSetup) {
    typist.type("%(FRL){ENTER}");
    EXPECT_TRUE(window->landscape());
    typist.type("%(FRR){ENTER}");
    EXPECT_FALSE(window->landscape());
    EXPECT_EQ(commands().filter(QStringLiteral("orientation")),
              (QStringList{QStringLiteral("cmd orientation landscape"), QStringLiteral("cmd orientation portrait")}));
    EXPECT_TRUE(window->textArea()->toPlainText().isEmpty());
}

// The File Finder's load scripts, with and without a pending question, with a path that
// holds every character the script syntax would otherwise read.
TEST_F(StandinKeys, FileFinderLoadScriptsOpenExactlyThePath) {
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    write(QStringLiteral("sub/a%^+~(x){y}.WRI"), "first\r\nfile");
    write(QStringLiteral("sub/B.WRI"), "second");
    const QString path1 = QStringLiteral("C:\\sub\\a%^+~(x){y}.WRI");

    struct Case {
        const char* answer;
        bool modified;
        QString path;
        QString text;
        QString title;
    } cases[] = {
        {"N", false, path1, QStringLiteral("first\nfile"), QStringLiteral("Write - a%^+~(x){y}.WRI")},
        {"N", true, QStringLiteral("C:\\SUB\\b.wri"), QStringLiteral("second"), QStringLiteral("Write - B.WRI")},
        {"Y", false, path1, QStringLiteral("first\nfile"), QStringLiteral("Write - a%^+~(x){y}.WRI")},
    };
    for (const Case& c : cases) {
        if (c.modified) typist.type("changed");
        const qsizetype before = commands().size();
        ks::standin::FileDialog* dlg = nullptr;
        typist.keys(std::string("%(FO)") + c.answer + "%(TN){DEL}")
            .then([&] {
                dlg = window->findChild<ks::standin::FileDialog*>();
                ASSERT_NE(dlg, nullptr) << log().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(dlg->nameBox()->text(), QString());
            })
            .text(c.path)
            .then([&] {
                ASSERT_NE(dlg, nullptr);
                EXPECT_EQ(dlg->nameBox()->text(), c.path);
            })
            .keys("~")
            .run();
        EXPECT_EQ(window->textArea()->toPlainText(), c.text);
        EXPECT_EQ(window->windowTitle(), c.title);
        const QStringList cmds = commands().mid(before);
        EXPECT_TRUE(cmds.contains(QStringLiteral("cmd open ") + c.path)) << cmds.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(cmds.filter(QStringLiteral("ask-save")).size(), c.modified ? 1 : 0);
        EXPECT_TRUE(cmds.last().startsWith(QStringLiteral("cmd opened "))) << cmds.last().toStdString();
        EXPECT_EQ(window->findChild<ks::standin::FileDialog*>(), nullptr);
    }
    // The discarded change was written nowhere.
    EXPECT_EQ(read(QStringLiteral("sub/a%^+~(x){y}.WRI")), QByteArray("first\r\nfile"));
    EXPECT_EQ(read(QStringLiteral("sub/B.WRI")), QByteArray("second"));
}

TEST_F(StandinKeys, SaveChangesYesSavesBeforeOpening) {
    write(QStringLiteral("doc.wri"), "old");
    write(QStringLiteral("next.wri"), "next");
    ASSERT_TRUE(window->openPath(dir.filePath(QStringLiteral("doc.wri"))));
    typist.type("^{END} more^B");
    typist.keys("%(FO)Y%(TN){DEL}").text(QStringLiteral("NEXT.WRI")).keys("~").run();
    EXPECT_EQ(read(QStringLiteral("doc.wri")), QByteArray("old more"));
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("next"));
    EXPECT_EQ(window->textArea()->currentCharFormat().fontWeight(), QFont::Normal);  // not carried over
    EXPECT_TRUE(logged(QStringLiteral("cmd opened ") + dir.filePath(QStringLiteral("next.wri"))));
}

TEST_F(StandinKeys, OpenFailureIsLoggedAndKeepsTheDocument) {
    typist.type("kept");
    window->textArea()->document()->setModified(false);
    typist.keys("%(FO)N%(TN){DEL}").text(QStringLiteral("C:\\NONE.WRI")).keys("~").run();
    typist.keys("%(FO)N%(TN){DEL}").text(QStringLiteral("Q:\\X.WRI")).keys("~").run();
    EXPECT_EQ(window->textArea()->toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(logged(QStringLiteral("cmd open-failed C:\\NONE.WRI")));
    EXPECT_TRUE(logged(QStringLiteral("cmd open-failed Q:\\X.WRI")));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(QStringLiteral("drive Q: not available")));
}

TEST_F(StandinKeys, OpenDialogTypeButtons) {
    struct Case {
        const char* script;
        QString name;
        QString type;
    } cases[] = {
        {"%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}", QStringLiteral(".TXT"), QStringLiteral("Text Files (*.TXT)")},
        {"%(FO)%(T){DOWN}{DOWN}%(N){HOME}{DEL}", QStringLiteral(".DOC"), QStringLiteral("Word for DOS/Txt Only (*.DOC)")},
        {"%(FO)%(T){DOWN}{END}%(N){HOME}", QStringLiteral("*.*"), QStringLiteral("All Files (*.*)")},
    };
    for (const Case& c : cases) {
        typist.keys(c.script)
            .then([&] {
                auto* dlg = window->findChild<ks::standin::FileDialog*>();
                ASSERT_NE(dlg, nullptr) << c.script;
                EXPECT_EQ(dlg->nameBox()->text(), c.name);
                EXPECT_EQ(dlg->nameBox()->cursorPosition(), 0);
                EXPECT_EQ(dlg->typeList()->currentText(), c.type);
                EXPECT_TRUE(dlg->nameBox()->hasFocus());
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
            EXPECT_EQ(dlg->typeList()->currentText(), QStringLiteral("Text Files (*.TXT)"));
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
            EXPECT_NE(window->findChild<ks::standin::Question*>(QStringLiteral("replaceFile")), nullptr);
        })
        .keys("N")
        .run();
    EXPECT_EQ(read(QStringLiteral("keep.wri")), QByteArray("precious"));
    EXPECT_TRUE(window->fileName().isEmpty());
    EXPECT_FALSE(logged(QStringLiteral("cmd save ") + dir.filePath(QStringLiteral("keep.wri"))));
}

TEST_F(StandinKeys, ExitAsksOnlyForUnsavedChanges) {
    typist.type("%(FX)");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(logged(QStringLiteral("cmd ask-save")));
    EXPECT_TRUE(logged(QStringLiteral("cmd exit")));

    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->textArea()->setFocus();
    typist.keys("x%(FX)")
        .then([&] { EXPECT_NE(window->findChild<ks::standin::Question*>(QStringLiteral("saveChanges")), nullptr); })
        .keys("N")
        .run();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(logged(QStringLiteral("cmd answer no")));
}
