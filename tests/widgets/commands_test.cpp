// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <functional>

#include "app/button_bar.h"
#include "tests/support/fake_platform.h"

namespace ks::commands {
namespace {

// Checks the menu items that size the editor window or choose the page orientation: the marks they
// leave in the menu, the keys they send and the order of both. The fixture builds its own platform
// from the fakes, with a probe in place of the window fake, so that a test can look at the bar at
// the very moment the editor is looked up. Window calls and key sends go into one shared log,
// which lets their order be compared. The box defined here is the offer expected when the editor
// is not running.
const test::ShownBox kOffer{"Write is not running. Do you want to run it?", 52, "Keystrip/Write"};

using test::keys;

// Looks at the bar whenever the editor is looked up or an offer is shown.
struct ProbeUser : test::FakeUser {
    explicit ProbeUser(test::CallLog& l) : FakeUser(l) {}
    std::function<void()> onLookUp;
    platform::Hwnd FindWindow(const std::string& className, std::uint32_t title) override {
        // The callback runs before the real look-up, so it sees the bar as it was when the search
        // began. The test for an empty one is needed because calling an empty std::function
        // throws.
        if (onLookUp) onLookUp();
        return FakeUser::FindWindow(className, title);
    }
};

struct CommandsTest : ::testing::Test {
    test::FakePlatform fake;
    // Members are built in this order because each needs the one before: the probe uses the fake's
    // log, the platform refers to the probe, and the bar refers to the platform.
    ProbeUser user{fake.log};
    platform::Platform os{user,         fake.keys,   fake.kernel,  fake.shell,
                          fake.session, fake.msg,    fake.clock,   fake.clipboard,
                          fake.pump,    fake.screen, fake.program, fake.files};
    app::ButtonBar bar{os, std::make_shared<timed::ClockText>(fake.clock)};

