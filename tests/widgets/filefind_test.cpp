// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_utils/filefind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/button_bar.h"
#include "dialogs/frame_painter.h"
#include "editor_link/keystroke_script.h"
#include "file_utils/dir_list.h"
#include "platform/posix/posix_files.h"
#include "platform/units.h"
#include "tests/support/fake_platform.h"
#include "tests/support/form_checks.h"

namespace ks::file_utils {
namespace {

using test::keys;

// C:\DOCS holds matches in itself and two levels below, in mixed case, beside a file that
// does not match; C:\ holds one of its own.
struct FilefindTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

    // C: is ready and A: exists but is not, which the drive test relies on. The current directory
    // decides where the finder starts its first search.
    FilefindTest() {
        fake.files.addDrive('c');
        fake.files.addDrive('a', false);
        for (const char* f :
             {"C:\\DOCS\\b.wri", "C:\\DOCS\\A.WRI", "C:\\DOCS\\notes.txt", "C:\\DOCS\\SUB1\\c.wri",
              "C:\\DOCS\\SUB1\\DEEP\\d.wri", "C:\\DOCS\\sub2\\e.WRI", "C:\\top.wri"})
            fake.files.addFile(f);
        fake.files.cwd = "C:\\DOCS";
    }

    // The expected order: a directory's own files come before its subdirectories, and names sort
    // without regard to case. So A.WRI precedes b.wri although it was added later, and SUB1 with
    // everything below it precedes sub2.
    const std::vector<std::string> kDocs{"C:\\DOCS\\A.WRI", "C:\\DOCS\\b.wri",
                                         "C:\\DOCS\\SUB1\\c.wri", "C:\\DOCS\\SUB1\\DEEP\\d.wri",
                                         "C:\\DOCS\\sub2\\e.WRI"};

    // Opens the finder through its menu item, the production path with its modal loop, and
    // runs act while it is up. A finder that act leaves open is closed so the test goes on.
    void whileOpen(const std::function<void(Filefind&)>& act) {
        bool reached = false;
        // The trigger below does not return until the finder closes, so act has to be queued
        // beforehand. The zero timer fires once the finder's own event loop is running.
        QTimer::singleShot(0, &bar, [&] {
            // A QPointer, because waiting for the window and act itself both run events that may
            // close and destroy the finder; it then reads as null instead of dangling.
            QPointer<Filefind> box = qobject_cast<Filefind*>(QApplication::activeModalWidget());
            if (!box) return;
            reached = true;
            EXPECT_TRUE(QTest::qWaitForWindowActive(box));
            if (!box) return;
            act(*box);
            // Ends the modal loop for an act that left the finder up; without this the trigger
            // would not return.
            if (box && box->isVisible()) box->done(QDialog::Rejected);
        });
        bar.item(QStringLiteral("Filesearch"))->trigger();
        // If no event loop ran, the timer is still pending and its lambda refers to locals of this
        // function. Running it now, while they exist, lets it find no box and return.
        if (!reached) QCoreApplication::processEvents();
        EXPECT_TRUE(reached) << "no modal File Finder came up";
        // The bar is the finder's parent, so a finder that was merely hidden would still be found
        // here.
        EXPECT_EQ(bar.findChild<Filefind*>(), nullptr) << "the finder outlived its closing";
    }

