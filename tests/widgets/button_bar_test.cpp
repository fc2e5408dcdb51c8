// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/button_bar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/units.h"
#include "tests/support/fake_platform.h"

namespace ks::app {
namespace {

using test::keys;

// Counts the times a timer fires.
struct TurnCounter : QObject {
    // Watches from outside: the filter sees each event before the timer handles it.
    explicit TurnCounter(QTimer& timer) { timer.installEventFilter(this); }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++count;
        // False passes the event on. True would swallow it, and the timer would not emit its
        // timeout.
        return false;
    }
    int count = 0;
};

// Gives each test a fresh bar on its own fake platform, sharing one ClockText with it. The bar is
// only constructed here: tests that need the start-up steps call load() themselves, and the others
// see the state before it. The members are built in this order because bar needs both fake.os and
// clock.
struct ButtonBarTest : ::testing::Test {
    test::FakePlatform fake;
    std::shared_ptr<timed::ClockText> clock = std::make_shared<timed::ClockText>(fake.clock);
    ButtonBar bar{fake.os, clock};

    // Finds a control by object name and gives null when there is none, so callers check the
    // result before using it.
    QPushButton* button(const QString& name) { return bar.findChild<QPushButton*>(name); }
    QTimer* timer(const QString& name) { return bar.findChild<QTimer*>(name); }
};

TEST_F(ButtonBarTest, CommandButtonsStandAtTheirTwipsRectangles) {
    // Runs one past either end and over the gap at 12, so a button too many fails as well as one
    // too few.
    for (int i = 1; i <= 43; ++i)
        EXPECT_EQ(button(arrayName("Command1", i)) != nullptr, i >= 2 && i <= 42 && i != 12) << i;

    // Places are in twips, the unit of the design, and units::rect turns them into the pixels that
    // the widgets use.
    const struct {
        const char* name;
        const char* caption;
        int left, top, width, height;  // twips
    } rows[] = {
        {"Command1(2)", " Save ", 0, 870, 525, 255},
        {"Command1(3)", " As", 495, 870, 330, 255},
        {"Command1(16)", " B ", 0, 4230, 288, 252},
        {"Command1(30)", " 1.5 ", 240, 5430, 360, 252},
        {"Command1(33)", "Ruler", 0, 5910, 828, 252},
        {"Command1(42)", "*", 600, 390, 225, 252},
        {"NewFile", "New", 0, 150, 825, 255},
        {"OpenFile", "Open", 0, 390, 615, 255},
        {"Xboth", "XBoth", 0, 6150, 495, 255},
        {"Command2", "Xpb", 450, 6150, 375, 255},
        // Tog sits over the right end of the title label and starts above the client area.
        {"Tog", " - ", 660, -30, 165, 195},
    };
    for (const auto& r : rows) {
        QPushButton* b = button(r.name);
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(b->geometry(), units::rect(r.left, r.top, r.width, r.height)) << r.name;
        EXPECT_EQ(b->text(), r.caption) << r.name;
    }
    // 810 / 15 = 54 and 6375 / 15 = 425.
    EXPECT_EQ(bar.centralWidget()->size(), QSize(54, 425));

    // Every other button lies in the client area and meets its neighbours only along a shared
    // edge: borders overlap by at most 45 twips (XBoth under Xpb). The area is the client's
    // 810 x 6375 twips and what the form's buttons reach past it, cut off on screen: the
    // full-width ones are 825 twips wide, and the exit row ends at 6405.
    const QRect area = units::rect(0, 0, 825, 6405);
    std::vector<QPushButton*> buttons;
    // Tog is left out because it overlaps the title label on purpose and begins at -30, above the
    // area.
    for (QPushButton* b : bar.centralWidget()->findChildren<QPushButton*>())
        if (b->objectName() != "Tog") buttons.push_back(b);
    // Forty Command1 buttons, NewFile, OpenFile, Xboth and Command2.
    ASSERT_EQ(buttons.size(), 44u);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const QRect a = buttons[i]->geometry();
        const std::string name = buttons[i]->objectName().toStdString();
        EXPECT_TRUE(area.contains(a)) << name;
        // Starting at i + 1 looks at each pair once and does not compare a button with itself.
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            // Neighbours share a long, thin strip, so its smaller side is the depth of the
            // overlap. XBoth ends at 495 twips and Xpb starts at 450: 45 twips, or 3 pixels.
            // Buttons that do not touch give an empty rectangle and pass.
            const QRect seam = a.intersected(buttons[j]->geometry());
            EXPECT_LE(std::min(seam.width(), seam.height()), units::px(45))
                << name << " and " << buttons[j]->objectName().toStdString();
        }
    }
}

