// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/button_bar.h"
#include "dialogs/frame_painter.h"
#include "file_utils/dir_list.h"
#include "file_utils/mkdir_box.h"
#include "file_utils/mkdir_rules.h"
#include "platform/units.h"
#include "tests/support/fake_platform.h"
#include "tests/support/form_checks.h"

namespace ks::file_utils {
namespace {

using Boxes = std::vector<test::ShownBox>;

// C: and D: ready, A: without a disk, B: and E: not mapped.
struct MkDirTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

    // The drives, the one directory and the current directory are set before any box exists, as
    // the box takes its starting drive and path from the current directory.
    MkDirTest() {
        fake.files.addDrive('c');
        fake.files.addDrive('d');
        fake.files.addDrive('a', false);
        fake.files.addDir("C:\\DOCS");
        fake.files.cwd = "C:\\";
    }
    // Boxes are deleted while the bar and the fake are both still whole; members are destroyed
    // only after this body. findChildren returns a finished list, so deleting from it while
    // looping is sound.
    ~MkDirTest() override {
        for (auto* b : bar.findChildren<MkDirBox*>()) delete b;
    }

    // Shows the box through its menu item; it is modeless, so this returns with it open.
    MkDirBox& open() {
        // Going through the menu item either creates a box or brings the open one forward. The
        // search takes only a visible one, because a closed box can remain a child of the bar
        // until its deletion is carried out.
        bar.item(QStringLiteral("mkdirectory"))->trigger();
        MkDirBox* box = nullptr;
        for (auto* b : bar.findChildren<MkDirBox*>())
            if (b->isVisible()) box = b;
        EXPECT_NE(box, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        return *box;
    }

    // Finds a control by object name and type; a control of another type under that name counts as
    // not found. The failed check does not stop the test, so null can come back.
    template <class T = QWidget>
    static T* get(MkDirBox& b, const char* name) {
        T* w = b.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Fills the path box with setText, which sends no key presses. Text that the keyboard handling
    // would refuse therefore gets in, as it does with a paste.
    void make(MkDirBox& b, const char* box, const char* button, const QString& text) {
        get<QLineEdit>(b, box)->setText(text);
        get<QPushButton>(b, button)->click();
    }
};

// One drive's line on the form. Path box and button share the same top, while the label has its
// own; the sizes common to all rows are written in the test itself.
struct Row {
    const char *label, *caption, *box, *button;
    int labelLeft, labelTop, labelWidth, top;
};

// Rows run C, D, E, A, B from top to bottom, and Text1 to Text5 follow that order, so drive A
// belongs to Text4. The label numbers follow a different order.
constexpr Row kRows[] = {
    {"Label3", "&C:\\", "Text1", "mkc", 180, 180, 315, 150},
    {"Label4", "&D:\\", "Text2", "mkd", 150, 540, 345, 510},
    {"Label5", "&E:\\", "Text3", "mke", 180, 900, 315, 870},
    {"Label1", "&A:\\", "Text4", "mka", 180, 1500, 315, 1470},
    {"Label2", "&B:\\", "Text5", "mkb", 180, 1890, 315, 1830},
};

TEST_F(MkDirTest, FormAndControlsAsDrawn) {
    MkDirBox& b = open();
    EXPECT_EQ(b.windowTitle(), "Make Directory");
    EXPECT_FALSE(b.isModal());
    EXPECT_EQ(b.size(), QSize(558, 197));
    // Equal minimum and maximum sizes mean that the user can't resize the box.
    EXPECT_EQ(b.minimumSize(), b.maximumSize());
    EXPECT_TRUE(b.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(b.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(b.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dialogs::frameDepth, 1);

    for (const Row& r : kRows) {
        auto* label = get<QLabel>(b, r.label);
        auto* box = get<QLineEdit>(b, r.box);
        auto* button = get<QPushButton>(b, r.button);
        // ASSERT, since the lines below use all three pointers.
        ASSERT_TRUE(label && box && button);
        EXPECT_EQ(label->geometry(), units::rect(r.labelLeft, r.labelTop, r.labelWidth, 225))
            << r.label;
        EXPECT_EQ(label->text(), r.caption);
        // The buddy link is what makes the letter marked in the caption move the focus to this
        // path box.
        EXPECT_EQ(label->buddy(), box);
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
        EXPECT_EQ(box->geometry(), units::rect(540, r.top, 4545, 285)) << r.box;
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_EQ(box->font().family(), "Liberation Sans");
        EXPECT_EQ(box->font().pixelSize(), 11);
        EXPECT_EQ(button->geometry(), units::rect(5190, r.top, 1155, 285)) << r.button;
        EXPECT_EQ(button->text(), "Make");
        // All five buttons read "Make", so the visible text alone can't tell a screen reader user
        // which drive is meant.
        EXPECT_FALSE(button->accessibleName().isEmpty());
        // With a default button, Enter in a path box would press it and make a directory unasked.
        EXPECT_FALSE(button->isDefault());
    }
    EXPECT_EQ(get(b, "Linea(0)")->geometry(), units::rect(120, 1320, 6255, 15));
    EXPECT_EQ(get(b, "Linea(1)")->geometry(), units::rect(120, 2280, 6255, 15));
    auto* help = get<QLabel>(b, "Label6");
    EXPECT_EQ(help->geometry(), units::rect(750, 2430, 3675, 435));
    EXPECT_EQ(help->text(), kHelpText);
    EXPECT_TRUE(help->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(help->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    auto* exit = get<QPushButton>(b, "Cancel");
    EXPECT_EQ(exit->geometry(), units::rect(5190, 2460, 1155, 345));
    EXPECT_EQ(exit->text(), "E&xit");
    EXPECT_FALSE(exit->isDefault());
    auto* ver = get<QLabel>(b, "lblVer");
    EXPECT_EQ(ver->geometry(), units::rect(6510, 150, 1665, 225));
    EXPECT_EQ(ver->text(), "&Verify");
    EXPECT_EQ(ver->buddy(), get(b, "Dir1"));
    EXPECT_EQ(get(b, "Dir1")->geometry(), units::rect(6510, 420, 1725, 1830));
    EXPECT_EQ(get(b, "Drive1")->geometry(), units::rect(6510, 2460, 1725, 315));
    EXPECT_EQ(get<DirList>(b, "Dir1")->path(), "C:\\");
    EXPECT_EQ(get<DriveList>(b, "Drive1")->drive(), 'c');

    EXPECT_EQ(b.focusWidget(), get(b, "Text1"));
    // Text1 stands at both ends, so the last pair, Drive1 to Text1, checks that the tab order
    // closes into a ring.
    const char* chain[] = {"Text1", "mkc",   "Text2", "mkd",    "Text3", "mke",    "Text4",
                           "mka",   "Text5", "mkb",   "Cancel", "Dir1",  "Drive1", "Text1"};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        EXPECT_EQ(test::nextTabStop(get(b, chain[i - 1])), get(b, chain[i])) << chain[i - 1];

    // An access key reaches its row's path box.
    QTest::keyClick(&b, Qt::Key_A, Qt::AltModifier);
    // Alt+A comes from the caption of Label1, whose buddy is Text4.
    EXPECT_EQ(b.focusWidget(), get(b, "Text4"));
}

// One press of a Make button: the row used, the text typed, the answer of the file system, and the
// path and message that must follow.
struct MakeCase {
    const char* name;
    const char* box;
    const char* button;
    const char* typed;
    std::optional<platform::FsResult>
        forced;           // what the file system answers, when not the tree's own
    // The row's drive in lower case, a colon, a backslash and then the typed text unchanged:
    // LETTERS on the first row gives c:\LETTERS.
    const char* made;     // the path handed to the file system
    // With nullptr no box at all is expected, and the style and title below go unused.
    const char* message;  // nullptr: none
    int style;
    const char* title;
};

constexpr const char* kExists = "That directory name already exists on this disk.";
constexpr const char* kSlight =
    "Can't make this path or find a directory. Is it spelled correctly? Is the drive door "
    "closed? Is there a disk in the drive?";

class MkDirMake : public MkDirTest, public ::testing::WithParamInterface<MakeCase> {};

TEST_P(MkDirMake, MakesTheRowsPathAndSaysWhatTheResultCalls) {
    const MakeCase& c = GetParam();
    // An empty optional leaves the answer to the fake's own directory tree; a value replaces that
    // answer.
    fake.files.mkdirResult = c.forced;
    MkDirBox& b = open();
    // Cleared only after the box is open, so that whatever opening it logs can't stand before the
    // MkDir call expected at index 0.
    fake.log.clear();
    make(b, c.box, c.button, QString::fromUtf8(c.typed));
    ASSERT_EQ(fake.log.find("MkDir"), 0);
    EXPECT_EQ(fake.log.calls[0], std::string("MkDir ") + c.made);
    EXPECT_EQ(fake.msg.shown, (c.message ? Boxes{{c.message, c.style, c.title}} : Boxes{}));
    // The typed path stays in its box after success and failure alike.
    EXPECT_EQ(get<QLineEdit>(b, c.box)->text(), QString::fromUtf8(c.typed));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MkDirMake,
    ::testing::Values(
        MakeCase{"New", "Text1", "mkc", "LETTERS", {}, "c:\\LETTERS", nullptr, 0, ""},
        MakeCase{"Exists", "Text1", "mkc", "docs", {}, "c:\\docs", kExists, 48, "A lucky break!"},
        MakeCase{"ParentMissing",
                 "Text2",
                 "mkd",
                 "DOCS\\NEW",
                 {},
                 "d:\\DOCS\\NEW",
                 kSlight,
                 48,
                 "A slight problem..."},
        MakeCase{"NoDisk", "Text4", "mka", "X", {}, "a:\\X", kSlight, 48, "A slight problem..."},
        MakeCase{"NotMapped", "Text3", "mke", "X", {}, "e:\\X", kSlight, 48, "A slight problem..."},
        MakeCase{
            "NotMappedB", "Text5", "mkb", "X", {}, "b:\\X", kSlight, 48, "A slight problem..."},
        MakeCase{"Refused", "Text1", "mkc", "X", platform::FsResult::PermissionDenied, "c:\\X",
                 kSlight, 48, "A slight problem..."},
        MakeCase{"Full", "Text1", "mkc", "X", platform::FsResult::DiskFull, "c:\\X",
                 "The disk is full.", 16, "This is a problem."},
        MakeCase{"OtherCode", "Text1", "mkc", "X", platform::FsResult{5}, "c:\\X", nullptr, 0, ""},
        MakeCase{"Empty", "Text1", "mkc", "", {}, "c:\\", kExists, 48, "A lucky break!"},
        MakeCase{"Unicode",
                 "Text1",
                 "mkc",
                 "Br\xC3\xBC"
                 "cke",
                 {},
                 "c:\\Br\xC3\xBC"
                 "cke",
                 nullptr,
                 0,
                 ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MkDirTest, TheVerifyListIsReadAgainAfterEveryMake) {
    MkDirBox& b = open();
    auto* dir = get<DirList>(b, "Dir1");
    // Asks the list widget on the form, not the fake file system, so it proves what the user sees.
    const auto listed = [dir](const char* name) {
        return !dir->findItems(QLatin1String(name), Qt::MatchExactly).isEmpty();
    };
    make(b, "Text1", "mkc", "LETTERS");
    EXPECT_TRUE(fake.files.hasDir("C:\\LETTERS"));
    EXPECT_TRUE(listed("LETTERS"));
    // One made behind its back shows after the next Make, whatever that one gives.
    fake.files.addDir("C:\\OTHER");
    // LETTERS is there already, so this Make fails with a message. OTHER can only appear if the
    // list is read again after a failure too.
    make(b, "Text1", "mkc", "LETTERS");
    EXPECT_EQ(fake.msg.shown.size(), 1u);
    EXPECT_TRUE(listed("OTHER"));
    EXPECT_EQ(dir->path(), "C:\\");
}

TEST_F(MkDirTest, AColonIsRefusedInThePathBoxesAtTheButtonsAndWhenPasted) {
    // Two texts for the same mistake: one for a colon in a path box, the other for a colon typed
    // while a Make button has the focus.
    const test::ShownBox inBox{kDriveInBox, 48, "Keystrip/Write"};
    const test::ShownBox atButton{kDriveAtButton, 48, "Keystrip/Write"};
    MkDirBox& b = open();
    for (const Row& r : kRows) {
        fake.msg.shown.clear();
        auto* box = get<QLineEdit>(b, r.box);
        QTest::keyClicks(box, "C:");
        // Of the two keys typed, the C stays and the colon is dropped, with one message for it.
        EXPECT_EQ(box->text(), "C") << r.box;
        EXPECT_EQ(fake.msg.shown, (Boxes{inBox}));

        auto* button = get<QPushButton>(b, r.button);
        button->setFocus();
        QTest::keyClicks(button, ":");
        // The record isn't cleared between the two steps, so it must hold both messages, in this
        // order.
        EXPECT_EQ(fake.msg.shown, (Boxes{inBox, atButton}));
        box->clear();
    }
    // A colon that came in through the clipboard never names a drive: nothing is made.
    fake.msg.shown.clear();
    fake.log.clear();
    // setText stands in for the clipboard here. The refusal has to come before the path is put
    // together, so no MkDir call may be logged.
    make(b, "Text1", "mkc", "d:\\EVIL");
    EXPECT_EQ(fake.log.find("MkDir"), -1);
    EXPECT_EQ(fake.msg.shown, (Boxes{inBox}));
    EXPECT_FALSE(fake.files.hasDir("D:\\EVIL"));
}

TEST_F(MkDirTest, EnterPressesOnlyAMakeButtonThatHasTheFocus) {
    MkDirBox& b = open();
    auto* box = get<QLineEdit>(b, "Text2");
    QTest::keyClicks(box, "NEW");
    fake.log.clear();
    // NEW is waiting in the box, so a MkDir call here would mean that Enter had reached a button
    // from the path box.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(fake.log.find("MkDir"), -1);
    get(b, "mkd")->setFocus();
    QTest::keyClick(get(b, "mkd"), Qt::Key_Return);
    // The same text is still there, and the same key now makes d:\NEW, because the button itself
    // holds the focus.
    EXPECT_EQ(fake.log.calls, std::vector<std::string>{"MkDir d:\\NEW"});
}

TEST_F(MkDirTest, ChosenAgainTheSameBoxComesForwardWithItsTypedPaths) {
    MkDirBox& b = open();
    QTest::keyClicks(get<QLineEdit>(b, "Text1"), "KEEP");
    get<QLineEdit>(b, "Text2")->setText("ME");
    // Becomes null when the box is destroyed, so it serves both to compare the address now and to
    // see the deletion later.
    QPointer<MkDirBox> first(&b);
    // Minimized is the harder case: choosing the item again must restore the window, not just find
    // it.
    b.showMinimized();
    MkDirBox& again = open();
    EXPECT_EQ(&again, first.data());
    EXPECT_FALSE(again.isMinimized());
    EXPECT_EQ(get<QLineEdit>(again, "Text1")->text(), "KEEP");
    EXPECT_EQ(get<QLineEdit>(again, "Text2")->text(), "ME");
    EXPECT_EQ(bar.findChildren<MkDirBox*>().size(), 1);

    // Closed, it is gone; the next one starts empty.
    QTest::keyClick(&again, Qt::Key_Escape);
    // The box need not be destroyed by the time the key press returns, so the event loop gets up
    // to two seconds to do it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000));
    MkDirBox& fresh = open();
    EXPECT_TRUE(get<QLineEdit>(fresh, "Text1")->text().isEmpty());
}

TEST_F(MkDirTest, TheBarKeepsWorkingWhileTheBoxIsOpen) {
    open();
    // A modal box would block the bar's buttons for the user, though click() would still reach
    // them; hence this separate check.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    fake.keys.sent.clear();
    bar.findChild<QPushButton*>(app::arrayName("Command1", 2))->click();  // " Save "
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{test::keys("%(FS)")});
}

TEST_F(MkDirTest, ExitClosesThenActivatesTheEditorOrMakesTheOffer) {
    for (bool running : {true, false}) {
        fake.editorRunning(running);
        fake.msg.shown.clear();
        MkDirBox& b = open();
        QPointer<MkDirBox> box(&b);
        fake.log.clear();
        // Both ways out are covered: the Exit button with the editor running, Escape without it.
        if (running)
            get<QPushButton>(b, "Cancel")->click();
        else
            QTest::keyClick(get(b, "Text1"), Qt::Key_Escape);
        // Closing may or may not have deleted the box yet; either is fine as long as it is no
        // longer seen.
        EXPECT_TRUE(box.isNull() || !box->isVisible());
        EXPECT_EQ(fake.log.find("FindWindow MSWRITE_MENU"), 0);
        // Only a running editor is activated. Without one, a single box with the offer appears
        // instead.
        EXPECT_EQ(fake.log.find("SetActiveWindow 42") != -1, running);
        // ASSERT, because the first entry is read below when the editor isn't running.
        ASSERT_EQ(fake.msg.shown.size(), running ? 0u : 1u);
        if (!running) {
            EXPECT_EQ(fake.msg.shown[0].style, 52);
        }
        EXPECT_TRUE(fake.keys.sent.empty());
        // Waits for the old box to be gone, so the next round opens a new one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 2000));
    }
    // The window frame's close does nothing with the editor.
    MkDirBox& b = open();
    fake.log.clear();
    // Unlike Exit and Escape, a plain close must not even look for the editor's window.
    b.close();
    EXPECT_EQ(fake.log.find("FindWindow"), -1);
}

TEST_F(MkDirTest, ADriveNotReadyLeavesTheVerifyListWhereItWas) {
    fake.files.cwd = "C:\\DOCS";
    MkDirBox& b = open();
    auto* drive = get<DriveList>(b, "Drive1");
    auto* dir = get<DirList>(b, "Dir1");
    drive->setCurrentIndex(drive->findText("a:"));
    EXPECT_EQ(fake.msg.shown, (Boxes{{kNotReady, 48, "Keystrip/Write 4.2"}}));
    EXPECT_EQ(dir->path(), "C:\\DOCS");
    // The drive box goes back to c as well, so drive and directory list keep agreeing after the
    // refusal.
    EXPECT_EQ(drive->drive(), 'c');

    drive->setCurrentIndex(drive->findText("d:"));
    // A ready drive is shown from its root, and the message count stays at the one from before.
    EXPECT_EQ(dir->path(), "D:\\");
    EXPECT_EQ(fake.msg.shown.size(), 1u);
}

TEST_F(MkDirTest, CentredByItsOuterSize) {
    // Screen sizes are in twips, the unit that mkDirBoxPosition calculates in; pixels come in only
    // at the end.
    fake.screen.width = 12000;
    fake.screen.height = 9600;
    MkDirBox& b = open();
    // Worked out anew on each poll, because the outer size includes the window frame, which may be
    // added only after the box is shown.
    const auto expected = [&b] {
        const QRect outer = b.frameGeometry();
        const QPoint at = mkDirBoxPosition(12000, 9600, units::twips(outer.width()),
                                           units::twips(outer.height()));
        return QPoint(units::px(at.x()), units::px(at.y()));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return b.frameGeometry().topLeft() == expected(); }, 5000));
    // Half of what is left over: (9600 - 6000) / 2 = 1800 across and (9600 - 1500) / 2 = 4050
    // down.
    EXPECT_EQ(mkDirBoxPosition(9600, 9600, 6000, 1500), QPoint(1800, 4050));
}

TEST_F(MkDirTest, PaintsItsFramesOnEveryRepaint) {
    const QRgb L = dialogs::kFrameLight, D = dialogs::kFrameDark;
    MkDirBox& b = open();
    const QImage first = b.grab().toImage();
    // Buttons look raised: light at the left, dark below. In QRect, bottom() is the last row
    // inside, so + 2 is the second pixel outside, whereas left() - 1 is the first.
    for (const char* name : {"mka", "mkb", "mkc", "mkd", "mke", "Cancel"}) {
        const QRect r = get(b, name)->geometry();
        EXPECT_EQ(first.pixel(r.left() - 1, r.top() + 3), L) << name;
        EXPECT_EQ(first.pixel(r.center().x(), r.bottom() + 2), D) << name;
    }
    // Path boxes and lists look sunken, so the colours change places: dark at the left, light at
    // the right.
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5", "Dir1", "Drive1"}) {
        const QRect r = get(b, name)->geometry();
        EXPECT_EQ(first.pixel(r.left() - 1, r.top() + 3), D) << name;
        EXPECT_EQ(first.pixel(r.right() + 2, r.top() + 3), L) << name;
    }
    // The dividing lines are one pixel high, so top and bottom are the same row; the dark pixel
    // lies just above it and the light one two rows below.
    for (const char* name : {"Linea(0)", "Linea(1)"}) {
        const QRect r = get(b, name)->geometry();
        EXPECT_EQ(r.height(), 1);
        EXPECT_EQ(first.pixel(r.center().x(), r.top() - 1), D) << name;
        EXPECT_EQ(first.pixel(r.center().x(), r.bottom() + 2), L) << name;
    }
    // A second painting must give the same picture, so nothing may be lost or drawn differently on
    // a repaint.
    EXPECT_EQ(b.grab().toImage(), first);
}

}  // namespace
}  // namespace ks::file_utils