    // Finds a control by object name and type. A miss is reported with the name, but the test goes
    // on and null is returned.
    template <class T>
    static T* get(Filefind& b, const char* name) {
        T* w = b.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QPushButton* button(Filefind& b, const char* name) { return get<QPushButton>(b, name); }
    static QListView* list(Filefind& b) { return get<QListView>(b, "List1"); }

    // Reads the bytes stored under kBytesRole rather than the display text, since the two differ
    // for names that are not plain text.
    static std::vector<std::string> matches(Filefind& b) {
        std::vector<std::string> out;
        auto* m = list(b)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(m->index(r, 0).data(kBytesRole).toByteArray().toStdString());
        return out;
    }
    // Gives -1 when nothing is selected, which keeps an empty selection apart from row 0.
    static int selectedRow(Filefind& b) {
        const auto rows = list(b)->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // Whether CmdGo, Text1, Drive1, Dir1 are enabled and CmdCancel is not.
    static bool idle(Filefind& b) {
        return button(b, "CmdGo")->isEnabled() && get<QWidget>(b, "Text1")->isEnabled() &&
               get<QWidget>(b, "Drive1")->isEnabled() && get<QWidget>(b, "Dir1")->isEnabled() &&
               !button(b, "CmdCancel")->isEnabled();
    }
};

// One row of the expected form. The four numbers are in the units that units::rect converts to
// pixels: the separator's height of 12, for example, comes out as one pixel.
struct Control {
    const char* name;
    const char* caption;  // of a button or label; nullptr for others
    int left, top, width, height;
};

// The ampersands are part of the contract: they set the Alt keys, and other tests use Alt+S for
// Start Search and Alt+F for the filter.
constexpr Control kControls[] = {
    {"Label1", "&Filter:", 90, 90, 495, 195},
    {"Text1", nullptr, 90, 330, 1935, 300},
    {"Label2", "Dr&ive: ", 90, 735, 588, 192},
    {"Drive1", nullptr, 765, 690, 1275, 315},
    {"Label3", "Sear&ch Directory:", 90, 1050, 1500, 195},
    {"Dir1", nullptr, 90, 1275, 1935, 3180},
    {"CmdGo", "&Start Search", 96, 4656, 1932, 420},
    {"CmdCancel", "&Quit Search", 96, 5160, 1932, 420},
    {"Label8", "&Matching Files:", 2112, 90, 2052, 192},
    {"List1", nullptr, 2115, 330, 3855, 4125},
    {"Command3", "Sa&ve current; load selected", 2115, 4650, 3855, 420},
    {"Command2", "Don'&t save current; load selected", 2112, 5160, 3852, 420},
    {"CmdExit", "E&xit File Search", 96, 5664, 1932, 420},
    {"Dir2", nullptr, 6000, 6165, 1575, 255},
    {"Label4", "MSWRITE_MENU", 6600, 5490, 855, 225},
    {"FileDel", "&Delete selected", 2112, 5664, 3852, 420},
    {"Picture1", nullptr, 96, 4536, 5868, 12},
};

TEST_F(FilefindTest, FormAndControlsAsDrawn) {
    whileOpen([&](Filefind& b) {
        EXPECT_EQ(b.windowTitle(), "Keystrip/Write File Finder");
        EXPECT_TRUE(b.isModal());
        EXPECT_EQ(b.size(), QSize(405, 413));
        // Equal minimum and maximum sizes mean that the form cannot be resized.
        EXPECT_EQ(b.minimumSize(), b.maximumSize());
        EXPECT_FALSE(b.windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(b.palette().color(QPalette::Window), QColor(192, 192, 192));
        EXPECT_EQ(dialogs::frameDepth, 1);
        for (const Control& c : kControls) {
            auto* w = get<QWidget>(b, c.name);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->geometry(), units::rect(c.left, c.top, c.width, c.height)) << c.name;
            // Controls without a caption are checked for their place alone.
            if (!c.caption) continue;
            if (auto* pb = qobject_cast<QPushButton*>(w)) {
                EXPECT_EQ(pb->text(), c.caption) << c.name;
                EXPECT_FALSE(pb->accessibleName().isEmpty()) << c.name;
            } else {
                EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), c.caption) << c.name;
            }
        }
        // A label cannot take the focus itself, so its mnemonic goes to its buddy: Alt+F on Label1
        // lands in Text1.
        EXPECT_EQ(get<QLabel>(b, "Label1")->buddy(), get<QWidget>(b, "Text1"));
        EXPECT_EQ(get<QLabel>(b, "Label2")->buddy(), get<QWidget>(b, "Drive1"));
        EXPECT_EQ(get<QLabel>(b, "Label3")->buddy(), get<QWidget>(b, "Dir1"));
        EXPECT_EQ(get<QLabel>(b, "Label8")->buddy(), list(b));
        // Dir2 has a place in the table above but stays hidden.
        EXPECT_FALSE(get<QWidget>(b, "Dir2")->isVisible());
        EXPECT_TRUE(button(b, "CmdGo")->isDefault());
        EXPECT_EQ(get<QLineEdit>(b, "Text1")->text(), "*.wri");
        EXPECT_EQ(get<DirList>(b, "Dir1")->path(), "C:\\DOCS");
        EXPECT_EQ(get<DriveList>(b, "Drive1")->drive(), 'c');
        EXPECT_TRUE(idle(b));

        // Tab order over the controls that take the focus.
        const char* chain[] = {"Text1",    "Drive1",   "Dir1",    "CmdGo",   "CmdCancel", "List1",
                               "Command3", "Command2", "CmdExit", "FileDel", "Text1"};
        // Compares neighbouring pairs. Text1 stands at both ends of the chain, so the last pair
        // checks that Tab wraps from FileDel to the start. CmdCancel keeps its place in the order
        // although it is disabled while idle.
        for (std::size_t i = 1; i < std::size(chain); ++i)
            EXPECT_EQ(test::nextTabStop(get<QWidget>(b, chain[i - 1])), get<QWidget>(b, chain[i]))
                << chain[i - 1];
    });
}

TEST_F(FilefindTest, OpensWithEveryMatchDepthFirstTheFirstSelectedAndTheFocusOnTheList) {
    whileOpen([&](Filefind& b) {
        EXPECT_EQ(matches(b), kDocs);
        EXPECT_EQ(selectedRow(b), 0);
        EXPECT_EQ(b.focusWidget(), list(b));
        EXPECT_EQ(list(b)->model()->index(3, 0).data().toString(), "C:\\DOCS\\SUB1\\DEEP\\d.wri");
    });
    // The log's find gives the index of an entry, or -1 when there is none.
    EXPECT_NE(fake.log.find("Walk C:\\DOCS *.wri"), -1);
    // The pump runs once before each directory after the first, never per file.
    EXPECT_EQ(fake.files.nexts, 4);
    EXPECT_EQ(fake.pump.pumped, 4);
}

TEST_F(FilefindTest, AtTheRootAMatchHasOneBackslash) {
    // The root path already ends in a backslash, so joining it to a name with another one would
    // give two. The root's own match is also listed before those of DOCS.
    fake.files.cwd = "C:\\";
    whileOpen([&](Filefind& b) {
        ASSERT_FALSE(matches(b).empty());
        EXPECT_EQ(matches(b).front(), "C:\\top.wri");
        EXPECT_EQ(matches(b)[1], "C:\\DOCS\\A.WRI");
    });
    EXPECT_NE(fake.log.find("Walk C:\\ *.wri"), -1);
}

TEST_F(FilefindTest, ASecondSearchListsTheSameAgainAndANewMaskIsUsedAsTyped) {
    whileOpen([&](Filefind& b) {
        button(b, "CmdGo")->click();
        // The second search replaces the rows: five again, not ten.
        EXPECT_EQ(matches(b), kDocs);
        EXPECT_EQ(selectedRow(b), 0);
        // An upper-case mask finds the lower-case notes.txt, so matching ignores case.
        get<QLineEdit>(b, "Text1")->setText("*.TXT");
        QTest::keyClick(&b, Qt::Key_S, Qt::AltModifier);
        // A mnemonic presses its button the way a click shows: down, then up a moment later.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return matches(b) == std::vector<std::string>{"C:\\DOCS\\notes.txt"}; }, 5000));
        EXPECT_EQ(b.focusWidget(), list(b));
        get<QLineEdit>(b, "Text1")->setText("*.none");
        button(b, "CmdGo")->click();
        EXPECT_TRUE(matches(b).empty());
        // The focus moves to the list even when the search found nothing to select.
        EXPECT_EQ(b.focusWidget(), list(b));
        EXPECT_TRUE(idle(b));
    });
}

TEST_F(FilefindTest, WhileSearchingOnlyCancelLoadDeleteAndExitWork) {
    whileOpen([&](Filefind& b) {
        int seen = 0;
        // The hook runs inside the search, between its steps, which is the one moment at which the
        // busy state can be seen; by the time click() returns the search is over.
        fake.pump.onDoEvents = [&] {
            ++seen;
            EXPECT_TRUE(b.searching());
            EXPECT_FALSE(button(b, "CmdGo")->isEnabled());
            EXPECT_FALSE(get<QWidget>(b, "Text1")->isEnabled());
            EXPECT_FALSE(get<QWidget>(b, "Drive1")->isEnabled());
            EXPECT_FALSE(get<QWidget>(b, "Dir1")->isEnabled());
            EXPECT_TRUE(button(b, "CmdCancel")->isEnabled());
            for (const char* n : {"Command2", "Command3", "FileDel", "CmdExit"})
                EXPECT_TRUE(button(b, n)->isEnabled()) << n;
        };
        button(b, "CmdGo")->click();
        // The hook refers to locals of this lambda, so it is taken out before they go.
        fake.pump.onDoEvents = nullptr;
        // Shows that the hook did run, at all four pumps; otherwise the checks inside it would
        // have passed without being made.
        EXPECT_EQ(seen, 4);
        EXPECT_FALSE(b.searching());
        EXPECT_TRUE(idle(b));
    });
}

TEST_F(FilefindTest, QuitSearchStopsBeforeTheNextDirectoryKeepingWhatWasFound) {
    whileOpen([&](Filefind& b) {
        int pumps = 0;
        // The search made on opening has already raised the counter, so the tests below compare
        // differences.
        const int nextsBefore = fake.files.nexts;
        fake.pump.onDoEvents = [&] {
            // The second pump comes after C:\DOCS and C:\DOCS\SUB1 were listed.
            if (++pumps == 2) QTest::mouseClick(button(b, "CmdCancel"), Qt::LeftButton);
        };
        button(b, "CmdGo")->click();
        fake.pump.onDoEvents = nullptr;
        // Two directories were read: DOCS gave A.WRI and b.wri, SUB1 gave c.wri. Those are the
        // first three rows of kDocs; DEEP and sub2 were not reached.
        EXPECT_EQ(fake.files.nexts - nextsBefore, 2);
        EXPECT_EQ(matches(b), (std::vector<std::string>(kDocs.begin(), kDocs.begin() + 3)));
        EXPECT_TRUE(idle(b));
        EXPECT_EQ(selectedRow(b), 0);
        EXPECT_EQ(b.focusWidget(), list(b));
        // The flag is cleared by the next search, which runs to the end.
        button(b, "CmdGo")->click();
        // A stop request left over from the cancelled search would cut this one short.
        EXPECT_EQ(matches(b), kDocs);
    });
}

// Closing the finder during a search ends the walk at once.
TEST_F(FilefindTest, ClosingInAnyWayDuringASearchEndsIt) {
    // Each way is run from inside the pump, so the finder closes while its own search is still on
    // the call stack.
    const std::vector<std::pair<const char*, std::function<void(Filefind&)>>> ways{
        {"exit", [](Filefind& b) { button(b, "CmdExit")->click(); }},
        {"esc", [](Filefind& b) { QTest::keyClick(&b, Qt::Key_Escape); }},
        {"load", [](Filefind& b) { button(b, "Command2")->click(); }},
        {"frame", [](Filefind& b) { b.close(); }},
    };
    for (const auto& row : ways) {
        // Plain references: the lambdas below capture them.
        const char* const name = row.first;
        const auto& way = row.second;
        // The frame case expects that nothing was typed, so the keys of the earlier rounds have to
        // go.
        fake.keys.sent.clear();
        int nexts = 0;
        whileOpen([&](Filefind& b) {
            fake.pump.onDoEvents = [&] {
                fake.pump.onDoEvents = nullptr;
                // Remembers how far the walk had come at the moment of closing; the comparison
                // after the finder is gone shows that not one more directory was read.
                nexts = fake.files.nexts;
                way(b);
            };
            button(b, "CmdGo")->click();
            EXPECT_FALSE(b.isVisible()) << name;
        });
        fake.pump.onDoEvents = nullptr;
        EXPECT_EQ(fake.files.nexts, nexts) << name << ": the walk went on";
        // Closing by the frame types nothing. The other three end with Alt+Tab; the load types its
        // script first, hence the look at the last entry alone.
        if (std::string(name) == "frame")
            EXPECT_TRUE(fake.keys.sent.empty());
        else
            EXPECT_EQ(fake.keys.sent.back(), keys("%{TAB}")) << name;
    }
}

// A large directory lets the events run while it is read, but is always listed whole: Quit
// Search takes effect at the next directory, closing at once.
TEST_F(FilefindTest, InsideALargeDirectoryEventsRunButOnlyClosingStopsIt) {
    // Makes the fake run the pump while a directory is being read, and not just between
    // directories.
    fake.files.pauseInside = true;
    whileOpen([&](Filefind& b) {
        int pauses = 0;
        fake.pump.onDoEvents = [&] {
            // The first pump is the pause inside C:\DOCS, before its matches are returned.
            if (++pauses == 1) QTest::mouseClick(button(b, "CmdCancel"), Qt::LeftButton);
        };
        const int nexts = fake.files.nexts;
        button(b, "CmdGo")->click();
        fake.pump.onDoEvents = nullptr;
        // Quit was pressed during the first directory, which is still finished: one step, and both
        // of its matches, A.WRI and b.wri, are kept. SUB1 is not begun.
        EXPECT_EQ(fake.files.nexts - nexts, 1);
        EXPECT_EQ(matches(b), (std::vector<std::string>(kDocs.begin(), kDocs.begin() + 2)));
        EXPECT_TRUE(idle(b));

        fake.pump.onDoEvents = [&] {
            fake.pump.onDoEvents = nullptr;
            b.close();
        };
        const int before = fake.files.nexts;
        button(b, "CmdGo")->click();
        // Closing, unlike Quit Search, abandons the directory being read, so the count does not
        // move at all.
        EXPECT_EQ(fake.files.nexts, before);
        EXPECT_FALSE(b.isVisible());
    });
}

TEST_F(FilefindTest, DestroyedInsideThePumpTheSearchTouchesNothingMore) {
    // Built directly instead of through the menu, so that the hook can delete it in the middle of
    // load(). With the bar as its parent, deletion also takes it off the bar's list of children.
    auto* b = new Filefind(bar.editor(), {fake.files, fake.msg, fake.pump, fake.screen}, &bar);
    fake.pump.onDoEvents = [&] {
        fake.pump.onDoEvents = nullptr;
        delete b;
    };
    b->load();
    // The first directory had been read when the pump ran. From here on b points to a deleted
    // object, so the checks go through the fake and the bar.
    EXPECT_EQ(fake.files.nexts, 1);
    EXPECT_EQ(bar.findChild<Filefind*>(), nullptr);
}

TEST_F(FilefindTest, FilterBoxRefusesBackslashAndColon) {
    whileOpen([&](Filefind& b) {
        auto* text = get<QLineEdit>(b, "Text1");
        text->setFocus();
        // End drops the selection and puts the cursor behind the mask, so that the typed
        // characters are appended instead of replacing it.
        QTest::keyClick(text, Qt::Key_End);
        QTest::keyClicks(text, "x\\");
        // The x was accepted and the backslash was not.
        EXPECT_EQ(text->text(), "*.wrix");
        const test::ShownBox pathInFilter{kPathInFilter, 48, "Keystrip/Write 4.2"};
        EXPECT_EQ(fake.msg.shown, std::vector<test::ShownBox>{pathInFilter});
        // After a refused backslash the focus goes to the list, with its first row selected.
        EXPECT_EQ(b.focusWidget(), list(b));
        EXPECT_EQ(selectedRow(b), 0);

        text->setFocus();
        QTest::keyClick(text, Qt::Key_End);
        QTest::keyClicks(text, ":y");
        // The colon is refused with the same message, but the y after it is accepted.
        EXPECT_EQ(text->text(), "*.wrixy");
        EXPECT_EQ(fake.msg.shown, (std::vector<test::ShownBox>{pathInFilter, pathInFilter}));
        // Here a colon differs from a backslash: the focus stays in the filter box.
        EXPECT_EQ(b.focusWidget(), text);
        EXPECT_TRUE(fake.keys.sent.empty());
    });
}

TEST_F(FilefindTest, MovingIntoTheFilterBoxSelectsTheMask) {
    whileOpen([&](Filefind& b) {
        auto* text = get<QLineEdit>(b, "Text1");
        QTest::keyClick(&b, Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return text->selectedText() == "*.wri"; }, 2000));
        // Typing replaces the selected mask. Without the selection the text would have become a
        // mixture of the old mask and the new one.
        QTest::keyClicks(text, "*.txt");
        EXPECT_EQ(text->text(), "*.txt");
    });
}