TEST_F(ButtonBarTest, EveryButtonSaysWhatItDoes) {
    const auto buttons = bar.centralWidget()->findChildren<QPushButton*>();
    // The 44 buttons of the client area and Tog.
    EXPECT_EQ(buttons.size(), 45);
    for (QPushButton* b : buttons) {
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
        EXPECT_EQ(b->accessibleDescription(), b->toolTip()) << b->objectName().toStdString();
    }
    // Each says what it alone does: no text was handed to the wrong button twice.
    QSet<QString> tips;
    // A set drops duplicates, so equal sizes mean that no two buttons share a text.
    for (QPushButton* b : buttons) tips.insert(b->toolTip());
    EXPECT_EQ(tips.size(), buttons.size());
    const std::pair<const char*, const char*> cases[] = {
        {"Command1(2)", "Save the document"},
        {"Command1(16)", "Bold"},
        {"Command1(38)", "Save the document on drive A:"},
        {"Command1(41)", "Copy the whole document to the clipboard"},
        {"Xboth", "Exit Write and the bar"},
        {"Command2", "Exit the bar; Write stays"},
        {"NewFile", "New document (File, New); starts Write when it is not running"},
    };
    for (const auto& [name, text] : cases) EXPECT_EQ(button(name)->toolTip(), text) << name;
}

TEST_F(ButtonBarTest, ButtonsCarryTheFiveSpecialFonts) {
    EXPECT_TRUE(button("Command1(16)")->font().bold());
    EXPECT_TRUE(button("Command1(17)")->font().italic());
    EXPECT_TRUE(button("Command1(18)")->font().underline());
    // Plain buttons are checked too, or a font set on the whole bar would pass.
    EXPECT_FALSE(button("Command1(19)")->font().bold());
    EXPECT_TRUE(button("Command1(42)")->font().bold());
    EXPECT_FALSE(button("Command1(2)")->font().bold());
}

// These controls exist and hold text that can be read, but they are placed beyond the visible
// area. The test therefore asks for both: found by name, and no overlap with the client rectangle.
TEST_F(ButtonBarTest, HiddenControlsLieOutsideTheClientArea) {
    const QRect client = bar.centralWidget()->rect();
    for (const char* name : {"Label1", "Label6", "Text1"}) {
        auto* w = bar.findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(client.intersects(w->geometry())) << name;
    }
    EXPECT_EQ(bar.findChild<QLabel*>("Label1")->text(), "MSWRITE_MENU");
    EXPECT_EQ(bar.findChild<QLabel*>("Label6")->text(), "Automenu off");
}

