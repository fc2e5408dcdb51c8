// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/button_bar.h"
#include "dialogs/frame_painter.h"
#include "launchers/run_box.h"
#include "platform/units.h"
#include "tests/support/fake_platform.h"

namespace ks::launchers {
namespace {

using test::keys;

// Checks the box in which the user types a command line to run: its layout, what it launches, how
// it closes, where it stands and how its frames are painted. Each test but two opens it through
// the bar's menu item, which blocks in a modal loop, so the test's steps are handed to whileOpen()
// and run from inside that loop. The fakes then show what was launched, which message boxes came
// up and which keys were sent. Closing by Run, Cancel or Esc hands the keyboard back with Alt+Tab,
// while closing by the window frame sends nothing.
struct RunBoxTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

    // Opens the box through its menu item, the production path with its modal loop, and
    // runs act while it is up. A box that act leaves open is closed so the test goes on.
    bool whileOpen(const std::function<void(RunBox&)>& act) {
        bool reached = false;
        // Queued before the trigger, because the trigger does not return until the box is closed;
        // the modal loop then runs this step.
        QTimer::singleShot(0, &bar, [&] {
            // A guarded pointer, since act may close the box and have it deleted; it then turns
            // null and the check after act stays valid.
            QPointer<RunBox> box = qobject_cast<RunBox*>(QApplication::activeModalWidget());
            if (!box) return;
            reached = true;
            act(*box);
            if (box && box->isVisible()) {
                ADD_FAILURE() << "the Run box stayed open";
                // Without this the modal loop would go on and the trigger below would never
                // return.
                box->done(QDialog::Rejected);
            }
        });
        fake.log.clear();
        bar.item(QStringLiteral("Runline"))->trigger();
        // If no box came up, the queued step may still be waiting. It refers to locals of this
        // function, so it has to run before they go out of scope.
        if (!reached) QCoreApplication::processEvents();
        EXPECT_TRUE(reached) << "no modal Run box came up";
        EXPECT_EQ(bar.findChild<RunBox*>(), nullptr) << "the Run box outlived its closing";
        return reached;
    }