    void SetUp() override {
        // The bar searches through the probe and not through fake.user, so the probe needs its own
        // copy of the window table to find the editor.
        user.windows = fake.user.windows;
        fake.log.clear();
    }
    void editorRunning(bool running) {
        if (running)
            user.windows["MSWRITE_MENU"] = test::FakePlatform::kEditor;
        else
            user.windows.clear();
    }
    // Joins text and check state into one string, as in "&Portrait*" for a checked item, so one
    // comparison covers both.
    std::string mark(const char* name) const {
        QAction* a = bar.item(name);
        return a->text().toStdString() + (a->isChecked() ? "*" : "");
    }
    std::string sizeMarks() const {
        return mark("Minimize") + " | " + mark("Maximize") + " | " + mark("Restorewrite") + " | " +
               mark("Minboth");
    }
};

const std::string kMaximized =
    "Ico&nize Write | Write Is Ma&ximized* | &Restore Write (Window) | Minimi&ze Write and KS/W";
const std::string kIconized =
    "Write Is Ico&nized* | Ma&ximize Write | &Restore Write (Window) | Minimi&ze Write and KS/W";
const std::string kWindowed =
    "Ico&nize Write | Ma&ximize Write | W&rite Is &Windowed* | Minimi&ze Write and KS/W";

// F10 enters the menu bar, LEFT moves to the system menu, DOWN opens it and the letter picks the
// entry. They are four separate sends, so a refusal can end the walk between any two of them.
std::vector<std::string> walk(const char* letter) {
    return {keys("{F10}"), keys("{LEFT}"), keys("{DOWN}"), keys(letter)};
}

struct SizeCase {
    const char* item;
    std::string marks;
    std::vector<std::string> sent;
};

// The order matters: starting from maximized, the marks go to iconized, windowed, maximized and
// iconized again, so each case has to change what the one before it left. Restorewrite takes two
// walks, eight sends in all. Minboth comes last because it also minimizes the bar.
std::vector<SizeCase> sizeCases() {
    std::vector<std::string> restore = walk("x");
    for (auto& s : walk("r")) restore.push_back(s);
    return {{"Minimize", kIconized, walk("N")},
            {"Restorewrite", kWindowed, restore},
            {"Maximize", kMaximized, walk("X")},
            {"Minboth", kIconized, walk("N")}};
}

TEST_F(CommandsTest, SizeItemsStartAsTheEditorStartsMaximized) {
    EXPECT_EQ(sizeMarks(), kMaximized);
    EXPECT_EQ(mark("Port"), "&Portrait*");
    EXPECT_EQ(mark("Land"), "&Landscape");
}

TEST_F(CommandsTest, SizeItemsMarkTheChoiceThenWalkTheSystemMenuOfTheActiveEditor) {
    for (const auto& c : sizeCases()) {
        fake.log.clear();
        fake.keys.sent.clear();
        std::string marksAtLookUp;
        // Keeps the marks as they stand at the look-up. If no look-up took place the string would
        // stay empty and the comparison would fail.
        user.onLookUp = [&] { marksAtLookUp = sizeMarks(); };
        bar.item(c.item)->trigger();
        EXPECT_EQ(marksAtLookUp, c.marks) << c.item;
        EXPECT_EQ(sizeMarks(), c.marks) << c.item;
        EXPECT_EQ(fake.keys.sent, c.sent) << c.item;
        // Keys go to whichever window is active, so the activation must stand earlier in the log
        // than the sends.
        EXPECT_LT(fake.log.find("SetActiveWindow 42"), fake.log.find("Send ")) << c.item;
    }
}

// A walk whose first key cannot be typed stops there: the letter after it would land in the
// editor's text, not in a menu.
TEST_F(CommandsTest, SizeItemsStopAtTheFirstPieceNotTyped) {
    for (const platform::Delivery refusal :
         {platform::Delivery::NoKeycode, platform::Delivery::ReceiverGone,
          platform::Delivery::FocusLost}) {
        fake.keys.delivery = refusal;
        for (const char* item : {"Maximize", "Minimize", "Restorewrite", "Minboth"}) {
            fake.log.clear();
            bar.item(item)->trigger();
            int sends = 0;
            // A refused send is logged as "Send refused ...", so this prefix counts refused and
            // accepted sends alike. Even Restorewrite, with eight pieces, must stop at one.
            for (const std::string& call : fake.log.calls)
                if (call.starts_with("Send")) ++sends;
            EXPECT_EQ(sends, 1) << item << " " << static_cast<int>(refusal);
            EXPECT_GE(fake.log.find("Send refused " + keys("{F10}")), 0) << item;
        }
    }
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(CommandsTest, MinimizeBothIconizesTheBarBeforeTheEditorIsLookedUp) {
    bool minimizedAtLookUp = false;
    user.onLookUp = [&] { minimizedAtLookUp = bar.isMinimized(); };
    bar.item("Minboth")->trigger();
    EXPECT_TRUE(minimizedAtLookUp);
    EXPECT_TRUE(bar.isMinimized());
    EXPECT_EQ(fake.keys.sent, walk("N"));
}

TEST_F(CommandsTest, OrientationMarksFollowTheChoice) {
    bar.item("Land")->trigger();
    EXPECT_EQ(mark("Port") + " " + mark("Land"), "&Portrait &Landscape*");
    bar.item("Port")->trigger();
    EXPECT_EQ(mark("Port") + " " + mark("Land"), "&Portrait* &Landscape");
    bar.item("Port")->trigger();  // choosing the checked item keeps it checked
    EXPECT_EQ(mark("Port") + " " + mark("Land"), "&Portrait* &Landscape");
    // Orientation goes out as one string per choice, not as a walk. Choosing the checked item
    // sends its keys again, so three triggers leave three entries.
    EXPECT_EQ(fake.keys.sent,
              (std::vector<std::string>{keys("%(FRL){ENTER}"), keys("%(FRR){ENTER}"),
                                        keys("%(FRR){ENTER}")}));
}

TEST_F(CommandsTest, WithoutTheEditorTheMarksChangeFirstAndTheOfferFollows) {
    editorRunning(false);
    std::vector<SizeCase> cases = sizeCases();
    for (const auto& c : cases) {
        fake.log.clear();
        // Emptied for each case, so that comparing with a one-element list proves exactly one
        // offer per trigger.
        fake.msg.shown.clear();
        bar.item(c.item)->trigger();
        EXPECT_EQ(sizeMarks(), c.marks) << c.item;
        EXPECT_EQ(fake.msg.shown, (std::vector<test::ShownBox>{kOffer})) << c.item;
    }
    EXPECT_TRUE(bar.isMinimized());  // Minboth iconized the bar all the same
    bar.item("Land")->trigger();
    EXPECT_EQ(mark("Land"), "&Landscape*");
    EXPECT_EQ(fake.msg.shown.back().text, "Write is not running. Do you want to run it?");
    // The sent keys are not cleared anywhere in this test, so this covers all five triggers.
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_EQ(fake.log.find("SetActiveWindow"), -1);
}

}  // namespace
}  // namespace ks::commands
