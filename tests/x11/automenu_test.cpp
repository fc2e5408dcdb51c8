// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's menu answers real F10 and Down keys on a real X server with a window manager, as
// the automatic menu relies on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "app/button_bar.h"
#include "tests/support/fake_platform.h"
#include "tests/x11/xvfb_desktop.h"

namespace ks::bar {
namespace {

// Drives a button bar's Options menu with real X key events and checks what opens. The bar runs on
// a platform of fakes, except that window activation and key sending are also passed on to xdotool
// after the fakes have seen the calls. One test sends the keys itself; the other presses the bar's
// label and lets the bar activate its window and send them. The environment is registered during
// static initialisation, before the tests run, and GoogleTest then owns it.
const auto* desktop = ::testing::AddGlobalTestEnvironment(new test::XvfbDesktop(true));

// Despite the name the digits are decimal: window 255 becomes 255, not ff.
QString hex(WId id) { return QString::number(id); }

// With --sync, xdotool waits until the window really is active, so keys sent next can reach it.
void activate(WId window) {
    test::runTool(QStringLiteral("xdotool"),
                  {QStringLiteral("windowactivate"), QStringLiteral("--sync"), hex(window)});
}

void xdotoolKeys(const QStringList& keys) {
    test::runTool(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

// Activation and typing done the way a user's desktop would see them: through the window
// manager and XTest (xdotool), so the real keys reach whatever window is active.
struct XdotoolUser : test::FakeUser {
    using FakeUser::FakeUser;
    platform::Activation SetActiveWindow(platform::Hwnd window) override {
        const platform::Activation ok = FakeUser::SetActiveWindow(window);
        activate(window);
        return ok;
    }
};

struct XdotoolKeys : test::FakeKeys {
    using FakeKeys::FakeKeys;
    platform::Delivery Send(const platform::KeyEvents& events) override {
        FakeKeys::Send(events);
        QStringList names;
        for (const auto& e : events) {
            if (e.key == platform::Key::F10)
                names << QStringLiteral("F10");
            else if (e.key == platform::Key::Down)
                names << QStringLiteral("Down");
        }
        xdotoolKeys(names);
        return platform::Delivery::Typed;
    }
};

// Notes the release of a key anywhere in the application.
struct KeyMarker : QObject {
    explicit KeyMarker(int k) : key(k) { QCoreApplication::instance()->installEventFilter(this); }
    ~KeyMarker() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == key)
            seen = true;
        return false;
    }
    int key;
    bool seen = false;
};

struct RealMenuKeysTest : ::testing::Test {
    test::FakePlatform fake;
    XdotoolUser user{fake.log};
    XdotoolKeys keys{fake.log};
    // Members are initialised in declaration order, so user and keys have to stand before the
    // platform built from them.
    platform::Platform os{user,         keys,        fake.kernel,  fake.shell,
                          fake.session, fake.msg,    fake.clock,   fake.clipboard,
                          fake.pump,    fake.screen, fake.program, fake.files};
    std::unique_ptr<app::ButtonBar> bar;
    QMenu* options = nullptr;
    QMenuBar* menuBar = nullptr;

    void SetUp() override {
        KS_REQUIRE_DESKTOP();
        bar = std::make_unique<app::ButtonBar>(os, std::make_shared<timed::ClockText>(fake.clock));
        options = bar->menu("Options");
        menuBar = bar->menuBar();
        options->setTitle(QStringLiteral("11:30 AM"));
        bar->move(600, 40);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    void TearDown() override {
        // TearDown also runs when SetUp ended early, and then options may still be null.
        if (options) options->hide();
        bar.reset();
    }
    bool selected() const { return menuBar->activeAction() == options->menuAction(); }
};

TEST_F(RealMenuKeysTest, F10SelectsTheMenuBarAndDownOpensTheOptionsMenu) {
    activate(bar->winId());
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));

    // A Shift typed after F10 marks the end of what F10 set off: once the bar has seen it,
    // a menu that F10 opened would be open.
    KeyMarker shift(Qt::Key_Shift);
    xdotoolKeys({QStringLiteral("F10"), QStringLiteral("shift")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shift.seen; }, 5000)) << "the marker key never came";
    QCoreApplication::processEvents();
    EXPECT_TRUE(selected());
    EXPECT_FALSE(options->isVisible()) << "F10 must only select the menu bar";

    xdotoolKeys({QStringLiteral("Down")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, 5000));
    EXPECT_EQ(QApplication::activePopupWidget(), options);
    EXPECT_TRUE(fake.log.calls.empty());
}

TEST_F(RealMenuKeysTest, AutomenuPressActivatesTheBarAndItsKeysOpenTheMenu) {
    // Another window holds the keyboard first.
    QWidget other;
    other.setGeometry(100, 300, 200, 200);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    activate(other.winId());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    QTest::mouseClick(bar->findChild<QPushButton*>("Tog"), Qt::LeftButton);
    auto* label5 = bar->findChild<QLabel*>("Label5");
    QTest::mousePress(label5, Qt::LeftButton, {}, QPoint(20, 4));  // 300, 60 twips
    QTest::mouseRelease(label5, Qt::LeftButton, {}, QPoint(20, 4));

    EXPECT_TRUE(QTest::qWaitFor([&] { return options->isVisible(); }, 5000));
    EXPECT_TRUE(bar->isActiveWindow() || QApplication::activePopupWidget() == options);
    // Activation has to be the first logged call, since keys sent before it would go to the other
    // window.
    EXPECT_EQ(fake.log.calls.front(),
              "SetActiveWindow " + std::to_string(static_cast<platform::Hwnd>(bar->winId())));
}

}  // namespace
}  // namespace ks::bar