// One load button: the suffix of the test's name, the button's object name and the keys typed
// before the path.
struct LoadCase {
    const char* name;
    const char* button;
    const char* script;
};

// Adds the parameter to the ordinary fixture, so the load tests use the same tree and the same
// whileOpen.
class FilefindLoad : public FilefindTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(FilefindLoad, TypesTheScriptWithThePathAsLiteralTextThenAltTabAndCloses) {
    // Script characters and a letter cp1252 lacks reach the editor as themselves.
    const std::string odd = "C:\\DOCS\\%^+~(){}\xD0\xB6.wri";
    fake.files.addFile(odd);
    whileOpen([&](Filefind& b) {
        const auto m = matches(b);
        // Looks the row up by its bytes, since its place depends on how the odd name sorts. The
        // ASSERT below stops the test before a row past the end could be used.
        const auto at = std::find(m.begin(), m.end(), odd) - m.begin();
        ASSERT_LT(at, static_cast<long>(m.size()));
        list(b)->selectionModel()->setCurrentIndex(list(b)->model()->index(static_cast<int>(at), 0),
                                                   QItemSelectionModel::ClearAndSelect);
        // Cleared after the selection and just before the click, so the search for the editor's
        // window must be entry 0.
        fake.log.clear();
        button(b, GetParam().button)->click();
        EXPECT_FALSE(b.isVisible());
    });
    EXPECT_EQ(fake.log.find("FindWindow MSWRITE_MENU"), 0);
    // The editor must be active before typing starts, or the keys would go to another window.
    EXPECT_LT(fake.log.find("SetActiveWindow 42"), fake.log.find("Send"));
    // The expected path, built as literal events: %, ^, +, ~ and the brackets have a meaning in a
    // key script and must arrive as plain characters. The bytes D0 B6 in the file name are the
    // UTF-8 form of U+0436, the same letter as in this string.
    const std::string path = test::render(
        editor_link::literalEvents(std::u32string_view(U"C:\\DOCS\\%^+~(){}\u0436.wri")));
    // Makes sure that the rendered path really carries the letter, so the comparison below cannot
    // pass with a substitute on both sides.
    EXPECT_NE(path.find("U+0436"), std::string::npos);
    // One hand-over from the File Open keys to the Enter: nothing of it waits on its own.
    EXPECT_EQ(fake.keys.sent,
              (std::vector<std::string>{keys(GetParam().script) + " " + path + " " + keys("~"),
                                        keys("%{TAB}")}));
}

