// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app/button_bar.h"
#include "editor_link/editor_link.h"
#include "tests/support/fake_platform.h"

namespace ks::text_insertion {
namespace {

using Lines = std::vector<std::string>;

// Clicks the items of the bar's SmartQ array and checks what reaches the editor. Each test gets a
// fresh fake platform and a button bar built on it; a click triggers the item's action, and the
// effects are read back from what the fake recorded: the keys sent, the message boxes shown and an
// ordered log. These records grow from click to click, so a test that compares them item by item
// must clear them first.
constexpr const char* kHelp =
    "Smart Quotes are typographical quotes, and should be used whenever possible to make your "
    "documents look their best. The Sets will enter a left and right quote and put the "
    "insertion point between the two marks.";
constexpr const char* kUsing =
    "In American English, commas and periods always go inside the terminal quotation mark, "
    "except when a computer command is the quoted phrase. Colons and semicolons go outside; "
    "other marks depend upon context.";

struct SmartQTest : ::testing::Test {
    test::FakePlatform fake;
    // The bar is built from parts of the fake, so it must be declared after it.
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

    void click(int index) {
        QAction* a = bar.item(app::arrayName("SmartQ", index));
        // ASSERT returns from this helper only: a missing item skips the trigger, and the calling
        // test goes on.
        ASSERT_NE(a, nullptr) << index;
        a->trigger();
    }
};

TEST_F(SmartQTest, MenuOrderWithTwoSeparators) {
    QStringList shown;
    for (QAction* a : bar.menu("SmartQmen")->actions())
        shown << a->objectName() + "=" + (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(
        shown,
        (QStringList{"SmartQ(0)=\"Left/&Start Double Quotes",
                     "SmartQ(1)=Right/&Terminal Double Quotes\"", "SmartQ(2)='&Left Single Quote",
                     "SmartQ(3)=&Right Single Quote' (Apostrophe)", "SmartQ(4)=-",
                     "SmartQ(5)=\"&Double Set\"", "SmartQ(6)='S&ingle Set'", "SmartQ(7)=-",
                     "SmartQ(8)=Smart Quotes &Help", "SmartQ(9)=&Using Quotation Marks"}));
}

TEST_F(SmartQTest, MarksAndPairs) {
    // The doubled backslash stands for four plain characters, a backslash, x and two digits, not
    // for the byte itself.
    const std::pair<int, const char*> cases[] = {
        {0, "\\x93"},
        {1, "\\x94"},
        {2, "\\x91"},
        {3, "\\x92"},  // also the apostrophe
        // Both marks, then one Left to put the insertion point between them.
        {5, "\\x93 \\x94 {LEFT}"},
        {6, "\\x91 \\x92 {LEFT}"},
    };
    for (const auto& [index, typed] : cases) {
        fake.keys.sent.clear();
        fake.log.clear();
        click(index);
        EXPECT_EQ(fake.keys.sent, Lines{typed}) << index;
        EXPECT_EQ(fake.log.find("SetActiveWindow 42"), 1) << index;  // after the look-up
    }
    EXPECT_TRUE(fake.msg.shown.empty());
}

TEST_F(SmartQTest, HelpTextsAfterTheEditorIsActivated) {
    click(8);
    click(9);
    ASSERT_EQ(fake.msg.shown, (std::vector<test::ShownBox>{{kHelp, 48, "Keystrip/Write"},
                                                           {kUsing, 48, "Punctuate correctly!"}}));
    // The boxes were compared with the same constants, so a slip in a constant would show only in
    // these lengths.
    EXPECT_EQ(fake.msg.shown[0].text.size(), 209u);
    EXPECT_EQ(fake.msg.shown[1].text.size(), 205u);
    const int activated = fake.log.find("SetActiveWindow 42");
    ASSERT_GE(activated, 0);
    // The search starts at the activation, so a box logged before it would not count.
    EXPECT_GT(fake.log.find("MsgBox 48", activated), activated);
    EXPECT_TRUE(fake.keys.sent.empty());
}

TEST_F(SmartQTest, EditorMissingOffersAndShowsNoHelp) {
    fake.editorRunning(false);
    for (int i : {0, 5, 8, 9}) click(i);
    ASSERT_EQ(fake.msg.shown.size(), 4u);
    for (const auto& box : fake.msg.shown) EXPECT_EQ(box.text, editor_link::kNotRunning);
    EXPECT_TRUE(fake.keys.sent.empty());
}

}  // namespace
}  // namespace ks::text_insertion
