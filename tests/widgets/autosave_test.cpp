// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/button_bar.h"
#include "editor_link/editor_link.h"
#include "tests/support/fake_platform.h"

namespace ks::timed {
namespace {

struct AutoSaveTest : ::testing::Test {
    test::FakePlatform fake;
    // Built on fake.os and fake.clock, so it must stay declared after fake: members are
    // constructed in order and destroyed in reverse.
    app::ButtonBar bar{fake.os, std::make_shared<ClockText>(fake.clock)};

    void SetUp() override {
        ASSERT_TRUE(bar.load(""));
        fake.keys.sent.clear();
        fake.kernel.launched.clear();
        fake.log.clear();
    }
    QTimer* timer(int i) { return bar.findChild<QTimer*>(app::arrayName("Savetimer", i)); }
    // Choices 0 to 3 each have a Savetimer of the same index; choice 4 is Off and has none.
    void choose(int i) { bar.item(app::arrayName("SvTime", i))->trigger(); }
    // One minute of Savetimer i, through its real timeout signal.
    void tick(int i) { QMetaObject::invokeMethod(timer(i), "timeout"); }
    int saves() const {
        return static_cast<int>(
            std::count(fake.keys.sent.begin(), fake.keys.sent.end(), test::keys("%(FS)")));
    }
    // The ticks (1-based) of timer i at which a save was typed, out of n.
    std::vector<int> savesOver(int i, int n) {
        std::vector<int> at;
        for (int t = 1; t <= n; ++t) {
            const int before = saves();
            tick(i);
            if (saves() > before) at.push_back(t);
        }
        return at;
    }
};

// The saves are counted in minutes of these timers: a tick of any other length would save at
// another interval than the menu says.
TEST_F(AutoSaveTest, EverySaveTimerTicksOnceAMinuteWhicheverIsChosen) {
    for (int choice : {1, 0, 3, 2, 4, 1}) {
        choose(choice);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(timer(i)->interval(), 60000) << "Savetimer " << i << ", choice " << choice;
            EXPECT_FALSE(timer(i)->isSingleShot()) << i;
        }
    }
}

TEST_F(AutoSaveTest, DefaultSavesAtEveryFifthTick) {
    EXPECT_EQ(savesOver(1, 16), (std::vector<int>{5, 10, 15}));
    // savesOver lists a tick once even if it typed two saves, so the total of 3 also rules out
    // doubled saves.
    EXPECT_EQ(fake.keys.sent.size(), 3u);  // nothing but the saves
    // The editor is brought to the front before each save.
    const int activated = fake.log.find("SetActiveWindow 42");
    ASSERT_GE(activated, 0);
    EXPECT_GT(fake.log.find("Send", activated), activated);
    EXPECT_TRUE(fake.msg.shown.empty());
}

TEST_F(AutoSaveTest, SaveIsKeptForTheNextTickWhileTheEditorCannotBeActivated) {
    fake.user.refuseFocus = true;
    EXPECT_EQ(savesOver(1, 6), std::vector<int>{});
    fake.user.refuseFocus = false;
    // Tick 5 made the save due and it stayed due, so the seventh tick overall types it at once
    // instead of waiting for tick 10.
    EXPECT_EQ(savesOver(1, 1), std::vector<int>{1});
}

// A save the editor did not get whole (the focus went elsewhere, a key it could not type, the
// window gone) is tried again a minute later, and at every minute until it is typed.
TEST_F(AutoSaveTest, ASaveNotTypedWholeIsTriedAgainAtTheNextMinute) {
    for (const auto delivery : {platform::Delivery::FocusLost, platform::Delivery::NoKeycode,
                                platform::Delivery::ReceiverGone}) {
        choose(1);
        fake.keys.delivery = delivery;
        fake.log.clear();
        EXPECT_EQ(savesOver(1, 7), std::vector<int>{});
        int tries = 0;
        for (int at = fake.log.find("Send refused"); at >= 0;
             at = fake.log.find("Send refused", at + 1))
            ++tries;
        EXPECT_EQ(tries, 3);  // at the 5th, 6th and 7th minute
        fake.keys.delivery = platform::Delivery::Typed;
        EXPECT_EQ(savesOver(1, 6), (std::vector<int>{1, 6}));
    }
}

TEST_F(AutoSaveTest, EachChoiceSetsTimerTitleAndMarkAndHandsTheKeyboardBack) {
    const char* titles[] = {"AutoSa&ve 3 Minutes", "AutoSa&ve 5 Minutes", "AutoSa&ve 8 Minutes",
                            "AutoSa&ve 12 Minutes", "AutoSa&ve Is Off"};
    // The default, 1, comes last so that choosing it is a real change too.
    for (int choice : {0, 2, 3, 4, 1}) {
        fake.log.clear();
        choose(choice);
        EXPECT_EQ(bar.menu("asvn")->title(), titles[choice]) << choice;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(timer(i)->isActive(), i == choice) << choice;
        for (int i = 0; i <= 4; ++i)
            EXPECT_EQ(bar.item(app::arrayName("SvTime", i))->isChecked(), i == choice) << choice;
        EXPECT_GE(fake.log.find("SetActiveWindow 42"), 0) << choice;
    }
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(AutoSaveTest, ANewChoiceRestartsTheCount) {
    savesOver(1, 4);
    choose(0);
    // The four ticks already counted are dropped; carried over, they would bring the first save
    // before tick 3.
    EXPECT_EQ(savesOver(0, 7), (std::vector<int>{3, 6}));
    savesOver(0, 2);
    choose(0);  // the checked item again
    EXPECT_TRUE(bar.item("SvTime(0)")->isChecked());
    EXPECT_EQ(savesOver(0, 3), (std::vector<int>{3}));
    choose(3);
    EXPECT_EQ(savesOver(3, 24), (std::vector<int>{12, 24}));
    choose(2);
    EXPECT_EQ(savesOver(2, 8), (std::vector<int>{8}));
}

TEST_F(AutoSaveTest, ChoosingWithTheEditorMissingTakesEffectAndOffers) {
    fake.editorRunning(false);
    choose(4);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(timer(i)->isActive());
    EXPECT_EQ(bar.menu("asvn")->title(), "AutoSa&ve Is Off");
    EXPECT_EQ(fake.msg.shown,
              (std::vector<test::ShownBox>{{editor_link::kNotRunning, 52, "Keystrip/Write"}}));
}

TEST_F(AutoSaveTest, NoTickCountsWhileTheBarIsMinimized) {
    savesOver(1, 2);
    bar.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(bar.isMinimized());
    EXPECT_TRUE(savesOver(1, 10).empty());
    // The two ticks before minimizing are in this log as well: a tick with no save due does not
    // look for the editor either.
    EXPECT_EQ(fake.log.find("FindWindow"), -1);
    bar.setWindowState(Qt::WindowNoState);
    // Two ticks before and three after make five; the ten between neither count nor reset the
    // count.
    EXPECT_EQ(savesOver(1, 3), (std::vector<int>{3}));
}

TEST_F(AutoSaveTest, EditorMissingAtASaveMomentIsRetriedAtTheNextTick) {
    fake.editorRunning(false);
    // Far more ticks than a 16-bit counter could hold, had it run on.
    EXPECT_TRUE(savesOver(1, 40000).empty());
    EXPECT_TRUE(fake.msg.shown.empty());
    EXPECT_TRUE(fake.kernel.launched.empty());
    fake.editorRunning(true);
    // The overdue save goes out at the first tick and the count restarts there, so the next comes
    // at 1 + 5 = 6.
    EXPECT_EQ(savesOver(1, 10), (std::vector<int>{1, 6}));
}

// A save falling due while a menu of the bar holds the keyboard grabbed waits for it to close,
// then is typed once.
TEST_F(AutoSaveTest, ASaveDueWhileAMenuIsOpenWaitsForItToCloseAndHappensOnce) {
    bar.show();
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    EXPECT_EQ(savesOver(1, 7), std::vector<int>{});
    // The put-off save looks again, twice, and still types nothing while the menu stays open.
    auto* putOff = bar.findChild<QObject*>(QStringLiteral("AutoSave"))->findChild<QTimer*>();
    ASSERT_NE(putOff, nullptr);
    QSignalSpy looked(putOff, &QTimer::timeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return looked.count() >= 2; }));
    EXPECT_EQ(saves(), 0);
    menu.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return saves() == 1; }));
    EXPECT_GE(fake.log.find("SetActiveWindow 42"), 0);
    // The next save comes a full interval later.
    EXPECT_EQ(savesOver(1, 5), std::vector<int>{5});
    EXPECT_EQ(saves(), 2);
}

}  // namespace
}  // namespace ks::timed
