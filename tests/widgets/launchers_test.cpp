// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "app/button_bar.h"
#include "editor_link/editor_link.h"
#include "launchers/run_box.h"
#include "tests/support/fake_platform.h"

namespace ks::launchers {
namespace {

using Boxes = std::vector<test::ShownBox>;
// The whole box a failed start has to show: text, style and title. Tests compare it field for
// field, so a change in any of the three fails them.
const test::ShownBox kNoStart{editor_link::kCantStart, 48, "Keystrip/Write 4.2"};

// Every test gets its own fake platform and its own bar. The fake is declared first because the
// bar is built from its os and clock; members are destroyed in reverse order, so the bar also goes
// before the fake it uses.
struct LaunchersTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

    // Looks the item up by name and triggers its action directly, with no menu opened. The ASSERT
    // leaves only this helper when the name is unknown; the calling test carries on and fails at
    // its own checks.
    void trigger(const char* name) {
        QAction* a = bar.item(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
};

TEST_F(LaunchersTest, EachItemStartsItsProgramAndTouchesNothingElse) {
    const struct {
        const char* item;
        const char* program;
        int showCode;
    } table[] = {
        {"Writeapp", "write.exe", 1},          {"Notepad", "notepad.exe", 1},
        {"Cardfile", "cardfile.exe", 1},       {"Charmap", "charmap.exe", 1},
        {"Objectpackager", "packager.exe", 1}, {"Calcul", "calc.exe", 1},
        {"Recorder", "recorder.exe", 1},       {"Clipb", "clipbrd.exe", 1},
        {"winfiler", "winfile.exe", 3},        {"Progman", "progman.exe", 1},
    };
    // The editor runs (the fakes' default): Write still starts another one.
    for (const auto& row : table) {
        // Both records are emptied for each row, since the checks below compare the complete
        // launch list and count the complete log.
        fake.log.clear();
        fake.kernel.launched.clear();
        trigger(row.item);
        // Comparing the whole list catches a second start as well as a wrong program or show code.
        // For winfiler it must be exactly one entry, winfile.exe with 3.
        EXPECT_EQ(fake.kernel.launched,
                  (std::vector<std::pair<std::string, int>>{{row.program, row.showCode}}))
            << row.item;
        EXPECT_EQ(fake.log.calls.size(), 1u) << row.item << ": " << fake.log.calls.back();
        EXPECT_FALSE(bar.item(QLatin1String(row.item))->isChecked()) << row.item;
    }
}

TEST_F(LaunchersTest, FailedStartShowsTheMessageOnceAndTheBarGoesOn) {
    // The cases sit on both sides of the limit: a start result of 31 still brings the message, 32
    // is already a success.
    struct {
        int result;
        bool message;
    } const cases[] = {{2, true}, {31, true}, {32, false}, {33, false}};
    // Without this the desktop could supply a calculator in place of the missing one, and the case
    // with result 2 would show no message.
    fake.desktop.result = 2;  // and no calculator of the desktop's either
    for (const auto& c : cases) {
        fake.msg.shown.clear();
        fake.kernel.launched.clear();
        // Results are kept per program name, so only calc.exe is affected and the Notepad start
        // below still goes through.
        fake.kernel.results["calc.exe"] = c.result;
        trigger("Calcul");
        EXPECT_EQ(fake.msg.shown, c.message ? Boxes{kNoStart} : Boxes{}) << c.result;
        trigger("Notepad");
        EXPECT_EQ(fake.kernel.launched.back(), (std::pair<std::string, int>{"notepad.exe", 1}));
        // The count is taken again after Notepad, so it also proves that the good start added no
        // box of its own.
        EXPECT_EQ(fake.msg.shown.size(), c.message ? 1u : 0u) << c.result;
    }
}

TEST_F(LaunchersTest, MissingProgramFallsBackToTheDesktopsOwnForTheSameJob) {
    const struct {
        const char* item;
        const char* program;
        // The logged request holds a MIME type, a list of desktop files and a category, parted by
        // bars, then the show code. Notepad gives text/plain, an empty list, TextEditor and 1.
        const char* asked;  // what the desktop is asked for; nullptr: nothing
    } table[] = {
        {"Notepad", "notepad.exe", "StartProgramFor text/plain||TextEditor 1"},
        {"Cardfile", "cardfile.exe", "StartProgramFor ||ContactManagement 1"},
        {"Charmap", "charmap.exe",
         "StartProgramFor |org.gnome.Characters.desktop,gucharmap.desktop,"
         "org.kde.kcharselect.desktop| 1"},
        {"Calcul", "calc.exe", "StartProgramFor ||Calculator 1"},
        {"Clipb", "clipbrd.exe",
         "StartProgramFor |com.github.hluk.copyq.desktop,org.kde.klipper.desktop,"
         "xfce4-clipman.desktop,parcellite.desktop,clipit.desktop,diodon.desktop| 1"},
        {"winfiler", "winfile.exe", "StartProgramFor inode/directory||FileManager 3"},
        {"Progman", "progman.exe",
         "StartProgramFor |xfce4-appfinder.desktop,alacarte.desktop,menulibre.desktop,"
         "org.kde.kmenuedit.desktop| 1"},
        {"Objectpackager", "packager.exe", nullptr},
        {"Recorder", "recorder.exe", nullptr},
    };
    for (const auto& row : table) {
        fake.kernel.results[row.program] = 2;
        // The desktop first succeeds with 33 and then fails with 2, while the program itself stays
        // missing in both rounds.
        for (const int desktopResult : {33, 2}) {
            fake.log.clear();
            fake.msg.shown.clear();
            fake.desktop.result = desktopResult;
            trigger(row.item);
            // The index of the logged request, or -1 when there was none. It is used as a
            // subscript below, which is why the check before that use is an ASSERT.
            const int asked = fake.log.find("StartProgramFor");
            if (row.asked != nullptr) {
                ASSERT_GE(asked, 0) << row.item;
                EXPECT_EQ(fake.log.calls[asked], row.asked);
            } else {
                EXPECT_EQ(asked, -1) << row.item;
            }
            // Notepad with 33 is started by the desktop and shows no box; with 2 it shows one.
            // Recorder has no substitute, so it shows one box in both rounds.
            const bool started = row.asked != nullptr && desktopResult == 33;
            EXPECT_EQ(fake.msg.shown.size(), started ? 0u : 1u) << row.item << desktopResult;
        }
    }
    // Found but refusing to start is no reason to start something else.
    fake.log.clear();
    fake.msg.shown.clear();
    fake.desktop.result = 33;
    // A result of 5 is a failure other than the 2 used above for a missing program. The desktop
    // would answer 33 here, so a wrongly made request would show up as a start without a message.
    fake.kernel.results["notepad.exe"] = 5;
    trigger("Notepad");
    EXPECT_EQ(fake.log.find("StartProgramFor"), -1);
    EXPECT_EQ(fake.msg.shown.size(), 1u);
}

TEST_F(LaunchersTest, DosSessionGoesThroughTheShellService) {
    trigger("Dossession");
    // The whole log is compared, so the Shell call must be the only one recorded; the launch list
    // stays empty because this path does not use it.
    EXPECT_EQ(fake.log.calls, std::vector<std::string>{"Shell 'command.com' 3"});
    EXPECT_TRUE(fake.kernel.launched.empty());
    EXPECT_TRUE(fake.msg.shown.empty());

    // Neither command.com nor a terminal could start.
    fake.shell.result = 2;
    trigger("Dossession");
    EXPECT_EQ(fake.msg.shown, Boxes{kNoStart});
}

TEST_F(LaunchersTest, RunItemAndCtrlROpenTheRunBoxModally) {
    bar.show();
    const std::vector<std::function<void()>> ways{
        [&] { trigger("Runline"); },
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        bar.activateWindow();
        // The key press in the second way goes to the focus widget, so the bar has to be the
        // active window before either way is tried.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
        bool opened = false;
        // The timer is set before the box is opened, because a modal box keeps control until it is
        // closed. It fires inside the box's own event loop, notes that the box is there and
        // rejects it so that the call below can return.
        QTimer::singleShot(0, &bar, [&] {
            auto* box = qobject_cast<RunBox*>(QApplication::activeModalWidget());
            if (!box) return;
            opened = true;
            box->done(QDialog::Rejected);
        });
        ways[i]();
        // If no box came up, the timer may still be pending. Running it now keeps it from firing
        // later, when the local flag it writes to is gone.
        if (!opened) QCoreApplication::processEvents();
        EXPECT_TRUE(opened) << i;
        EXPECT_FALSE(bar.item(QStringLiteral("Runline"))->isChecked());
    }
    EXPECT_TRUE(fake.kernel.launched.empty());
}

}  // namespace
}  // namespace ks::launchers
