// SPDX-License-Identifier: GPL-3.0-or-later
// The bar driving another editor than write.exe: the editor's window class, its keys, the
// controls of the commands it lacks, and the choice kept for the next start.
#include "app/editor_choice.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/button_bar.h"
#include "tests/support/environment_guard.h"
#include "tests/support/fake_platform.h"

namespace ks::app {
namespace {

using test::keys;

// SetUp points XDG_CONFIG_HOME at a fresh temporary directory for each test, so the settings file
// read and written by chooseEditor is kswrite/settings.conf under home. The bar is a member and is
// therefore built before SetUp runs; tests that depend on the kept choice must do their work in
// the body.
struct EditorChoiceTest : ::testing::Test {
    test::EnvironmentGuard config{"XDG_CONFIG_HOME"};
    QTemporaryDir home;
    test::FakePlatform fake;
    // Declared after fake, because the bar is built from fake.os and fake.clock; the reverse order
    // of destruction also takes the bar down first.
    ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    }
    // Switches the bar to the named profile and registers a window of that profile's class with
    // handle 60, so the editor counts as running. A failed ASSERT here leaves this helper, not the
    // calling test.
    void drive(const char* name) {
        const auto* p = editor_link::profile(name);
        ASSERT_NE(p, nullptr);
        bar.useEditor(*p);
        fake.user.windows[p->windowClass] = 60;
    }
    QPushButton* button(const QString& name) { return bar.findChild<QPushButton*>(name); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
};

TEST_F(EditorChoiceTest, ButtonsTypeTheChosenEditorsKeys) {
    drive("abiword");
    EXPECT_EQ(bar.findChild<QLabel*>("Label1")->text(), "Abiword");
    click("Command1(16)");
    click("Command1(2)");
    click("Command1(41)");
    // One hand-over per click, in click order. The last is two chords in one string: Ctrl+A and
    // then Ctrl+C.
    EXPECT_EQ(fake.keys.sent, (std::vector<std::string>{keys("^b"), keys("^s"), keys("^a^c")}));
    EXPECT_EQ(fake.user.active, 60u);
    EXPECT_EQ(button("NewFile")->toolTip(),
              "New document (File, New); starts AbiWord when it is not running");
}

TEST_F(EditorChoiceTest, LackingCommandsAreDisabledAndSayWhy) {
    drive("libreoffice");
    for (const char* name : {"Command1(34)", "Command1(38)", "Command1(29)", "Command1(5)"}) {
        QPushButton* b = button(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->isEnabled()) << name;
        EXPECT_EQ(b->toolTip(), "LibreOffice Writer has no such command: this does nothing there")
            << name;
        // A click on a disabled button is swallowed by Qt; the check after the loops that nothing
        // was sent covers these clicks too.
        click(name);
    }
    for (const char* name : {"Maximize", "Port", "Land"}) {
        ASSERT_NE(bar.item(name), nullptr) << name;
        EXPECT_FALSE(bar.item(name)->isEnabled()) << name;
        bar.item(name)->trigger();  // a disabled item does nothing
    }
    EXPECT_TRUE(fake.keys.sent.empty());
    EXPECT_TRUE(button("Command1(16)")->isEnabled());
    EXPECT_TRUE(bar.item("Float")->isEnabled());

    // Back to write.exe: every button serves again, with its own tooltip.
    drive("write");
    EXPECT_TRUE(button("Command1(34)")->isEnabled());
    EXPECT_EQ(button("Command1(38)")->toolTip(), "Save the document on drive A:");
    EXPECT_TRUE(bar.item("Maximize")->isEnabled());
    click("Command1(38)");
    // Nothing had been sent before this click, so the whole vector is this one script.
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("%(FA)%(N){HOME}A:~")});
}

TEST_F(EditorChoiceTest, AutoSaveSavesAsTheEditorSaves) {
    drive("abiword");
    ASSERT_TRUE(bar.load(""));
    // Whatever the load typed is dropped, leaving the timer's keys alone to be compared.
    fake.keys.sent.clear();
    auto* timer = bar.findChild<QTimer*>(arrayName("Savetimer", 1));
    // Fires the timer's signal directly instead of waiting for it. Five timeouts give exactly one
    // save.
    for (int i = 0; i < 5; ++i) QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(fake.keys.sent, std::vector<std::string>{keys("^s")});
}

TEST_F(EditorChoiceTest, TheLoadStartsTheChosenEditorWithTheDocument) {
    drive("abiword");
    // Takes away the window that drive registered, so the load finds no editor and has to launch
    // one.
    fake.user.windows.clear();
    ASSERT_TRUE(bar.load("letter.abw"));
    // Two launches are expected, and the document's name is on the second.
    ASSERT_EQ(fake.kernel.launched.size(), 2u);
    EXPECT_EQ(fake.kernel.launched[1], (std::pair<std::string, int>{"abiword letter.abw", 3}));
}

TEST_F(EditorChoiceTest, TheMenuChoiceIsMarkedAndKeptForTheNextStart) {
    EXPECT_STREQ(chooseEditor("").name, "write");  // nothing kept yet
    QAction* abiword = bar.item(arrayName("Editor", 1));
    ASSERT_NE(abiword, nullptr);
    EXPECT_FALSE(abiword->isChecked());
    abiword->trigger();
    EXPECT_TRUE(abiword->isChecked());
    // The editor items exclude one another: marking item 1 takes the mark off item 0.
    EXPECT_FALSE(bar.item(arrayName("Editor", 0))->isChecked());
    EXPECT_STREQ(bar.editor().profile().name, "abiword");
    // An empty argument means no choice on the command line, so this answer can come only from
    // what the trigger stored.
    EXPECT_STREQ(chooseEditor("").name, "abiword");
    EXPECT_TRUE(QFile::exists(home.filePath("kswrite/settings.conf")));

    // The command line's choice wins, and is kept in its turn.
    EXPECT_STREQ(chooseEditor("libreoffice").name, "libreoffice");
    // Had the call above not stored its choice, this would still give abiword.
    EXPECT_STREQ(chooseEditor("").name, "libreoffice");
}

TEST_F(EditorChoiceTest, AnUnknownKeptNameFallsBackToWrite) {
    // QFile creates a file but not its directory, so the directory comes first.
    QDir(home.path()).mkpath("kswrite");
    QFile f(home.filePath("kswrite/settings.conf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[General]\neditor=wordstar\n");
    // Closing flushes the text to disk before chooseEditor reads it.
    f.close();
    EXPECT_STREQ(chooseEditor("").name, "write");
}

}  // namespace
}  // namespace ks::app
