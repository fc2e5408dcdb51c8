// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "app/button_bar.h"
#include "editor_link/editor_link.h"
#include "tests/support/fake_platform.h"

namespace ks::timed {
namespace {

// Drives the clock shown in the "Options" menu title through a button bar built on a fake
// platform. SetUp puts the fake time at 13:05 before it loads the bar, so each test starts from
// the title " 1:05   ". The tests then move the time, fire the timer by hand or trigger the on and
// off items, and compare the outcome through expectOn and expectOff. Sent keys and the log are
// emptied last, so later checks see only what the test itself caused.
struct ClockTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<ClockText>(fake.clock)};

    void SetUp() override {
        setTime(13, 5);
        ASSERT_TRUE(bar.load(""));
        ASSERT_EQ(title(), " 1:05   ");
        fake.keys.sent.clear();
        fake.log.clear();
    }
    void setTime(int h, int m) {
        fake.clock.now.hour = h;
        fake.clock.now.minute = m;
    }
    QString title() { return bar.menu("Options")->title(); }
    QTimer* clk() { return bar.findChild<QTimer*>("Clk"); }
    // Raises the signal by its name through the meta-object, so a tick happens at once instead of
    // after 20 or 30 real seconds.
    void tick() { QMetaObject::invokeMethod(clk(), "timeout"); }
    QAction* on() { return bar.item("Clktog(0)"); }
    QAction* off() { return bar.item("Clktogf(1)"); }

    // Leaves the title to the caller, because a clock that is on may still show an older time
    // until its next tick.
    void expectOn(int interval) {
        EXPECT_TRUE(clk()->isActive());
        EXPECT_EQ(clk()->interval(), interval);
        EXPECT_EQ(on()->text(), "&Clock Is On");
        EXPECT_TRUE(on()->isChecked());
        EXPECT_EQ(off()->text(), "&Turn Clock Off");
        EXPECT_FALSE(off()->isChecked());
        EXPECT_TRUE(on()->isEnabled() && off()->isEnabled());
    }
    void expectOff() {
        EXPECT_FALSE(clk()->isActive());
        EXPECT_EQ(title(), "&Utility");
        EXPECT_EQ(on()->text(), "&Turn Clock On");
        EXPECT_FALSE(on()->isChecked());
        EXPECT_EQ(off()->text(), "Clock Is Off");
        EXPECT_TRUE(off()->isChecked());
        EXPECT_TRUE(on()->isEnabled() && off()->isEnabled());
    }
};

TEST_F(ClockTest, TicksRebuildTheTitleEvenWhileMinimized) {
    expectOn(20000);
    // Covers the edges of the 12-hour form: hour 0 shows as 12, 23 as 11, and 14 as 2 with a
    // leading space that keeps the width.
    struct At {
        int hour, minute;
        const char* text;
    };
    for (const At& at : {At{14, 10, " 2:10   "}, At{0, 0, "12:00   "}, At{12, 59, "12:59   "},
                         At{23, 1, "11:01   "}}) {
        setTime(at.hour, at.minute);
        tick();
        EXPECT_EQ(title(), at.text) << at.hour;
    }
    bar.setWindowState(Qt::WindowMinimized);
    setTime(9, 41);
    tick();
    EXPECT_EQ(title(), " 9:41   ");
    EXPECT_EQ(fake.log.find("SetActiveWindow"), -1);  // the clock never touches the editor
}

TEST_F(ClockTest, OffThenOnAgainShowsTheLastTextAtOnceAndRunsAtThirtySeconds) {
    off()->trigger();
    expectOff();
    EXPECT_GE(fake.log.find("SetActiveWindow 42"), 0);
    fake.log.clear();

    setTime(16, 45);
    on()->trigger();
    EXPECT_EQ(title(), " 1:05   ");  // stale, not built afresh
    expectOn(30000);
    EXPECT_GE(fake.log.find("SetActiveWindow 42"), 0);
    tick();
    EXPECT_EQ(title(), " 4:45   ");

    // The item of the state already in force repeats its steps.
    setTime(17, 0);
    // The fake time is 17:00 here, yet the title stays at 4:45: only a tick builds new text.
    on()->trigger();
    EXPECT_EQ(title(), " 4:45   ");
    expectOn(30000);
    off()->trigger();
    off()->trigger();
    expectOff();
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(ClockTest, SwitchingWithTheEditorMissingChangesTheClockAndOffers) {
    fake.editorRunning(false);
    fake.msg.answers = {platform::IDYES};
    off()->trigger();
    expectOff();
    on()->trigger();
    expectOn(30000);
    // Each of the two switches shows its own box; the assert also keeps shown[1] within range.
    ASSERT_EQ(fake.msg.shown.size(), 2u);
    EXPECT_EQ(fake.msg.shown[1].text, editor_link::kNotRunning);
    EXPECT_EQ(title(), " 1:05   ");
}

TEST_F(ClockTest, CtrlOAndCtrlCWhileTheBarHasTheKeyboard) {
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QApplication::setActiveWindow(&bar);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Ctrl+O turns the clock off and Ctrl+C turns it on again, at the 30000 ms interval that the
    // menu item also gives.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    expectOff();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    expectOn(30000);
}

}  // namespace
}  // namespace ks::timed