    static QLineEdit* runtext(RunBox& b) { return b.findChild<QLineEdit*>("Runtext"); }
    static QPushButton* button(RunBox& b, const char* name) {
        return b.findChild<QPushButton*>(name);
    }
};

TEST_F(RunBoxTest, FormAndControlsAsDrawn) {
    whileOpen([](RunBox& b) {
        EXPECT_EQ(b.windowTitle(), "Keystrip/Write Run...");
        EXPECT_TRUE(b.isModal());
        EXPECT_EQ(b.size(), QSize(396, 65));
        EXPECT_EQ(b.minimumSize(), b.maximumSize());
        EXPECT_FALSE(b.windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(b.palette().color(QPalette::Window), QColor(192, 192, 192));

        QLineEdit* text = runtext(b);
        QPushButton* run = button(b, "Command1");
        QPushButton* cancel = button(b, "Command2");
        auto* label = b.findChild<QLabel*>("Label1");
        // A failed ASSERT leaves only this lambda, not the test; whileOpen() then finds the box
        // still open and closes it.
        ASSERT_TRUE(text && run && cancel && label);
        // The layout is given in twips, 15 to a pixel: 1530, 120, 4335, 315 is a text box at (102,
        // 8), 289 pixels wide and 21 high.
        EXPECT_EQ(text->geometry(), units::rect(1530, 120, 4335, 315));
        EXPECT_EQ(run->geometry(), units::rect(60, 510, 4335, 405));
        EXPECT_EQ(cancel->geometry(), units::rect(4440, 510, 1425, 405));
        EXPECT_EQ(label->geometry(), units::rect(60, 150, 1335, 285));
        EXPECT_EQ(run->text(), "&Run");
        EXPECT_EQ(cancel->text(), "&Cancel");
        EXPECT_EQ(label->text(), "Command &Line:");
        // The buddy makes the label's mnemonic, Alt+L, put the focus into the text box.
        EXPECT_EQ(label->buddy(), text);
        EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(text->palette().color(QPalette::Text), QColor(Qt::black));
        EXPECT_TRUE(run->isDefault());
        EXPECT_FALSE(cancel->isDefault());
        EXPECT_EQ(b.focusWidget(), text);
        EXPECT_EQ(text->nextInFocusChain(), run);
        EXPECT_EQ(run->nextInFocusChain(), cancel);
        EXPECT_TRUE(text->text().isEmpty());
        // The depth is a global that loading the box sets; at zero no frames are drawn.
        EXPECT_EQ(dialogs::frameDepth, 1);
        EXPECT_FALSE(run->accessibleName().isEmpty());
        EXPECT_FALSE(cancel->accessibleName().isEmpty());
        b.done(QDialog::Rejected);
    });
}

struct RunCase {
    const char* name;
    const char* typed;
    int result;  // what the launch returns
    bool erroneous;
};

// Joins the fixture with a table row, so each row runs as a test of its own with a fresh bar and
// fresh fakes.
class RunBoxRun : public RunBoxTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(RunBoxRun, EnterLaunchesAsTypedThenClosesAndSendsAltTab) {
    const RunCase& c = GetParam();
    // The result is filed under the exact text typed, so the blanks and quotes of a line are part
    // of its key.
    fake.kernel.results[c.typed] = c.result;
    whileOpen([&](RunBox& b) {
        QTest::keyClicks(runtext(b), QString::fromLatin1(c.typed));
        // The focus stays in the text box; Return reaches Run because that is the dialog's default
        // button.
        QTest::keyClick(runtext(b), Qt::Key_Return);
        EXPECT_FALSE(b.isVisible());
    });
    ASSERT_EQ(fake.kernel.launched.size(), 1u);
    EXPECT_EQ(fake.kernel.launched[0], (std::pair<std::string, int>{c.typed, 1}));
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%{TAB}")});
    if (c.erroneous) {
        EXPECT_EQ(fake.msg.shown,
                  (std::vector<test::ShownBox>{
                      {"The filename or path is erroneous.", 48, "Keystrip/Write 4.2"}}));
        // The message must come before the keys: the user answers it first, and only then does the
        // keyboard leave the bar.
        EXPECT_LT(fake.log.find("MsgBox"), fake.log.find("Send"));
    } else {
        EXPECT_TRUE(fake.msg.shown.empty());
    }
    // The bar's keyboard goes back without looking for the editor.
    EXPECT_EQ(fake.log.find("FindWindow"), -1);
}

// The results 31 and 32 mark the border: 31 is still an error and brings the message, 32 counts as
// started. The lambda takes the test's name from the row, so the names have to be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunBoxRun,
    ::testing::Values(RunCase{"Notepad", "notepad.exe", 33, false},
                      // What the launch gives for an empty line.
                      RunCase{"EmptyLine", "", 2, true},
                      RunCase{"WriteWithADocument", "write.exe C:\\DOCS\\LETTER.WRI", 40, false},
                      RunCase{"BlanksAndQuotes", "  notepad.exe   \"my notes.txt\" ", 33, false},
                      RunCase{"ResultOf32Started", "calc.exe", 32, false},
                      RunCase{"ResultOf31Failed", "calc.exe", 31, true},
                      RunCase{"NotFound", "nosuch.exe", 2, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Command lines reach the launch in the locale's encoding, byte for byte; text a user types
// is not squeezed through cp1252, which has no 日 and would garble the name.
TEST_F(RunBoxTest, TypedTextReachesTheLaunchAsUtf8) {
    const QString name = QStringLiteral("/tmp/Brief-\u00fc-\u00e9-\u20ac-\u65e5 \u00e4.txt");
    whileOpen([&](RunBox& b) {
        runtext(b)->insert(name);  // as an input method would: no key has these
        QTest::keyClick(runtext(b), Qt::Key_Return);
    });
    ASSERT_EQ(fake.kernel.launched.size(), 1u);
    // Every character beyond ASCII arrives as its UTF-8 bytes: ü as the two bytes c3 bc, the euro
    // sign as the three bytes e2 82 ac.
    EXPECT_EQ(fake.kernel.launched[0].first,
              "/tmp/Brief-\xc3\xbc-\xc3\xa9-\xe2\x82\xac-\xe6\x97\xa5 \xc3\xa4.txt");
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%{TAB}")});
}

// A pasted line longer than a line edit holds by default reaches the launch whole.
TEST_F(RunBoxTest, ALongPastedLineIsLaunchedWhole) {
    // 10 characters and 40000 more make 40010, past the 32767 at which a QLineEdit cuts its text
    // unless told otherwise.
    const std::string line = "write.exe " + std::string(40000, 'a');
    whileOpen([&](RunBox& b) {
        runtext(b)->insert(QString::fromStdString(line));
        QTest::keyClick(runtext(b), Qt::Key_Return);
    });
    ASSERT_EQ(fake.kernel.launched.size(), 1u);
    EXPECT_EQ(fake.kernel.launched[0].first.size(), line.size());
    EXPECT_EQ(fake.kernel.launched[0].first, line);
}

// A NUL would cut its word when the program is started: the line is refused, named, and
// stays in the box to be mended.
TEST_F(RunBoxTest, ALineWithANulIsRefusedWithAMessageAndRunsNothing) {
    whileOpen([&](RunBox& b) {
        runtext(b)->insert(QStringLiteral("rec a") + QChar(0) + QStringLiteral("b c"));
        QTest::keyClick(runtext(b), Qt::Key_Return);
        EXPECT_TRUE(b.isVisible());
        // Five characters, the NUL and three more make nine, so the text box has neither dropped
        // the NUL nor cut the line at it.
        EXPECT_EQ(runtext(b)->text().size(), 9);
        // The refusal leaves the box open, so the test has to close it itself or whileOpen() would
        // report a failure.
        b.done(QDialog::Rejected);
    });
    EXPECT_TRUE(fake.kernel.launched.empty());
    ASSERT_EQ(fake.msg.shown.size(), 1u);
    EXPECT_NE(fake.msg.shown[0].text.find("NUL character (code 0)"), std::string::npos)
        << fake.msg.shown[0];
}

TEST_F(RunBoxTest, WithoutAWindowManagerTheEditorIsActivatedInsteadOfAltTab) {
    // With no window manager there is nothing to act on Alt+Tab, so the editor's window has to be
    // activated directly.
    fake.user.windowManager = false;
    whileOpen([&](RunBox& b) { QTest::keyClick(runtext(b), Qt::Key_Escape); });
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_GE(fake.log.find("SetActiveWindow 42"), 0);
}

TEST_F(RunBoxTest, EnterOnCancelCancels) {
    whileOpen([&](RunBox& b) {
        QTest::keyClicks(runtext(b), "notepad.exe");
        // With the focus on Cancel, Return presses that button and not Run, even though a command
        // line has been typed.
        button(b, "Command2")->setFocus();
        QTest::keyClick(button(b, "Command2"), Qt::Key_Return);
    });
    EXPECT_TRUE(fake.kernel.launched.empty());
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%{TAB}")});
}

TEST_F(RunBoxTest, EscAndCancelStartNothingAndSendAltTab) {
    const std::vector<std::function<void(RunBox&)>> ways{
        [](RunBox& b) { QTest::keyClick(runtext(b), Qt::Key_Escape); },
        [](RunBox& b) { QTest::mouseClick(button(b, "Command2"), Qt::LeftButton); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        // Both ways run on the same fakes, so the keys of the first have to go before the second
        // is checked. The launches and boxes are not emptied, as there must be none in either
        // round.
        fake.keys.sent.clear();
        whileOpen([&](RunBox& b) {
            QTest::keyClicks(runtext(b), "notepad.exe");
            ways[i](b);
        });
        EXPECT_TRUE(fake.kernel.launched.empty()) << i;
        EXPECT_TRUE(fake.msg.shown.empty()) << i;
        EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%{TAB}")}) << i;
    }
}

TEST_F(RunBoxTest, WindowFrameCloseSendsNothing) {
    whileOpen([&](RunBox& b) {
        QTest::keyClicks(runtext(b), "notepad.exe");
        // Closes the box as its window frame would, without Run, Cancel or Esc, so no Alt+Tab may
        // follow.
        b.close();
    });
    EXPECT_TRUE(fake.kernel.launched.empty());
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(RunBoxTest, ReopenedAfterCancelIsEmpty) {
    whileOpen([&](RunBox& b) {
        QTest::keyClicks(runtext(b), "calc.exe");
        QTest::keyClick(runtext(b), Qt::Key_Escape);
    });
    // Opens the box a second time from the same bar. The first one is gone by now, so neither its
    // text nor its focus may carry over.
    whileOpen([&](RunBox& b) {
        EXPECT_TRUE(runtext(b)->text().isEmpty());
        EXPECT_EQ(b.focusWidget(), runtext(b));
        b.done(QDialog::Rejected);
    });
}

TEST(RunBoxPosition, CentredAcrossAndAThirdDown) {
    // Half of the spare width and a third of the spare height: (9600 - 6000) / 2 = 1800 and (9600
    // - 1500) / 3 = 2700. A box as large as the screen has nothing to spare and stands at 0, 0.
    EXPECT_EQ(runBoxPosition(9600, 9600, 6000, 1500), QPoint(1800, 2700));
    EXPECT_EQ(runBoxPosition(12000, 7200, 12000, 7200), QPoint(0, 0));
}

TEST_F(RunBoxTest, StandsByItsOuterSizeOnTheScreen) {
    // Width and height differ, so mixing up the two would put the box in the wrong place.
    fake.screen.width = 12000;
    fake.screen.height = 9600;
    whileOpen([&](RunBox& b) {
        // The load placed it by its client size; once the frame shows, by its outer size.
        const auto expected = [&b] {
            const QRect outer = b.frameGeometry();
            const QPoint at = runBoxPosition(12000, 9600, units::twips(outer.width()),
                                             units::twips(outer.height()));
            return QPoint(units::px(at.x()), units::px(at.y()));
        };
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return b.frameGeometry().topLeft() == expected(); }, 5000));
        EXPECT_EQ(b.frameGeometry().topLeft(), expected());
        b.done(QDialog::Rejected);
    });
}

// The pixels of the box as painted: raised rings around both buttons, a sunken one around
// the text box, corners top right and bottom left in the right and bottom edges' colour.
TEST_F(RunBoxTest, PaintsItsFramesOnEveryRepaint) {
    // A raised ring is light at the top and left and dark at the right and bottom; a sunken one is
    // the other way round. So the top right corner is dark on Command1, at (294, 33), and light on
    // the text box, at (392, 7).
    const QRgb L = dialogs::kFrameLight, D = dialogs::kFrameDark;
    whileOpen([&](RunBox& b) {
        const QImage first = b.grab().toImage();
        struct Px {
            int x, y;
            QRgb colour;
        };
        // Command1 is (4, 34) 289 x 27; its ring runs from (3, 33) to (294, 62).
        // Runtext is (102, 8) 289 x 21; its ring runs from (101, 7) to (392, 30).
        // Command2 is (296, 34) 95 x 27; its ring runs from (295, 33) to (392, 62).
        for (const Px& p :
             {Px{3, 33, L}, Px{150, 33, L}, Px{3, 50, L}, Px{294, 33, D}, Px{294, 50, D},
              Px{150, 62, D}, Px{3, 62, D}, Px{101, 7, D}, Px{250, 7, D}, Px{101, 20, D},
              Px{392, 7, L}, Px{392, 20, L}, Px{101, 30, L}, Px{250, 30, L}, Px{295, 33, L},
              Px{295, 50, L}, Px{392, 50, D}, Px{340, 62, D}}) {
            EXPECT_EQ(first.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
        }
        EXPECT_EQ(first.pixel(1, 1), qRgb(192, 192, 192));
        // Painting a second time must give the very same picture, so the frames may not depend on
        // anything the first painting left behind.
        EXPECT_EQ(b.grab().toImage(), first);
        b.done(QDialog::Rejected);
    });
}

TEST_F(RunBoxTest, DepthZeroBeforeLoadDrawsNoFrame) {
    // The depth is shared by the whole program, and a box opened by an earlier test may have left
    // it at 1.
    dialogs::frameDepth = 0;
    // Built directly, without the menu or a modal loop, so that it can be painted before load()
    // has run.
    RunBox b(bar.editor(), {fake.msg, fake.screen});
    const QImage img = b.grab().toImage();
    // Two opposite corners each of Command1's ring and the text box's ring; all four must still
    // show the plain background.
    for (const QPoint p : {QPoint(3, 33), QPoint(294, 62), QPoint(101, 7), QPoint(392, 30)})
        EXPECT_EQ(img.pixel(p), qRgb(192, 192, 192)) << p.x() << "," << p.y();
    // Loading sets the depth to 1, and the next painting shows the frame at a corner that was
    // plain before.
    b.load();
    EXPECT_EQ(dialogs::frameDepth, 1);
    EXPECT_EQ(b.grab().toImage().pixel(3, 33), dialogs::kFrameLight);
}

}  // namespace
}  // namespace ks::launchers