// The two scripts differ in one key, N or Y: the answer on whether to save the current document,
// as the two buttons' captions say.
INSTANTIATE_TEST_SUITE_P(Buttons, FilefindLoad,
                         ::testing::Values(LoadCase{"DontSave", "Command2", "%(FO)N%(TN){DEL}"},
                                           LoadCase{"Save", "Command3", "%(FO)Y%(TN){DEL}"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FilefindTest, LoadWithoutTheEditorMakesTheOfferSendsNothingAndCloses) {
    fake.editorRunning(false);
    whileOpen([&](Filefind& b) {
        button(b, "Command3")->click();
        EXPECT_FALSE(b.isVisible());
    });
    // The offer is the one message shown. No answer is queued, and the finder closes without
    // typing anything.
    EXPECT_EQ(fake.msg.shown,
              (std::vector<test::ShownBox>{
                  {"Write is not running. Do you want to run it?", 52, "Keystrip/Write"}}));
    EXPECT_TRUE(fake.keys.sent.empty());
}

// The open keys were not typed (the focus moved, or a key has no keycode): an Alt+Tab after
// them would hand the keyboard to some other window.
TEST_F(FilefindTest, LoadNotTypedHandsNothingOn) {
    fake.files.addFile("C:\\DOCS\\A.WRI");
    // Makes the fake refuse what is sent, as if another window had taken the focus.
    fake.keys.delivery = platform::Delivery::FocusLost;
    whileOpen([&](Filefind& b) {
        list(b)->selectionModel()->setCurrentIndex(list(b)->model()->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect);
        fake.log.clear();
        button(b, "Command2")->click();
        EXPECT_FALSE(b.isVisible());
    });
    // The refused hand-over is logged with its script, which gives the place from which to look
    // for anything sent later.
    const int refused = fake.log.find("Send refused " + keys("%(FO)N%(TN){DEL}"));
    EXPECT_GE(refused, 0);
    // The search starts behind the refused entry, so a later Send of any kind, the closing Alt+Tab
    // included, would be found.
    EXPECT_EQ(fake.log.find("Send", refused + 1), -1);
    // The finder has closed; the bar says what became of the load.
    const QLabel* notice = bar.findChild<QLabel*>(QStringLiteral("Notice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text().toStdString(),
              "Loading the found document was not carried out: another window took the keyboard "
              "before all of it was typed.");
}

TEST_F(FilefindTest, ExitActivatesTheEditorOrOffersAndAltTabsEitherWay) {
    for (bool running : {true, false}) {
        fake.editorRunning(running);
        fake.log.clear();
        fake.keys.sent.clear();
        fake.msg.shown.clear();
        whileOpen([&](Filefind& b) {
            // Cleared a second time because opening the finder logs its own search; the exit's
            // first call must be entry 0.
            fake.log.clear();
            // The key goes to the list, which has the focus after a search, and still closes the
            // finder.
            QTest::keyClick(list(b), Qt::Key_Escape);
            EXPECT_FALSE(b.isVisible());
        });
        EXPECT_EQ(fake.log.find("FindWindow MSWRITE_MENU"), 0) << running;
        EXPECT_EQ(fake.log.find("SetActiveWindow 42") != -1, running);
        // The offer appears just when the editor is missing, while the Alt+Tab below is sent in
        // both rounds.
        EXPECT_EQ(fake.msg.shown.size(), running ? 0u : 1u);
        EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%{TAB}")});
    }
}

TEST_F(FilefindTest, DeleteAsksThenDeletesExactlyThatFileAndSearchesAfresh) {
    whileOpen([&](Filefind& b) {
        // Nothing selected.
        list(b)->selectionModel()->clearSelection();
        button(b, "FileDel")->click();
        ASSERT_EQ(fake.msg.shown.size(), 1u);
        EXPECT_EQ(fake.msg.shown[0].text, kNoneToDelete);
        EXPECT_EQ(fake.log.find("Kill"), -1);

        // No.
        list(b)->selectionModel()->setCurrentIndex(list(b)->model()->index(1, 0),
                                                   QItemSelectionModel::ClearAndSelect);
        fake.msg.answers = {platform::IDNO};
        // A refused question must not start a search either, so the count of steps is compared as
        // well as the list.
        const int walks = fake.files.nexts;
        button(b, "FileDel")->click();
        ASSERT_EQ(fake.msg.shown.size(), 2u);
        // The fields are text, style, title and the unicode flag, which is set here because the
        // text holds a file name.
        EXPECT_EQ(fake.msg.shown[1],
                  (test::ShownBox{
                      "Are you certain you want to delete C:\\DOCS\\b.wri from your hard disk?", 4,
                      "Keystrip/Write 4.2", true}));
        EXPECT_EQ(fake.log.find("Kill"), -1);
        EXPECT_EQ(fake.files.nexts, walks);
        EXPECT_EQ(matches(b), kDocs);

        // Yes.
        fake.msg.answers = {platform::IDYES};
        // Row 1 is still selected after the No, so the same file is asked about again.
        button(b, "FileDel")->click();
        EXPECT_NE(fake.log.find("Kill C:\\DOCS\\b.wri"), -1);
        EXPECT_FALSE(fake.files.hasFile("C:\\DOCS\\b.wri"));
        // Seven files were set up, and one is gone.
        EXPECT_EQ(fake.files.files.size(), 6u);
        auto rest = kDocs;
        rest.erase(rest.begin() + 1);
        EXPECT_EQ(matches(b), rest);
        // The new search selects row 0, which makes A.WRI the file of the next delete.
        EXPECT_EQ(selectedRow(b), 0);
        EXPECT_EQ(b.focusWidget(), list(b));

        // A file that cannot be deleted: no message, a fresh search all the same.
        fake.files.killResult = platform::FsResult::PermissionDenied;
        fake.msg.answers = {platform::IDYES};
        // Added behind the finder's back: it can appear in the list only if the failed delete is
        // followed by a new search.
        fake.files.addFile("C:\\DOCS\\new.wri");
        button(b, "FileDel")->click();
        // The four are the notice that nothing is selected and three questions. The failure itself
        // added none.
        EXPECT_EQ(fake.msg.shown.size(), 4u);
        EXPECT_NE(fake.log.find("Kill C:\\DOCS\\A.WRI"), -1);
        // Four files remained after the first delete; A.WRI is still among them, and new.wri makes
        // five.
        EXPECT_EQ(matches(b).size(), rest.size() + 1);
    });
}

TEST_F(FilefindTest, ADriveNotReadyIsRetriedOnceThenTheListsStayWhereTheyWere) {
    whileOpen([&](Filefind& b) {
        auto* drive = get<DriveList>(b, "Drive1");
        auto* dir = get<DirList>(b, "Dir1");
        // Choosing the entry raises the change as a user's choice would. A: is not ready, so one
        // message follows and both lists are put back to C:.
        drive->setCurrentIndex(drive->findText("a:"));
        EXPECT_EQ(fake.msg.shown,
                  (std::vector<test::ShownBox>{{kNotReady, 48, "Keystrip/Write 4.2"}}));
        EXPECT_EQ(dir->path(), "C:\\DOCS");
        EXPECT_EQ(drive->drive(), 'c');

        // A disk put in while the message is up is found by the retry.
        fake.msg.onShow = [&](const test::ShownBox&) { fake.files.drives['a'] = true; };
        drive->setCurrentIndex(drive->findText("a:"));
        fake.msg.onShow = nullptr;
        // One message from each of the two attempts; the successful retry adds no further one.
        EXPECT_EQ(fake.msg.shown.size(), 2u);
        EXPECT_EQ(dir->path(), "A:\\");
        EXPECT_EQ(drive->drive(), 'a');
        // Looks for a second Walk after the first. The first belongs to the opening of the finder.
        EXPECT_EQ(fake.log.find("Walk", fake.log.find("Walk") + 1), -1)
            << "changing the drive starts no search";
    });
}

TEST_F(FilefindTest, StandsByItsOuterSizeAThirdDown) {
    fake.screen.width = 12000;
    fake.screen.height = 9600;
    whileOpen([&](Filefind& b) {
        // Worked out anew at each poll, since the outer size includes the window frame, which may
        // be added only some time after the window is shown.
        const auto expected = [&b] {
            const QRect outer = b.frameGeometry();
            const QPoint at = filefindPosition(12000, 9600, units::twips(outer.width()),
                                               units::twips(outer.height()));
            return QPoint(units::px(at.x()), units::px(at.y()));
        };
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return b.frameGeometry().topLeft() == expected(); }, 5000));
    });
    // Centred across and a third of the free height down: (9600 - 6000) / 2 = 1800 and (9600 -
    // 1500) / 3 = 2700.
    EXPECT_EQ(filefindPosition(9600, 9600, 6000, 1500), QPoint(1800, 2700));
}

