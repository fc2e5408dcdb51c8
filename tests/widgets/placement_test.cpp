// SPDX-License-Identifier: GPL-3.0-or-later
#include "bar/placement.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <functional>

#include "app/button_bar.h"
#include "platform/units.h"
#include "tests/support/fake_platform.h"

namespace ks::bar {
namespace {

// Checks how the bar floats above other windows or sinks below them, how it goes to its home place
// on the screen, and what happens when the editor is not running. Commands are triggered on the
// real bar, and the fakes write their calls to one shared log, which gives the order of
// restacking, finding the editor and activating it. The message boxes pass through a probe, so a
// test can look at the bar at the moment a box comes up. Positions are worked out in twips and
// compared in pixels, 15 twips to a pixel.
const test::ShownBox kOffer{"Write is not running. Do you want to run it?", 52, "Keystrip/Write"};

// Message boxes that can look at the bar at the moment a box is shown.
struct ProbeBoxes : platform::MessageBoxes {
    explicit ProbeBoxes(test::FakeMessageBoxes& f) : fake(f) {}
    test::FakeMessageBoxes& fake;
    std::function<void()> onShow;
    // The hook runs before the fake records and answers the box, so it sees the bar as it stands
    // when the offer is made. An unset hook is skipped, as calling an empty std::function throws.
    int MsgBox(const std::string& text, platform::MsgBoxStyle style,
               const std::string& title) override {
        if (onShow) onShow();
        return fake.MsgBox(text, style, title);
    }
    // Both overloads run the hook, so a box is seen whichever kind of text it is given.
    int MsgBox(const std::u32string& text, platform::MsgBoxStyle style,
               const std::string& title) override {
        if (onShow) onShow();
        return fake.MsgBox(text, style, title);
    }
};

struct PlacementTest : ::testing::Test {
    test::FakePlatform fake;
    ProbeBoxes boxes{fake.msg};
    // The parts are given by position. Only the message boxes differ from the fake's own set: the
    // probe stands in their place. The bar is built on this object, so it has to be declared
    // before the bar.
    platform::Platform os{fake.user,    fake.keys,   fake.kernel,  fake.shell,
                          fake.session, boxes,       fake.clock,   fake.clipboard,
                          fake.pump,    fake.screen, fake.program, fake.files};
    app::ButtonBar bar{os, std::make_shared<timed::ClockText>(fake.clock)};
    QAction* flt = bar.item("Float");
    QAction* sink = bar.item("Sink");
    // The log writes the window handle as a decimal number, so the expected calls are put together
    // with this text. Asking for winId() also makes Qt create the native window if there is none
    // yet.
    std::string barId = std::to_string(static_cast<platform::Hwnd>(bar.winId()));

    void SetUp() override {
        ASSERT_NE(flt, nullptr);
        ASSERT_NE(sink, nullptr);
        // Drops whatever was logged while the bar was built, so the tests can compare the whole
        // log.
        fake.log.clear();
    }
    // Puts both captions into one string with a star after a checked one: "&Floating Bar* Sin&k
    // Bar" means floating is checked and sunk is not.
    std::string state() const {
        return flt->text().toStdString() + (flt->isChecked() ? "*" : "") + " " +
               sink->text().toStdString() + (sink->isChecked() ? "*" : "");
    }
    std::vector<std::string> calls() const { return fake.log.calls; }
};

TEST_F(PlacementTest, StartsFloatingWithTheDesignCaptions) {
    // The mnemonic of the second item is K at the start; once a command has set the captions it is
    // S, as the next tests expect.
    EXPECT_EQ(state(), "&Floating Bar* Sin&k Bar");
}

TEST_F(PlacementTest, SinkThenFloatRestacksWithoutMovingAndHandsTheKeyboardBack) {
    bar.move(120, 40);
    // Taken before both commands, so the comparison at the end covers sinking and floating alike.
    const QRect before = bar.geometry();

    sink->trigger();
    EXPECT_EQ(state(), "&Float Bar &Sunk Bar*");
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"setWindowPos " + barId + " 1 0 0 0 0 67",
                                        "FindWindow MSWRITE_MENU 0", "SetActiveWindow 42"}));
    fake.log.clear();

    flt->trigger();
    EXPECT_EQ(state(), "&Floating Bar* &Sink Bar");
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"setWindowPos " + barId + " -1 0 0 0 0 3",
                                        "FindWindow MSWRITE_MENU 0", "SetActiveWindow 42"}));
    EXPECT_EQ(bar.geometry(), before);
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(PlacementTest, EveryCommandAppliesItsStateAgain) {
    flt->trigger();  // already floating: a checked item's trigger would uncheck it
    flt->trigger();
    EXPECT_EQ(state(), "&Floating Bar* &Sink Bar");
    sink->trigger();
    sink->trigger();
    EXPECT_EQ(state(), "&Float Bar &Sunk Bar*");
    int restacks = 0;
    // rfind from position 0 asks whether the call begins with these words, and each match adds
    // one. Four triggers must give four restacks, even when the state asked for is already set.
    for (const auto& c : calls()) restacks += c.rfind("setWindowPos ", 0) == 0;
    EXPECT_EQ(restacks, 4);
}

