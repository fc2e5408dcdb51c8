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

struct LaunchersTest : ::testing::Test {
    test::FakePlatform fake;
    app::ButtonBar bar{fake.os, std::make_shared<timed::ClockText>(fake.clock)};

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
        fake.log.clear();
        fake.kernel.launched.clear();
        trigger(row.item);
        EXPECT_EQ(fake.kernel.launched,
                  (std::vector<std::pair<std::string, int>>{{row.program, row.showCode}}))
            << row.item;
        EXPECT_EQ(fake.log.calls.size(), 1u) << row.item << ": " << fake.log.calls.back();
        EXPECT_FALSE(bar.item(QLatin1String(row.item))->isChecked()) << row.item;
    }
}

TEST_F(LaunchersTest, FailedStartShowsTheMessageOnceAndTheBarGoesOn) {
    struct {
        int result;
        bool message;
    } const cases[] = {{2, true}, {31, true}, {32, false}, {33, false}};
    for (const auto& c : cases) {
        fake.msg.shown.clear();
        fake.kernel.launched.clear();
        fake.kernel.results["calc.exe"] = c.result;
        trigger("Calcul");
        ASSERT_EQ(fake.msg.shown.size(), c.message ? 1u : 0u) << c.result;
        if (c.message) {
            EXPECT_EQ(fake.msg.shown[0].text, editor_link::kCantStart);
            EXPECT_EQ(fake.msg.shown[0].style, 48);
            EXPECT_EQ(fake.msg.shown[0].title, "Keystrip/Write 4.2");
        }
        trigger("Notepad");
        EXPECT_EQ(fake.kernel.launched.back(), (std::pair<std::string, int>{"notepad.exe", 1}));
        EXPECT_EQ(fake.msg.shown.size(), c.message ? 1u : 0u) << c.result;
    }
}

TEST_F(LaunchersTest, DosSessionGoesThroughTheShellService) {
    trigger("Dossession");
    EXPECT_EQ(fake.log.calls, std::vector<std::string>{"Shell 'command.com' 3"});
    EXPECT_TRUE(fake.kernel.launched.empty());
    EXPECT_TRUE(fake.msg.shown.empty());

    // Neither command.com nor a terminal could start.
    fake.shell.result = 2;
    trigger("Dossession");
    ASSERT_EQ(fake.msg.shown.size(), 1u);
    EXPECT_EQ(fake.msg.shown[0].text, editor_link::kCantStart);
    EXPECT_EQ(fake.msg.shown[0].style, 48);
}

TEST_F(LaunchersTest, RunItemAndCtrlROpenTheRunBoxModally) {
    bar.show();
    const std::vector<std::function<void()>> ways{
        [&] { trigger("Runline"); },
        [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        bar.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
        bool opened = false;
        QTimer::singleShot(0, &bar, [&] {
            auto* box = qobject_cast<RunBox*>(QApplication::activeModalWidget());
            if (!box) return;
            opened = true;
            box->done(QDialog::Rejected);
        });
        ways[i]();
        if (!opened) QCoreApplication::processEvents();
        EXPECT_TRUE(opened) << i;
        EXPECT_FALSE(bar.item(QStringLiteral("Runline"))->isChecked());
    }
    EXPECT_TRUE(fake.kernel.launched.empty());
}

}  // namespace
}  // namespace ks::launchers