TEST_F(FilefindTest, PaintsItsFramesOnEveryRepaint) {
    const QRgb L = dialogs::kFrameLight, D = dialogs::kFrameDark;
    whileOpen([&](Filefind& b) {
        const QImage first = b.grab().toImage();
        for (const char* name :
             {"CmdGo", "CmdCancel", "CmdExit", "Command3", "Command2", "FileDel"}) {
            const QRect r = get<QWidget>(b, name)->geometry();
            // Buttons look raised, light on the left and dark below. The samples are taken a few
            // pixels from the corners, where the two colours meet.
            EXPECT_EQ(first.pixel(r.left() - 1, r.top() + 3), L) << name;
            // QRect's bottom() and right() are the last pixels inside, so adding 2 reaches the
            // second pixel outside the control.
            EXPECT_EQ(first.pixel(r.center().x(), r.bottom() + 2), D) << name;
        }
        for (const char* name : {"Text1", "Dir1", "Drive1", "List1"}) {
            const QRect r = get<QWidget>(b, name)->geometry();
            // Text and list boxes have the colours the other way round, dark on the left and light
            // on the right, and so look sunken.
            EXPECT_EQ(first.pixel(r.left() - 1, r.top() + 3), D) << name;
            EXPECT_EQ(first.pixel(r.right() + 2, r.top() + 3), L) << name;
        }
        // The separator strip is one pixel high: dark above it, light below, an etched line.
        const QRect sep = get<QWidget>(b, "Picture1")->geometry();
        EXPECT_EQ(sep.height(), 1);
        EXPECT_EQ(first.pixel(sep.center().x(), sep.top() - 1), D);
        EXPECT_EQ(first.pixel(sep.center().x(), sep.bottom() + 2), L);
        // A second grab repaints the form and must give the same picture, so the frames may
        // neither add up nor shift.
        EXPECT_EQ(b.grab().toImage(), first);
    });
}

