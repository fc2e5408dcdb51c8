// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <regex>

#include "app/button_bar.h"
#include "commands/commands.h"
#include "tests/support/fake_platform.h"

namespace ks::commands {
namespace {

using test::keys;
using Calls = std::vector<std::string>;

// The fake platform writes its calls as text into one log, so a test can compare the complete
// sequence, order included, rather than look for single effects.
struct ExitsTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

    // Drops whatever building the bar logged, so that a test's first entry comes from its own
    // action.
    void SetUp() override { fake.log.clear(); }
    void click(const char* button) {
        QTest::mouseClick(bar.findChild<QPushButton*>(button), Qt::LeftButton);
    }
    const Calls& calls() const { return fake.log.calls; }
};

// The log form of a message box: its style number, its title in brackets, then its text.
const std::string kOffer =
    "MsgBox 52 [Keystrip/Write] Write is not running. Do you want to run it?";

TEST_F(ExitsTest, XpbEndsTheBarAlone) {
    click("Command2");
    EXPECT_EQ(calls(), Calls{"End"});
}

TEST_F(ExitsTest, BothExitsSendTheEditorsExitToTheActiveEditorThenEnd) {
    // Xboth is a button and Exitboth a menu item. With the editor running they do the same; the
    // next test shows where they part.
    for (const char* how : {"Xboth", "Exitboth"}) {
        fake.log.clear();
        if (std::string(how) == "Xboth")
            click(how);
        else
            bar.item(how)->trigger();
        EXPECT_EQ(calls(), (Calls{"FindWindow MSWRITE_MENU 0", "SetActiveWindow 42",
                                  "Send " + keys("%(FX)"), "End"}))
            << how;
    }
}

TEST_F(ExitsTest, WithoutTheEditorXBothOffersAndEndsEitherWayExitbothEndsSilently) {
    // No answer is queued for the first click, and the log goes from the offer straight to End
    // with no launch.
    fake.editorRunning(false);
    click("Xboth");
    EXPECT_EQ(calls(), (Calls{"FindWindow MSWRITE_MENU 0", kOffer, "End"}));

    fake.log.clear();
    // Yes launches the editor, yet the bar still ends and types no exit keys into it.
    fake.msg.answers = {platform::IDYES};
    click("Xboth");
    EXPECT_EQ(calls(),
              (Calls{"FindWindow MSWRITE_MENU 0", kOffer, "WinExec 'write.exe' 3", "End"}));

    fake.log.clear();
    bar.item("Exitboth")->trigger();
    EXPECT_EQ(calls(), (Calls{"FindWindow MSWRITE_MENU 0", "End"}));
}

TEST_F(ExitsTest, ExitWindowsRefusedShowsTheMessageAndEverythingGoesOn) {
    // A result of 0 stands for a refused shutdown: the bar reports it and stays up.
    fake.session.result = 0;
    bar.item("Exwin")->trigger();
    EXPECT_EQ(calls(), (Calls{"ExitWindows 0 0",
                              "MsgBox 0 [Keystrip/Write 4.2] Another application is not ready "
                              "to shut down."}));
    EXPECT_FALSE(fake.program.ended);

    fake.log.clear();
    // When the shutdown is accepted the bar neither shows a box nor ends itself; the single call
    // is the whole log.
    fake.session.result = 1;
    bar.item("Exwin")->trigger();
    EXPECT_EQ(calls(), Calls{"ExitWindows 0 0"});
}

TEST_F(ExitsTest, ClearClipboardLeavesTheEditorAlone) {
    bar.item("ClrClp")->trigger();
    EXPECT_EQ(calls(), Calls{"ClipboardClear"});
    EXPECT_EQ(fake.clipboard.cleared, 1);
}

TEST_F(ExitsTest, AboutNamesVersion45UnderTheProgramTitleThenSwitchesBack) {
    bar.item("Aboutdialog")->trigger();
    ASSERT_EQ(fake.msg.shown.size(), 1u);
    const test::ShownBox& box = fake.msg.shown[0];
    EXPECT_EQ(box.style, 64);
    EXPECT_EQ(box.title, "Keystrip/Write 4.2");
    // The pattern demands exactly two sentences: one starting with the version and free of further
    // full stops, then one more up to the closing full stop. The title says 4.2 while the text
    // says 4.5, and both are expected.
    EXPECT_TRUE(
        std::regex_match(box.text, std::regex("Keystrip/Write version 4\\.5[^.]*\\. [^.]+\\.")))
        << box.text;
    // The box is one call and the Alt+Tab after it the other.
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls().back(), "Send " + keys("%{TAB}"));
    EXPECT_FALSE(fake.program.ended);
}

TEST_F(ExitsTest, CommandItemsLeaveNoCheckMark) {
    // With an accepted shutdown Exwin raises no message in the loop. The fake merely records End,
    // so the items after Exitboth can still be triggered.
    fake.session.result = 1;
    for (const char* name : {"Exitboth", "Exwin", "ClrClp", "Aboutdialog", "Minboth", "Op"}) {
        bar.item(name)->trigger();
        bar.item(name)->trigger();
        EXPECT_FALSE(bar.item(name)->isChecked()) << name;
    }
}

}  // namespace
}  // namespace ks::commands