TEST_F(ButtonBarTest, MenuTreeAtStart) {
    // The menu bar has a single entry, with the rest of the menu tree below it.
    ASSERT_EQ(bar.menuBar()->actions().size(), 1);
    QMenu* options = bar.menu("Options");
    QStringList top;
    // Separators become "-", so that their places are compared along with the captions.
    for (QAction* a : options->actions()) top << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(top, (QStringList{"&File Finder",
                                "Ma&ke Directory",
                                "&Clear Clipboard",
                                "-",
                                "AutoSa&ve 5 Minutes",
                                "-",
                                "Smart &Quotes",
                                QString::fromUtf8("&Marks/Signs (\u00A9)"),
                                "&Numeric",
                                "&Alpha",
                                "-",
                                "Time/Date &Stamps",
                                "-",
                                "&Runners",
                                "-",
                                "&Options",
                                "-",
                                "E&xit Write && KS/W",
                                "Exit &Windows",
                                "-",
                                "About &KS/W v. 4.5"}));
    // What one menu item must look like before load() runs. An empty shortcut in a row is a check
    // as well: the item must have none.
    struct Mark {
        const char* name;
        const char* caption;
        bool checked;
        QKeySequence shortcut;
    };
    const Mark marks[] = {
        {"SvTime(1)", "&5", true, {}},
        {"SvTime(4)", "&Off", false, QKeySequence(Qt::Key_F3)},
        {"Maximize", "Write Is Ma&ximized", true, {}},
        {"Float", "&Floating Bar", true, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Sink", "Sin&k Bar", false, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Op", "To &Original Position", false, QKeySequence(Qt::Key_F12)},
        {"Clktog(0)", "&Clock Is On", true, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"Clktogf(1)", "&Turn Clock Off", false, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Port", "&Portrait", true, {}},
        {"Land", "&Landscape", false, {}},
        {"Runline", "R&un...", false, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"Dossession", "&DOS Session", false, {}},
    };
    for (const auto& m : marks) {
        QAction* a = bar.item(m.name);
        ASSERT_NE(a, nullptr) << m.name;
        EXPECT_EQ(a->text(), m.caption) << m.name;
        EXPECT_EQ(a->isChecked(), m.checked) << m.name;
        EXPECT_EQ(a->shortcut(), m.shortcut) << m.name;
    }
}

TEST_F(ButtonBarTest, FirstStartRunsTheLoadStepsInOrder) {
    // Five past one in the afternoon, to show that the title uses the twelve-hour clock: " 1:05
    // ".
    fake.clock.now.hour = 13;
    fake.clock.now.minute = 5;
    ASSERT_TRUE(bar.load("letter.wri"));
    const auto& log = fake.log;
    // Each search starts just after the last hit, so the steps must come in this order, though
    // other calls may stand between them.
    int at = 0;
    for (const std::string& step :
         std::vector<std::string>{"GetModuleHandle kswrite.exe", "GetModuleUsage 7",
                                  "setWindowPos ", "WinExec 'dovivare.exe' 1",
                                  "WinExec 'write.exe letter.wri' 3", "Send " + keys("%{TAB}")}) {
        const int found = log.find(step, at);
        // Fatal, because a missing step gives -1 and the next search would start from the
        // beginning again.
        ASSERT_GE(found, 0) << step;
        at = found + 1;
    }
    // The list above matched only the start of this call; its arguments are checked here.
    EXPECT_NE(log.calls[log.find("setWindowPos ")].find(" -1 0 0 0 0 3"), std::string::npos);
    EXPECT_EQ(bar.menu("Options")->title(), " 1:05   ");
    // The running timer is the one that belongs to SvTime(1), the item checked at the start.
    EXPECT_TRUE(timer("Savetimer(1)")->isActive());
    for (int i : {0, 2, 3}) EXPECT_FALSE(timer(arrayName("Savetimer", i))->isActive());
    EXPECT_TRUE(timer("Clk")->isActive());
    EXPECT_EQ(timer("Clk")->interval(), 20000);
    EXPECT_TRUE(fake.msg.shown.empty());
}

TEST_F(ButtonBarTest, HomeIsTopRightOfTheScreen) {
    // 9600 twips are 640 pixels.
    fake.screen.width = 9600;
    bar.load("");
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // After the first show the bar re-homes itself on a short timer: look once that timer has
    // had its turns (or has finished), so a move it made would be seen.
    QPointer<QTimer> rehome;
    // The clock ticks every 20000 ms and the save timers every 60000, so an interval under a
    // second singles out the re-homing timer. A new short timer on the bar would confuse this
    // search.
    for (QTimer* t : bar.findChildren<QTimer*>())
        if (t->isActive() && t->interval() < 1000) rehome = t;
    ASSERT_TRUE(rehome);
    TurnCounter turns(*rehome);
    // The timer may be deleted when it has finished, which clears the QPointer; otherwise ten
    // turns are enough. Either way the place is read after the bar had its chance to move.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rehome.isNull() || turns.count >= 10; }, 5000));
    // The frame counts too, so the width is measured on the shown window and not assumed. A frame
    // 54 pixels wide, 810 twips, would put the left edge at 9600 - 810 - 242 = 8548 twips.
    const int outer = units::twips(bar.frameGeometry().width());
    EXPECT_EQ(bar.frameGeometry().x(), units::px(9600 - outer - 242));
    // The offscreen platform keeps windows on screen; the top of -15 twips is checked on X.
}

TEST_F(ButtonBarTest, EmptyCommandLineKeepsTheTrailingSpace) {
    bar.load("");
    // The command is the program, a space and the document, and the space stays when there is no
    // document.
    EXPECT_GE(fake.log.find("WinExec 'write.exe ' 3"), 0);
}

TEST_F(ButtonBarTest, FailedLaunchesAtStartAreSilent) {
    // The results are stored under the exact command line, so the trailing space is needed for the
    // failure to take effect. WinExec reports an error by a value below 32.
    fake.kernel.results["write.exe "] = 2;
    fake.kernel.results["dovivare.exe"] = 2;
    // The bar goes on without its editor: a failed launch is neither a reason to end nor worth a
    // message at this point.
    EXPECT_TRUE(bar.load(""));
    EXPECT_TRUE(fake.msg.shown.empty());
}

TEST_F(ButtonBarTest, SecondCopyStartsTheEditorAndEnds) {
    // The count includes the copy being started, so two means that another one is already running.
    fake.kernel.copies = 2;
    // False tells the caller to end. The document still reaches an editor, with the quotes in its
    // name passed on unchanged.
    EXPECT_FALSE(bar.load("some \"file\".wri"));
    EXPECT_EQ(fake.kernel.launched,
              (std::vector<std::pair<std::string, int>>{{"write.exe some \"file\".wri", 3}}));
    // The second copy stops before the later start-up steps: it is not placed, types nothing and
    // stays hidden.
    EXPECT_EQ(fake.log.find("setWindowPos"), -1);
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_FALSE(bar.isVisible());
}

TEST_F(ButtonBarTest, ShownBarHasNoVisibleButtonWithTheFocus) {
    bar.load("");
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QApplication::setActiveWindow(&bar);
    // The focus has to rest somewhere. Text1 lies outside the client area, so no button shows a
    // focus mark or reacts to a stray Space.
    QWidget* focus = bar.focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), "Text1");
}