// The finder over a real tree on the host, C: mapped to a fresh directory, with names that
// have no DOS spelling planted in it.
struct FilefindOnDisk : ::testing::Test {
    test::FakePlatform fake;
    std::string root, savedCwd;
    std::unique_ptr<platform::posix::PosixFileSystem> files;
    std::unique_ptr<editor_link::EditorLink> editor;
    // Made on demand because files is filled in by the constructor's body.
    Services services() { return {*files, fake.msg, fake.pump, fake.screen}; }

    FilefindOnDisk() {
        // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the
        // X's.
        char tmpl[] = "/tmp/ks_finder_XXXXXX";
        EXPECT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        // With a null buffer getcwd allocates the result, which is why it is copied and freed.
        char* cwd = ::getcwd(nullptr, 0);
        savedCwd = cwd;
        std::free(cwd);
        EXPECT_EQ(::chdir(root.c_str()), 0);
        files = std::make_unique<platform::posix::PosixFileSystem>(
            platform::DriveMap::parse("c=" + root));
        // A real editor link over the fake user, keyboard and launcher: the window class comes
        // from the function, and typed keys end up in fake.keys.
        editor = std::make_unique<editor_link::EditorLink>(
            editor_link::EditorLink::Services{fake.user, fake.keys, fake.kernel, fake.msg},
            [] { return std::string("MSWRITE_MENU"); });
    }
    ~FilefindOnDisk() override {
        // Leaves the tree before it is removed and gives later tests their old directory back.
        EXPECT_EQ(::chdir(savedCwd.c_str()), 0);
        std::system(("rm -rf '" + root + "'").c_str());  // copes with paths beyond PATH_MAX
    }

