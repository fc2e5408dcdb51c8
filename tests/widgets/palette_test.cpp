// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "app/button_bar.h"
#include "editor_link/editor_link.h"
#include "platform/cp1252.h"
#include "tests/support/fake_platform.h"

namespace ks::text_insertion {
namespace {

using test::keys;

// Checks that the special characters in the bar's three palette menus have the right names,
// captions and order, and that choosing one types the right bytes into the editor. Items are
// looked up on the real bar and triggered, and the fake keyboard records what was sent. One table
// of expected items serves the menu test, the typing test and the test with the editor missing.
// Two items type a script of keys instead of a single character and are checked separately.
// Further tests cover index numbers that occur in two arrays and the shortcuts for the two
// bullets.
struct PaletteTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

    // A missing item is recorded as a failure under its name, but the test goes on with a null
    // pointer; that is why click() checks before it triggers.
    QAction* item(const QString& name) {
        QAction* a = bar.item(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        return a;
    }
    // What one click of the item typed, one line per Send.
    std::vector<std::string> click(const QString& name) {
        // Emptied first, so the result holds only what this one click sent.
        fake.keys.sent.clear();
        if (QAction* a = item(name)) a->trigger();
        return fake.keys.sent;
    }
};

struct Expected {
    const char* name;
    const char* caption;  // UTF-8, as the menu shows it
    // Null marks an item that sends a script; the byte test skips it and ScriptItems checks it.
    const char* bytes;    // cp1252, what is typed
};

// The three palettes in menu order, with the bytes each item types.
const std::vector<Expected>& allItems() {
    // The order counts, because the menu test compares position by position. The indexes run 0 to
    // 11 in Ansy, 11 to 20 in Ansya and 20 to 40 in Ansyb, 43 items in all, so 11 and 20 each
    // occur twice. A caption may hold more than is typed: Ansya(14) shows "¼ (1/4)" and types the
    // one byte BC.
    static const std::vector<Expected> items = {
        {"Ansy(0)", "\u00A9", "\xA9"},
        {"Ansy(1)", "\u00AE", nullptr},  // a script: checked on its own
        {"Ansy(2)", "\u00B6", "\xB6"},
        {"Ansy(3)", "\u00A7", "\xA7"},
        {"Ansy(4)", "\u00A2", "\xA2"},
        {"Ansy(5)", "\u00A3", "\xA3"},
        {"Ansy(6)", "\u00A5", "\xA5"},
        {"Ansy(7)", "\u00AB", "\xAB"},
        {"Ansy(8)", "\u00BB", "\xBB"},
        {"Ansy(9)", " \u00B7 SmBlt", "\xB7"},
        {"Ansy(10)", " \u25AF LgBlt", nullptr},
        {"Ansy(11)", "TM", "\x99"},
        {"Ansya(11)", "e\u00B9", "\xB9"},
        {"Ansya(12)", "e\u00B2", "\xB2"},
        {"Ansya(13)", "e\u00B3", "\xB3"},
        {"Ansya(14)", "\u00BC (1/4)", "\xBC"},
        {"Ansya(15)", "\u00BD (1/2)", "\xBD"},
        {"Ansya(16)", "\u00BE (3/4)", "\xBE"},
        {"Ansya(17)", "\u00B1", "\xB1"},
        {"Ansya(18)", "\u00D7", "\xD7"},
        {"Ansya(19)", "-\u00F7-", "\xF7"},
        {"Ansya(20)", "x\u00B0 (deg)", "\xB0"},
        {"Ansyb(20)", "\u00C0", "\xC0"},
        {"Ansyb(21)", "\u00E0", "\xE0"},
        {"Ansyb(22)", "\u00C2", "\xC2"},
        {"Ansyb(23)", "\u00E2", "\xE2"},
        {"Ansyb(24)", "\u00C4", "\xC4"},
        {"Ansyb(25)", "\u00E4", "\xE4"},
        {"Ansyb(26)", "\u00C6", "\xC6"},
        {"Ansyb(27)", "\u00E6", "\xE6"},
        {"Ansyb(28)", "\u00C8", "\xC8"},
        {"Ansyb(29)", "\u00E8", "\xE8"},
        {"Ansyb(30)", "\u00C9", "\xC9"},
        {"Ansyb(31)", "\u00E9", "\xE9"},
        {"Ansyb(32)", "\u00CA", "\xCA"},
        {"Ansyb(33)", "\u00EA", "\xEA"},
        {"Ansyb(34)", "\u00D1", "\xD1"},
        {"Ansyb(35)", "\u00F1", "\xF1"},
        {"Ansyb(36)", "\u00D6", "\xD6"},
        {"Ansyb(37)", "\u00F6", "\xF6"},
        {"Ansyb(38)", "\u00DC", "\xDC"},
        {"Ansyb(39)", "\u00FC", "\xFC"},
        {"Ansyb(40)", "\u00DF", "\xDF"},
    };
    return items;
}

// The three menus are read one after the other into one list, which is compared whole, so a
// missing, extra or swapped item fails the test.
TEST_F(PaletteTest, SubmenusHoldTheirItemsInIndexOrder) {
    QStringList names, captions;
    for (const char* menu : {"mark", "num", "Alp"})
        for (QAction* a : bar.menu(menu)->actions()) {
            names << a->objectName();
            captions << a->text();
            EXPECT_FALSE(a->isCheckable()) << a->objectName().toStdString();
        }
    QStringList expectedNames, expectedCaptions;
    for (const auto& e : allItems()) {
        expectedNames << e.name;
        expectedCaptions << QString::fromUtf8(e.caption);
    }
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(captions, expectedCaptions);
    // The undefined byte 0x81 of the large-bullet caption shows as the placeholder.
    EXPECT_TRUE(item("Ansy(10)")->text().contains(QChar(char16_t(cp1252::kPlaceholder))));
}

TEST_F(PaletteTest, EveryItemTypesExactlyItsBytesIntoTheActivatedEditor) {
    for (const auto& e : allItems()) {
        if (!e.bytes) continue;
        // The log is emptied for each item, or the search below would find the activation made for
        // an earlier one.
        fake.log.clear();
        EXPECT_EQ(click(e.name), std::vector<std::string>{test::text(e.bytes)}) << e.name;
        const int activated = fake.log.find("SetActiveWindow 42");
        EXPECT_GE(activated, 0) << e.name;
        // The search starts at the activation, so the keys must have been sent after it. A Send
        // that came only before it gives -1 and fails.
        EXPECT_GT(fake.log.find("Send ", activated), activated) << e.name;
    }
    EXPECT_TRUE(fake.msg.shown.empty());
}

// Each expected list has a single entry, so even a script with several key combinations has to go
// out in one Send.
TEST_F(PaletteTest, ScriptItems) {
    // Reduce the font, the sign, enlarge it again, then a space in the normal size.
    EXPECT_EQ(click("Ansy(1)"),
              std::vector<std::string>{"<Alt c p >Alt <Alt C R >Alt \\xAE <Alt C E >Alt "
                                       "<Alt c p >Alt ' '"});
    // The large bullet is not typed as a character but sent as a key combination, whatever its
    // caption shows.
    EXPECT_EQ(click("Ansy(10)"), std::vector<std::string>{"<Ctrl w >Ctrl"});
    EXPECT_EQ(click("Ansy(9)"), std::vector<std::string>{"\\xB7"});
    EXPECT_EQ(click("Ansy(11)"), std::vector<std::string>{"\\x99"});
}

// The array's name and the index together pick the character: 11 gives 99 in Ansy but B9 in Ansya,
// and 20 gives B0 in Ansya but C0 in Ansyb. A lookup by index alone would mix them up.
TEST_F(PaletteTest, TheIndexIsReadPerArray) {
    EXPECT_EQ(click("Ansy(11)"), std::vector<std::string>{"\\x99"});
    EXPECT_EQ(click("Ansya(11)"), std::vector<std::string>{"\\xB9"});
    EXPECT_EQ(click("Ansya(20)"), std::vector<std::string>{"\\xB0"});
    EXPECT_EQ(click("Ansyb(20)"), std::vector<std::string>{"\\xC0"});
}

TEST_F(PaletteTest, EditorMissingMakesTheOfferAndTypesNothing) {
    fake.editorRunning(false);
    // One Yes for each item, as every click makes its own offer.
    fake.msg.answers.assign(allItems().size(), platform::IDYES);
    // Triggers directly instead of through click(), which would empty the record of sent keys each
    // time and leave the check below to cover only the last item.
    for (const auto& e : allItems()) item(e.name)->trigger();
    EXPECT_TRUE(fake.keys.sent.empty());
    const test::ShownBox offer{editor_link::kNotRunning, 52, "Keystrip/Write"};
    EXPECT_EQ(fake.msg.shown, std::vector<test::ShownBox>(allItems().size(), offer));
    // The editor was started each time, but nothing is typed into it afterwards.
    EXPECT_EQ(fake.kernel.launched.size(), allItems().size());
    EXPECT_EQ(fake.log.find("SetActiveWindow"), -1);
}

TEST_F(PaletteTest, CtrlBAndCtrlLTypeTheBulletsWhileTheBarHasTheKeyboard) {
    bar.load("");
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // A window shortcut fires only while its window is active, so the bar is made active before
    // any key is sent.
    QApplication::setActiveWindow(&bar);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    fake.keys.sent.clear();
    // The key goes to whichever widget has the focus and not to the action, so the shortcut has to
    // be found by Qt itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(fake.keys.sent, (std::vector<std::string>{"\\xB7", "<Ctrl w >Ctrl"}));
    // With this context the two keys belong to the bar's own window and do not act from the
    // program's other windows.
    EXPECT_EQ(item("Ansy(9)")->shortcutContext(), Qt::WindowShortcut);
    EXPECT_EQ(item("Ansy(10)")->shortcutContext(), Qt::WindowShortcut);
}

}  // namespace
}  // namespace ks::text_insertion