TEST_F(ButtonBarTest, ClickingAButtonAtItsPlaceTypesItsScript) {
    bar.load("");
    bar.show();
    // load() has already typed its own keys; they must not mix with those of the clicks.
    fake.keys.sent.clear();
    QTest::mouseClick(button("Command1(16)"), Qt::LeftButton);
    QTest::mouseClick(button("Command1(19)"), Qt::LeftButton);
    EXPECT_EQ(fake.keys.sent, (std::vector<std::string>{keys("^B"), keys("{F5}")}));
}

// Every accessible object below iface, depth first.
void collect(QAccessibleInterface* iface, std::vector<QAccessibleInterface*>& out) {
    // Walks the tree recursively, putting each object before its children. The pointers belong to
    // Qt's accessibility layer, so the caller must not delete them.
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        // Qt may return null for a child it cannot describe.
        if (child == nullptr) continue;
        out.push_back(child);
        collect(child, out);
    }
}

TEST_F(ButtonBarTest, AScreenReaderSeesANamedWindowAndNoControlOutOfSight) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Keystrip/Write"));
    std::vector<QAccessibleInterface*> all;
    collect(window, all);
    QStringList objects, names;
    for (QAccessibleInterface* a : all) {
        // An accessible element need not stand for a QObject, so only its name is certain to be
        // available.
        if (a->object()) objects << a->object()->objectName();
        names << a->text(QAccessible::Name);
        // What is listed can be reached through its parent again.
        ASSERT_NE(a->parent(), nullptr);
        EXPECT_GE(a->parent()->indexOfChild(a), 0) << a->text(QAccessible::Name).toStdString();
    }
    for (const char* hidden : {"Text1", "Label1", "Label6"})
        EXPECT_FALSE(objects.contains(QLatin1String(hidden))) << hidden;
    // Searching by text as well catches an element that shows a hidden control's text without
    // having its object name.
    EXPECT_FALSE(names.contains(QStringLiteral("MSWRITE_MENU")));
    EXPECT_FALSE(names.contains(QStringLiteral("Automenu off")));
    for (const char* shown : {"NewFile", "Command1(33)", "Xboth", "Tog", "Label5", "menuBar"})
        EXPECT_TRUE(objects.contains(QLatin1String(shown))) << shown;
    EXPECT_TRUE(names.contains(QStringLiteral("Ruler")));
}