    // A file at a path below root given as names (each may hold any byte but "/"), made
    // directory by directory so that depth is no limit.
    void plant(const std::vector<std::string>& names) {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Goes down one name at a time, holding one open directory. A directory that is already
        // there is simply opened, so two files can be planted under the same F.
        for (std::size_t i = 0; i + 1 < names.size(); ++i) {
            ::mkdirat(fd, names[i].c_str(), 0755);
            // Opened relative to the parent, so the kernel sees a single name and the full length
            // of the path does not matter.
            const int next = ::openat(fd, names[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        const int f = ::openat(fd, names.back().c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        EXPECT_GE(f, 0) << names.back();
        ::close(f);
        ::close(fd);
    }
    // Walks down as plant does, so it can look up names and depths that no single path string
    // could express. A missing directory on the way gives -1, ends the loop and means that the
    // file is not there.
    bool there(const std::vector<std::string>& names) const {
        int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t i = 0; fd >= 0 && i + 1 < names.size(); ++i) {
            const int next = ::openat(fd, names[i].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        struct stat st;
        // The entry itself counts; a symbolic link would not be followed.
        const bool found =
            fd >= 0 && ::fstatat(fd, names.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (fd >= 0) ::close(fd);
        return found;
    }

    static QListView* list(Filefind& b) { return b.findChild<QListView*>(QStringLiteral("List1")); }
    // The rows whose real bytes are this DOS path.
    static std::vector<int> rowsOf(Filefind& b, const std::string& dos) {
        std::vector<int> out;
        auto* m = list(b)->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data(kBytesRole).toByteArray().toStdString() == dos)
                out.push_back(r);
        return out;
    }
    // Leaves exactly this row selected, which is what the load and delete buttons act on.
    static void select(Filefind& b, int row) {
        list(b)->selectionModel()->setCurrentIndex(list(b)->model()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect);
    }
    static QString shownAt(Filefind& b, int row) {
        return list(b)->model()->index(row, 0).data().toString();
    }
    void press(Filefind& b, const char* name) {
        b.findChild<QPushButton*>(QLatin1String(name))->click();
    }
};

// A name with "\" in it looks like a path of other names: the row's own file is the one
// deleted, and Load types none of them.
TEST_F(FilefindOnDisk, DeleteAndLoadActOnThePlantedFileNotTheOneItsTextNames) {
    // To the host a backslash is an ordinary character: this is one file in F named
    // sub\victim.wri, while the next line makes victim.wri in the directory F/sub. As DOS paths
    // the two read the same.
    plant({"F", "sub\\victim.wri"});
    plant({"F", "sub", "victim.wri"});
    plant({"G", "..\\up.wri"});
    plant({"up.wri"});
    Filefind box(*editor, services());
    box.load();
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // F's own files are listed before its subdirectories, so the first of the two rows is the
    // planted name and the second is the real file in sub.
    const std::vector<int> twice = rowsOf(box, "C:\\F\\sub\\victim.wri");
    ASSERT_EQ(twice.size(), 2u) << "both show as C:\\F\\sub\\victim.wri";
    EXPECT_EQ(shownAt(box, twice[0]), "C:\\F\\sub\\victim.wri");
    // Read as a path, this text would lead out of G to up.wri in the root, a different file that
    // has also been planted.
    const std::vector<int> up = rowsOf(box, "C:\\G\\..\\up.wri");
    ASSERT_EQ(up.size(), 1u);

    // Load on either planted row: a message naming it, nothing typed, the finder stays.
    for (int row : {twice[0], up[0]}) {
        select(box, row);
        press(box, "Command2");
        EXPECT_TRUE(box.isVisible());
    }
    // Not even the keys that open the editor's dialog were typed: the name is checked before
    // anything is sent.
    EXPECT_TRUE(fake.keys.sent.empty());
    ASSERT_EQ(fake.msg.shown.size(), 2u);
    EXPECT_EQ(fake.msg.shown[0],
              (test::ShownBox{"Write cannot open C:\\F\\sub\\victim.wri: the name cannot be typed "
                              "into the editor as it is (it holds a backslash, a control character "
                              "or bytes that are not text, or the path is too long).",
                              48, "Keystrip/Write 4.2", true}));
    // rfind with position 0 compares at the start alone, so this asks whether the message begins
    // with that text.
    EXPECT_EQ(fake.msg.shown[1].text.rfind("Write cannot open C:\\G\\..\\up.wri: ", 0), 0u);

    // Delete the first row: the file named "sub\victim.wri" goes, F\sub\victim.wri stays.
    fake.msg.answers = {platform::IDYES};
    select(box, twice[0]);
    press(box, "FileDel");
    EXPECT_EQ(fake.msg.shown.back().text,
              "Are you certain you want to delete C:\\F\\sub\\victim.wri from your hard disk?");
    EXPECT_FALSE(there({"F", "sub\\victim.wri"}));
    EXPECT_TRUE(there({"F", "sub", "victim.wri"}));
    // The search after the delete finds just the real file, which now holds this path alone.
    EXPECT_EQ(rowsOf(box, "C:\\F\\sub\\victim.wri").size(), 1u);

    // C:\G\..\up.wri: the file in G goes, up.wri in the drive's root stays.
    fake.msg.answers = {platform::IDYES};
    // The row is looked up again because the delete rebuilt the list and the old numbers no longer
    // hold.
    select(box, rowsOf(box, "C:\\G\\..\\up.wri").at(0));
    press(box, "FileDel");
    EXPECT_FALSE(there({"G", "..\\up.wri"}));
    EXPECT_TRUE(there({"up.wri"}));

    // The real F\sub\victim.wri is loaded by its path.
    select(box, rowsOf(box, "C:\\F\\sub\\victim.wri").at(0));
    press(box, "Command3");
    EXPECT_FALSE(box.isVisible());
    // The first hand-over holds the open keys and the path, the second is the Alt+Tab.
    ASSERT_EQ(fake.keys.sent.size(), 2u);
    EXPECT_NE(fake.keys.sent[0].find(test::render(
                  editor_link::literalEvents(std::u32string_view(U"C:\\F\\sub\\victim.wri")))),
              std::string::npos);
}

// Every kind of name that has no DOS spelling is listed, shown, refused by Load with a message
// that names it, and deleted by its real bytes; nothing else is touched.
TEST_F(FilefindOnDisk, EveryNameKindShowsIsRefusedByLoadAndIsDeletedByItsBytes) {
    // Twenty-one directories with names of 200 equal letters, a to u. With a separator each they
    // come to 21 * 201 = 4221 bytes, past Linux's limit of 4096 for one path.
    std::vector<std::string> deep;
    deep.reserve(22);
    for (int i = 0; i < 21; ++i) deep.emplace_back(200, static_cast<char>('a' + i));
    deep.emplace_back("long.wri");  // beyond PATH_MAX on the host
    std::string deepDos = "C:";
    for (const auto& n : deep) deepDos += "\\" + n;
    // Keeps three forms of one name apart: the host's names, the bytes behind the row and the text
    // on show. A newline is shown as U+240A, and each of the two bad bytes in \xff\xfe as its own
    // U+FFFD.
    struct Kind {
        const char* label;
        std::vector<std::string> names;  // below root
        std::string dos;                 // its real bytes as a DOS path
        QString shown;                   // in the list, and so in the messages
    } kinds[] = {
        {"backslash", {"a\\b.wri"}, "C:\\a\\b.wri", "C:\\a\\b.wri"},
        {"backslash and letters beyond cp1252",
         {"Письмо\\Brief-Ω.wri"},
         "C:\\Письмо\\Brief-Ω.wri",
         QString::fromUtf8("C:\\Письмо\\Brief-Ω.wri")},
        {"newline",
         {"new\nline.wri"},
         "C:\\new\nline.wri",
         QString::fromUtf8("C:\\new\u240Aline.wri")},
        {"tab", {"tab\there.wri"}, "C:\\tab\there.wri", QString::fromUtf8("C:\\tab\u2409here.wri")},
        {"carriage return",
         {"cr\rhere.wri"},
         "C:\\cr\rhere.wri",
         QString::fromUtf8("C:\\cr\u240Dhere.wri")},
        {"not UTF-8",
         {"\xff\xfe.wri"},
         "C:\\\xff\xfe.wri",
         QString::fromUtf8("C:\\\uFFFD\uFFFD.wri")},
        {"directory not UTF-8",
         {"d\xff", "in.wri"},
         "C:\\d\xff\\in.wri",
         QString::fromUtf8("C:\\d\uFFFD\\in.wri")},
        {"longer than the host opens", deep, deepDos, QString::fromStdString(deepDos)},
    };
    plant({"keep.wri"});
    // Everything is planted before the one load, so each delete happens while the other odd names
    // are still in the list.
    for (const Kind& k : kinds) plant(k.names);
    Filefind box(*editor, services());
    box.load();
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.label);
        // Fetched anew for each kind, since the delete of the round before renumbered the rows.
        const std::vector<int> rows = rowsOf(box, k.dos);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(shownAt(box, rows[0]), k.shown);
        fake.msg.shown.clear();
        select(box, rows[0]);
        press(box, "Command2");
        EXPECT_TRUE(box.isVisible());
        // The sent keys are not cleared between rounds, so this covers the earlier kinds as well.
        EXPECT_TRUE(fake.keys.sent.empty());
        ASSERT_EQ(fake.msg.shown.size(), 1u);
        const std::string inMessage = k.shown.toStdString();
        EXPECT_TRUE(fake.msg.shown[0].unicode);
        EXPECT_EQ(fake.msg.shown[0].text.rfind("Write cannot open " + inMessage + ": ", 0), 0u);

        fake.msg.answers = {platform::IDYES};
        // The refused load left the row selected, so the delete acts on the same file.
        press(box, "FileDel");
        EXPECT_EQ(fake.msg.shown.back(), (test::ShownBox{"Are you certain you want to delete " +
                                                             inMessage + " from your hard disk?",
                                                         4, "Keystrip/Write 4.2", true}));
        EXPECT_FALSE(there(k.names));
        // The list was searched again after the delete, so an empty result agrees with the check
        // on disk above.
        EXPECT_TRUE(rowsOf(box, k.dos).empty());
    }
    EXPECT_TRUE(there({"keep.wri"}));
    // Eight odd names and keep.wri were planted; one row is left.
    EXPECT_EQ(list(box)->model()->rowCount(), 1);
}

// The delete question names the file as the list shows it, letters beyond cp1252 and all.
TEST_F(FilefindOnDisk, TheDeleteQuestionNamesTheFileAsTheListShowsIt) {
    plant({"Письмо.wri"});
    plant({"Brief-Ω.wri"});
    // This finder is loaded but not shown; its list and its buttons work all the same.
    Filefind box(*editor, services());
    box.load();
    const struct {
        std::string dos;
        QString shown;
        test::ShownBox question;
    } cases[] = {
        {"C:\\Письмо.wri",
         QString::fromUtf8("C:\\Письмо.wri"),
         {"Are you certain you want to delete C:\\Письмо.wri from your hard disk?", 4,
          "Keystrip/Write 4.2", true}},
        {"C:\\Brief-Ω.wri",
         QString::fromUtf8("C:\\Brief-Ω.wri"),
         {"Are you certain you want to delete C:\\Brief-Ω.wri from your hard disk?", 4,
          "Keystrip/Write 4.2", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dos);
        const std::vector<int> rows = rowsOf(box, c.dos);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(shownAt(box, rows[0]), c.shown);
        fake.msg.shown.clear();
        // Answering No keeps the file, so the row must still be there after the question.
        fake.msg.answers = {platform::IDNO};
        select(box, rows[0]);
        press(box, "FileDel");
        EXPECT_EQ(fake.msg.shown, std::vector<test::ShownBox>{c.question});
        EXPECT_EQ(rowsOf(box, c.dos).size(), 1u);
    }
}

// A read-only file stays, with no message: the fresh search lists it again.
TEST_F(FilefindOnDisk, AReadOnlyFileIsNotDeleted) {
    plant({"locked.wri"});
    // On the host, removing a file takes write permission on its directory and not on the file, so
    // mode 0444 alone would not protect it. The refusal tested here has to come from the program.
    ASSERT_EQ(::chmod((root + "/locked.wri").c_str(), 0444), 0);
    Filefind box(*editor, services());
    box.load();
    // The locked file is the only row, at number 0.
    ASSERT_EQ(rowsOf(box, "C:\\locked.wri"), std::vector<int>{0});
    fake.msg.answers = {platform::IDYES};
    select(box, 0);
    press(box, "FileDel");
    // The one message is the delete question; the refusal adds none.
    EXPECT_EQ(fake.msg.shown.size(), 1u);
    EXPECT_TRUE(there({"locked.wri"}));
    EXPECT_EQ(rowsOf(box, "C:\\locked.wri"), std::vector<int>{0});
}

}  // namespace
}  // namespace ks::file_utils