TEST_F(PlacementTest, HomeReadsTheScreenAndTheOuterWidthNowAndKeepsTheStacking) {
    // The bar is sunk first because floating is its starting state; only so can the test tell that
    // going home leaves the stacking alone.
    sink->trigger();
    fake.log.clear();
    bar.move(3, 300);
    const QSize size = bar.size();
    // The width changes between two commands on the same bar, so a width remembered from the first
    // would put the second home in the wrong place.
    for (int screen : {9600, 15360}) {
        fake.screen.width = screen;
        bar.item("Op")->trigger();
        const QPoint home = homePosition(screen, units::twips(bar.frameGeometry().width()));
        EXPECT_EQ(bar.frameGeometry().topLeft(), QPoint(units::px(home.x()), -1)) << screen;
    }
    EXPECT_EQ(bar.size(), size);
    EXPECT_EQ(state(), "&Float Bar &Sunk Bar*");
    EXPECT_EQ(fake.log.find("setWindowPos"), -1);
    // Index 1 is the second entry of the log: only one call, the search for the editor, may come
    // before the first activation.
    EXPECT_EQ(fake.log.find("SetActiveWindow 42"), 1);
}

TEST(MoveHome, ABarOf810TwipsGoesHomeTo8548OnA9600TwipScreen) {
    QWidget bar;
    bar.setFixedSize(units::px(810), units::px(6375));
    bar.move(200, 300);
    // The sum works only if no frame adds to the width: 9600 - 810 - 242 = 8548 twips.
    ASSERT_EQ(units::twips(bar.frameGeometry().width()), 810);
    moveHome(bar, 9600);
    EXPECT_EQ(bar.frameGeometry().topLeft(), QPoint(units::px(8548), units::px(-15)));
    EXPECT_EQ(bar.size(), QSize(54, 425));
}

// The load places the bar before its first show, when it has not yet taken the size of its
// layout: a window manager that gives it no frame leaves it where the load put it.
TEST_F(PlacementTest, TheLoadPutsTheBarHomeByTheWidthOfItsLayout) {
    fake.screen.width = 9600;
    ASSERT_TRUE(bar.load(""));
    EXPECT_EQ(bar.width(), 54);  // 810 twips, not the size of a window never laid out
    const int outer = units::twips(bar.frameGeometry().width());
    // The sum is written out instead of calling homePosition, so the two can be held against each
    // other.
    EXPECT_EQ(bar.frameGeometry().topLeft(), QPoint(units::px(9600 - outer - 242), -1));
}

TEST_F(PlacementTest, WithoutTheEditorTheBarChangesFirstAndTheOfferFollows) {
    fake.editorRunning(false);
    fake.screen.width = 9600;
    struct Case {
        const char* item;
        const char* stateAtOffer;
        const char* restack;  // insert-after and flags, or none
    };
    // The rows build on each other: the last expects the stacking that the Float row left behind.
    const Case cases[] = {
        {"Sink", "&Float Bar &Sunk Bar*", " 1 0 0 0 0 67"},
        {"Float", "&Floating Bar* &Sink Bar", " -1 0 0 0 0 3"},
        {"Op", "&Floating Bar* &Sink Bar", nullptr},
    };
    for (const auto& c : cases) {
        fake.log.clear();
        fake.msg.shown.clear();
        // Moves the bar away from home, so that the Op row has a real move to show.
        bar.move(5, 5);
        std::string seen;
        QPoint seenAt;
        boxes.onShow = [&] {
            seen = state();
            seenAt = bar.frameGeometry().topLeft();
        };
        bar.item(c.item)->trigger();
        EXPECT_EQ(fake.msg.shown, (std::vector<test::ShownBox>{kOffer})) << c.item;
        EXPECT_EQ(seen, c.stateAtOffer) << c.item;
        if (c.restack) {
            // Index 0 means the restack was the first call logged, ahead of the search for the
            // editor and the offer.
            EXPECT_EQ(fake.log.find("setWindowPos " + barId + c.restack), 0) << c.item;
        } else {
            const QPoint home = homePosition(9600, units::twips(bar.frameGeometry().width()));
            // The place was noted while the box was up, so the bar must already have been home by
            // then.
            EXPECT_EQ(seenAt, QPoint(units::px(home.x()), -1));
        }
        EXPECT_EQ(fake.log.find("SetActiveWindow"), -1) << c.item;
        EXPECT_TRUE(fake.keys.sent.empty());
    }
}

}  // namespace
}  // namespace ks::bar