TEST_F(ButtonBarTest, TabGoesThroughTheButtonsTopToBottomAndNeverToTheFocusHolder) {
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QWidget* text1 = bar.findChild<QWidget*>(QStringLiteral("Text1"));
    text1->setFocus();
    QStringList order;
    // The bound is above the 45 expected stops, so a broken tab order ends in a failed check and
    // not in an endless loop.
    for (int i = 0; i < 60; ++i) {
        // The receiver is asked for anew each time, because every Tab moves the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString now = QApplication::focusWidget()->objectName();
        // Back at the first stop the round is complete, and it is not recorded twice.
        if (!order.isEmpty() && now == order.first()) break;
        order << now;
    }
    EXPECT_FALSE(order.contains(QStringLiteral("Text1")));
    // "*" stands a little higher than .txt and .doc beside it.
    const QStringList top = {"Tog",          "NewFile",      "OpenFile",     "Command1(42)",
                             "Command1(34)", "Command1(35)", "Command1(2)",  "Command1(3)",
                             "Command1(36)", "Command1(37)", "Command1(38)", "Command1(39)"};
    EXPECT_EQ(order.mid(0, top.size()), top);
    const QStringList bottom = {"Command1(33)", "Xboth", "Command2"};
    EXPECT_EQ(order.mid(order.size() - bottom.size()), bottom);
    // Every button has its stop: the 44 of the client area and Tog.
    EXPECT_EQ(order.size(), 45);
    // Every stop stands at or below the one before it.
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_LE(button(order[i - 1])->y(), button(order[i])->y()) << order[i].toStdString();
}

TEST_F(ButtonBarTest, ReturnPressesTheFocusedButtonAsSpaceDoes) {
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QPushButton* ruler = button(QStringLiteral("Command1(33)"));
    QSignalSpy clicked(ruler, &QPushButton::clicked);
    ruler->setFocus();
    QTest::keyClick(ruler, Qt::Key_Return);
    // The click may come only after the event loop has run, so it is awaited and not expected at
    // once.
    EXPECT_TRUE(clicked.wait(2000));
    QTest::keyClick(ruler, Qt::Key_Enter, Qt::KeypadModifier);
    // The count is looked at first because wait() notices only signals that arrive after it is
    // called; a click already delivered would make it time out.
    EXPECT_TRUE(clicked.count() == 2 || clicked.wait(2000));
    QTest::keyClick(ruler, Qt::Key_Return, Qt::ControlModifier);  // not a press
    QTest::keyClick(ruler, Qt::Key_Space);                        // the sentinel
    // That Ctrl+Return does nothing cannot be waited for. When the click of the later Space has
    // arrived, one from Ctrl+Return would have arrived before it and made the count 4.
    ASSERT_TRUE(clicked.count() == 3 || clicked.wait(2000));
    EXPECT_EQ(clicked.count(), 3);
}

