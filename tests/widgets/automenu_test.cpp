// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "app/button_bar.h"
#include "tests/support/fake_platform.h"

namespace ks::bar {
namespace {

using test::keys;

// Drives the bar's automenu: the Tog button switches it on, and a press on the hot part of the
// title label then activates the bar and sends it "{F10}{DOWN}". AutomenuTest checks this on the
// fake platform, where the keys are only logged. MenuKeysTest builds on it and presses the same
// keys on a real, active window to see what they do to the menu. The presses are given in twips,
// 15 to a pixel.
struct AutomenuTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};
    QLabel* label5 = bar.findChild<QLabel*>("Label5");
    QLabel* label6 = bar.findChild<QLabel*>("Label6");
    QPushButton* tog = bar.findChild<QPushButton*>("Tog");
    std::string barId = std::to_string(static_cast<platform::Hwnd>(bar.winId()));

    void SetUp() override {
        ASSERT_TRUE(label5 && label6 && tog);
        // Building the bar may already have logged calls; the tests compare the whole log.
        fake.log.clear();
    }
    // A press on the title label at a point given in twips from its top left corner.
    void pressAt(int xTwips, int yTwips, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(label5, button, {}, QPoint(xTwips / 15, yTwips / 15));
        QTest::mouseRelease(label5, button, {}, QPoint(xTwips / 15, yTwips / 15));
    }
};

TEST_F(AutomenuTest, TogFlipsTheSwitchAndKeepsTheKeyboard) {
    EXPECT_EQ(tog->text(), " - ");
    QTest::mouseClick(tog, Qt::LeftButton);
    EXPECT_EQ(tog->text(), " + ");
    EXPECT_EQ(label6->text(), "Automenu on");
    QTest::mouseClick(tog, Qt::LeftButton);
    EXPECT_EQ(tog->text(), " - ");
    EXPECT_EQ(label6->text(), "Automenu off");
    // Toggling must not activate any window, so the keyboard stays where it was.
    EXPECT_TRUE(fake.log.calls.empty());
}

TEST_F(AutomenuTest, SwitchedOffThePressOpensNothing) {
    // The first point lies in the hot zone and would open the menu if the switch were on.
    for (auto [x, y] : {std::pair{300, 60}, {0, 0}, {630, 60}}) pressAt(x, y);
    EXPECT_TRUE(fake.log.calls.empty());
}

TEST_F(AutomenuTest, SwitchedOnOnlyTheHotZoneActivatesTheBarAndTypesF10Down) {
    QTest::mouseClick(tog, Qt::LeftButton);
    struct Case {
        int x, y;
        Qt::MouseButton button;
        bool opens;
    };
    // The rows straddle the edges of the zone. Across, 615 twips is pixel 41 and opens while 630
    // is pixel 42 and does not; down, 120 is pixel 8 and opens while 135 is pixel 9 and does not.
    const Case cases[] = {
        {300, 60, Qt::LeftButton, true},   {615, 120, Qt::LeftButton, true},
        {300, 60, Qt::RightButton, true},  {630, 60, Qt::LeftButton, false},
        {300, 135, Qt::LeftButton, false}, {300, 150, Qt::LeftButton, false},
    };
    for (const auto& c : cases) {
        fake.log.clear();
        pressAt(c.x, c.y, c.button);
        // The bar has to be active before the keys go out, or they would land in another window.
        const std::vector<std::string> opened{"SetActiveWindow " + barId,
                                              "Send " + keys("{F10}{DOWN}")};
        EXPECT_EQ(fake.log.calls, c.opens ? opened : std::vector<std::string>{})
            << c.x << "," << c.y;
    }
}

TEST_F(AutomenuTest, MovingOrReleasingAloneDoesNothing) {
    QTest::mouseClick(tog, Qt::LeftButton);
    // Pixel 20,4 is the point 300,60 in twips, inside the hot zone, so only the missing press
    // explains the silence.
    QTest::mouseMove(label5, QPoint(20, 4));
    QTest::mouseRelease(label5, Qt::LeftButton, {}, QPoint(20, 4));
    EXPECT_TRUE(fake.log.calls.empty());
}

// What "{F10}{DOWN}" does once it reaches the active bar.
struct MenuKeysTest : AutomenuTest {
    QMenu* options = bar.menu("Options");
    QMenuBar* menuBar = bar.menuBar();

    void SetUp() override {
        // The base must run first: it checks the controls and clears the log.
        AutomenuTest::SetUp();
        options->setTitle("11:30 AM");
        bar.show();
        bar.activateWindow();
        // Keys sent to a window that is not active would not follow the normal focus path.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
        QApplication::processEvents();
    }
    void TearDown() override {
        // A menu left open would keep its popup grab into the next test.
        options->hide();
        bar.hide();
    }
};

TEST_F(MenuKeysTest, F10SelectsTheMenuBarAndDownDropsTheOptionsMenu) {
    // The key goes to the window and not to a chosen widget, so Qt routes it as it would a real
    // key press.
    QTest::keyClick(bar.windowHandle(), Qt::Key_F10);
    EXPECT_EQ(menuBar->activeAction(), options->menuAction());
    EXPECT_TRUE(menuBar->hasFocus());
    // F10 alone selects the entry without dropping it; that takes the Down key.
    EXPECT_FALSE(options->isVisible());

    QTest::keyClick(bar.windowHandle(), Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, 2000));
    EXPECT_TRUE(fake.log.calls.empty());
}

TEST_F(MenuKeysTest, ASecondF10LeavesTheMenuBar) {
    // Remembered so that the end of the test can show the focus went back to the same widget.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(bar.windowHandle(), Qt::Key_F10);
    ASSERT_EQ(menuBar->activeAction(), options->menuAction());
    QTest::keyClick(bar.windowHandle(), Qt::Key_F10);
    EXPECT_EQ(menuBar->activeAction(), nullptr);
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), focus);
}

}  // namespace
}  // namespace ks::bar