TEST_F(ButtonBarTest, F10OrAltShowsTheMenuReadyInTheSelectionColours) {
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* menuBar = bar.findChild<QMenuBar*>(QStringLiteral("menuBar"));
    // Only the entry's own rectangle is grabbed, so the empty rest of the menu bar does not water
    // down the pixel count.
    const QRect entry = menuBar->actionGeometry(bar.item(QStringLiteral("Options")));
    const QColor highlight = menuBar->palette().color(QPalette::Highlight);
    // Takes a picture of the entry and counts the pixels in exactly the selection colour. More
    // than half is enough, as the letters and their smoothed edges have other colours.
    auto highlighted = [&] {
        const QImage shot = menuBar->grab(entry).toImage();
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == highlight;
        return n > shot.width() * shot.height() / 2;
    };
    // Proves first that the entry is plain at rest; otherwise the later checks would show nothing.
    EXPECT_FALSE(highlighted());
    for (const Qt::Key key : {Qt::Key_F10, Qt::Key_Alt}) {
        // Both rounds start with the focus outside the menu bar, so the second key is not helped
        // by the first.
        bar.findChild<QWidget*>(QStringLiteral("Text1"))->setFocus();
        ASSERT_FALSE(highlighted()) << key;
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(menuBar->hasFocus()) << key;
        EXPECT_EQ(menuBar->activeAction(), bar.item(QStringLiteral("Options"))) << key;
        EXPECT_TRUE(highlighted()) << key;
        QTest::keyClick(menuBar, Qt::Key_Escape);  // out of the menu bar again
    }
}

TEST_F(ButtonBarTest, OnAScreenTooShortForTheBarEveryButtonScrollsIntoReach) {
    // 384 pixels are fewer than the bar's 425, so it cannot be shown whole.
    fake.screen.height = 384 * units::kTwipsPerPixel;  // 768 pixels at twice the scale
    ASSERT_TRUE(bar.load(""));
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // On such a screen the central widget is a scroll area. The cast gives null if the bar was
    // left as it is on a tall screen.
    auto* scroll = qobject_cast<QScrollArea*>(bar.centralWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(bar.height(), 384);
    // A range above zero means there is something to scroll.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // Tab goes to every button, and each is in view once it has the focus.
    bar.findChild<QWidget*>(QStringLiteral("Text1"))->setFocus();
    QStringList reached;
    // One Tab for each button.
    for (int i = 0; i < 45; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* w = QApplication::focusWidget();
        reached << w->objectName();
        // Some buttons stand a little past the client's edges, as drawn: their middle is in view.
        const QPoint middle = w->mapTo(scroll->viewport(), w->rect().center());
        EXPECT_TRUE(middle.y() >= 0 && middle.y() < scroll->viewport()->height())
            << w->objectName().toStdString() << " at " << middle.y();
    }
    // Ruler starts at 5910 twips, pixel 394, already below the 384 pixels of this screen, so only
    // scrolling can bring it into view.
    EXPECT_TRUE(reached.contains(QStringLiteral("Command1(33)")));
    EXPECT_TRUE(reached.contains(QStringLiteral("Command2")));
    // Nothing moved within the client: the buttons only scroll.
    EXPECT_EQ(button(QStringLiteral("Command1(33)"))->geometry(), units::rect(0, 5910, 828, 252));
}

TEST_F(ButtonBarTest, OnAScreenThatHoldsTheBarNothingScrolls) {
    ASSERT_TRUE(bar.load(""));
    // Without the need to scroll, the client is itself the central widget, with no scroll area
    // around it.
    EXPECT_EQ(bar.centralWidget()->objectName(), QStringLiteral("client"));
}

// The menu's items as a screen reader finds them: through the menu's accessible children.
QAccessibleInterface* accessibleItem(QMenu* menu, const QString& name) {
    // Looks for the child whose object has this name, not this caption, because the captions are
    // what the tests check. A menu without an accessible interface gives null, as does an unknown
    // name, so callers must check the result.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (child && child->object() && child->object()->objectName() == name) return child;
    }
    return nullptr;
}

TEST_F(ButtonBarTest, PaletteQuoteAndStampItemsSayWhatTheyType) {
    // One or more items from each of the five menus, with what a screen reader must say. The name
    // is the caption as shown, and the description tells what gets typed; for Ansy(11) they
    // differ, "TM" against the sign itself.
    const struct {
        const char* menu;
        const char* item;
        const char* name;
        const char* description;
    } cases[] = {
        {"mark", "Ansy(0)", "\u00a9", "Types the copyright sign \u00a9"},
        {"mark", "Ansy(11)", "TM", "Types the trade mark sign \u2122"},
        {"num", "Ansya(14)", "\u00bc (1/4)", "Types one quarter \u00bc"},
        {"Alp", "Ansyb(31)", "\u00e9", "Types small e with acute \u00e9"},
        {"SmartQmen", "SmartQ(0)", "\"Left/Start Double Quotes",
         "Types a left double quotation mark \u201c"},
        {"SmartQmen", "SmartQ(5)", "\"Double Set\"",
         "Types a pair of double quotation marks \u201c\u201d and puts the insertion point between "
         "them"},
        {"Stamps", "Td(5)", "21 October 1957 (Europe)",
         "Types today's date with the month's name, the day first"},
        {"Stamps", "Td(1)", "23:30 (Military, Intl.)",
         "Types the time now, in hours and minutes from 0:00 to 23:59"},
    };
    for (const auto& c : cases) {
        // Adds the item's name to every failure below, which would otherwise not tell which row it
        // came from.
        SCOPED_TRACE(c.item);
        QAccessibleInterface* item =
            accessibleItem(bar.menu(QLatin1String(c.menu)), QLatin1String(c.item));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(item->text(QAccessible::Description), QString::fromUtf8(c.description));
        // The accessible children must keep the places of the menu's actions, separators included,
        // or a screen reader would announce a wrong position.
        EXPECT_EQ(
            item->parent()->indexOfChild(item),
            bar.menu(QLatin1String(c.menu))->actions().indexOf(bar.item(QLatin1String(c.item))));
    }
    // Every item of these menus has one; the shortcut stays with the small bullet.
    for (const char* menu : {"mark", "num", "Alp", "SmartQmen", "Stamps"})
        for (QAction* a : bar.menu(QLatin1String(menu))->actions())
            if (!a->isSeparator()) {
                EXPECT_FALSE(a->statusTip().isEmpty()) << a->objectName().toStdString();
            }
    QAccessibleInterface* bullet =
        accessibleItem(bar.menu(QStringLiteral("mark")), QStringLiteral("Ansy(9)"));
    ASSERT_NE(bullet, nullptr);
    // The accelerator is reported on its own and does not have to be part of the name or
    // description.
    EXPECT_EQ(bullet->text(QAccessible::Accelerator),
              QKeySequence(Qt::CTRL | Qt::Key_B).toString());
    // Pressed through the screen reader, an item types what it says.
    bullet->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Only that something was sent matters here, which proves that the press went through to the
    // item's action.
    EXPECT_FALSE(fake.keys.sent.empty());
}

TEST_F(ButtonBarTest, TheMenuEntryTitledByTheClockSaysWhatItIs) {
    QAccessibleInterface* menuBar =
        QAccessible::queryAccessibleInterface(bar.findChild<QMenuBar*>(QStringLiteral("menuBar")));
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(menuBar->text(QAccessible::Name), QStringLiteral("Menu"));
    // A single child, to match the one entry in the menu bar.
    ASSERT_EQ(menuBar->childCount(), 1);
    QAccessibleInterface* entry = menuBar->child(0);
    // The clock writes the time into this entry's title, so the name alone would tell a listener
    // nothing about the menu. Only the beginning is compared, which leaves the rest of the text
    // free to change.
    EXPECT_TRUE(
        entry->text(QAccessible::Description).startsWith(QStringLiteral("The bar's menu:")));
    ASSERT_EQ(entry->childCount(), 1);  // the menu itself, to walk into
    EXPECT_EQ(entry->child(0)->object(), bar.menu(QStringLiteral("Options")));
    // The way back must agree with the way down: the menu is child 0 and is found again at 0.
    EXPECT_EQ(entry->indexOfChild(entry->child(0)), 0);
}

}  // namespace
}  // namespace ks::app
