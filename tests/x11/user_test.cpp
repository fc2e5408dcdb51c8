// SPDX-License-Identifier: GPL-3.0-or-later
// Window lookup, activation and stacking on a real X server, with openbox and without a
// window manager.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/x11/x11_platform.h"
#include "tests/support/xserver.h"

namespace {

using ks::platform::HWND_BOTTOM;
using ks::platform::HWND_TOPMOST;
using ks::platform::SWP_NOMOVE;
using ks::platform::SWP_NOSIZE;
using ks::platform::x11::X11;
using ks::test::XServer;

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Runs each test twice, with openbox (true) and without a window manager (false). Every test gets
// its own X server, so windows and focus do not carry over between tests.
class UserTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        server_ = std::make_unique<XServer>(wm());
        ASSERT_TRUE(server_->ok()) << server_->error();
        std::string error;
        // The display is passed explicitly, so the connection goes to this test's server whatever
        // the environment says.
        x_ = X11::open(&error, server_->display().c_str());
        ASSERT_NE(x_, nullptr) << error;
    }
    void TearDown() override {
        // The connection is closed while its server is still running.
        x_.reset();
        server_.reset();
    }
    bool wm() const { return GetParam(); }
    // Creates a mapped window and, under openbox, returns once it is managed, since mapping is
    // asynchronous there. Without a window manager there is nobody to take it on, so waiting would
    // only run into the time limit.
    std::uint32_t window(const std::string& instance, const std::string& cls) {
        const std::uint32_t w = server_->createWindow(instance, cls);
        if (wm()) {
            EXPECT_TRUE(ks::test::waitFor([&] { return server_->managed(w); }));
        }
        return w;
    }
    std::unique_ptr<XServer> server_;
    std::unique_ptr<X11> x_;
};

// The parameter becomes a readable suffix, so a test shows up as, for example,
// WindowManager/UserTest.SetWindowPosSetsTopmostAndBottom/openbox.
INSTANTIATE_TEST_SUITE_P(WindowManager, UserTest, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "openbox" : "none"; });

TEST_P(UserTest, FindWindowMatchesClassOrInstanceAndTakesTheFirst) {
    const auto editor = window("write", "MSWRITE_MENU");
    const auto other = window("notepad", "Notepad");
    const auto second = window("write2", "MSWRITE_MENU");
    // The duplicate has to exist, or finding the editor would not show that the first of two
    // matches wins.
    ASSERT_NE(second, 0u);
    // Created directly because window() would wait for an unmapped window to become managed.
    server_->createWindow("hidden", "Hidden", /*map=*/false);
    auto& user = x_->user();
    EXPECT_EQ(user.FindWindow("MSWRITE_MENU", 0), editor);
    EXPECT_EQ(user.FindWindow("notepad", 0), other);  // the instance part
    EXPECT_EQ(user.FindWindow("Notepad", 0), other);  // the class part
    EXPECT_EQ(user.FindWindow("Nothing", 0), 0u);
    EXPECT_EQ(user.FindWindow("mswrite_menu", 0), 0u);  // case counts
    EXPECT_EQ(user.FindWindow("Hidden", 0), 0u);        // never shown
}

TEST_P(UserTest, SetActiveWindowHasGivenTheFocusWhenItReturns) {
    const auto a = window("a", "A");
    const auto b = window("b", "B");
    // The third round returns to a window that has already lost the focus once. The focus is read
    // without waitFor because SetActiveWindow itself has to wait until the change has happened.
    for (auto w : {a, b, a}) {
        EXPECT_EQ(x_->user().SetActiveWindow(w), ks::platform::Activation::Focused);
        EXPECT_EQ(server_->focus(), w);
    }
}

TEST_P(UserTest, SetActiveWindowOnAWindowThatIsGoneReturns) {
    // No window with this id was created. The X server's error for it must come back as NotFocused
    // and must not mark the connection as broken.
    EXPECT_EQ(x_->user().SetActiveWindow(0x7ffffff), ks::platform::Activation::NotFocused);
    EXPECT_FALSE(x_->broken());
}

TEST_P(UserTest, ActivationBringsTheWindowBackFromAnotherDesktopAndItsIcon) {
    if (!wm()) GTEST_SKIP() << "desktops and icons are the window manager's";
    const auto editor = window("write", "MSWRITE_MENU");
    const auto other = window("other", "Other");
    const std::string id = std::to_string(editor);
    // Iconized first: openbox ignores iconizing a window it is not showing.
    server_->tool("xdotool windowminimize " + id);
    ASSERT_TRUE(
        ks::test::waitFor([&] { return has(server_->wmState(editor), "_NET_WM_STATE_HIDDEN"); }));
    // Desktops are counted from 0, so 1 is the second one. The editor is now both iconized and
    // away from the current desktop.
    server_->tool("xdotool set_desktop_for_window " + id + " 1");
    ASSERT_TRUE(ks::test::waitFor([&] {
        return server_->tool("xprop -id " + id + " _NET_WM_DESKTOP").find("= 1") !=
               std::string::npos;
    }));
    // Gives the focus to another window and confirms that desktop 0 is showing, so that the focus
    // and the desktop change checked below can only come from activating the editor.
    ASSERT_EQ(x_->user().SetActiveWindow(other), ks::platform::Activation::Focused);
    ASSERT_EQ(server_->tool("xdotool get_desktop"), "0\n");

    EXPECT_EQ(x_->user().SetActiveWindow(editor), ks::platform::Activation::Focused);
    EXPECT_EQ(server_->focus(), editor);
    EXPECT_EQ(server_->tool("xdotool get_desktop"), "1\n");
    EXPECT_FALSE(has(server_->wmState(editor), "_NET_WM_STATE_HIDDEN"));
}

TEST_P(UserTest, ActivationThatNeverTakesEffectSaysSo) {
    if (!wm()) GTEST_SKIP() << "without a window manager the focus is simply set";
    const auto before = window("other", "Other");
    // Gives the focus a known holder first, so the failed activation starts from a settled state.
    ASSERT_EQ(x_->user().SetActiveWindow(before), ks::platform::Activation::Focused);
    // Calls createWindow directly because window() has no way to ask for a window that does not
    // take the focus.
    const auto stubborn = server_->createWindow("stubborn", "Stubborn", true, /*takesFocus=*/false);
    ASSERT_TRUE(ks::test::waitFor([&] { return server_->managed(stubborn); }));
    EXPECT_EQ(x_->user().SetActiveWindow(stubborn), ks::platform::Activation::NotFocused);
    EXPECT_NE(server_->focus(), stubborn);
}

TEST_P(UserTest, ActivationComesAfterOneTheWindowManagerHasNotReadYet) {
    if (!wm()) GTEST_SKIP() << "without a window manager nothing is left waiting";
    const auto editor = window("write", "MSWRITE_MENU");
    const auto bar = window("bar", "Bar");
    ASSERT_EQ(x_->user().SetActiveWindow(editor), ks::platform::Activation::Focused);
    ASSERT_EQ(server_->focus(), editor);
    // A busy window manager has not yet read the bar's activation, asked for by a click on the
    // bar, when the click's command activates the editor.
    ASSERT_EQ(::kill(server_->windowManager(), SIGSTOP), 0);
    // The window manager is stopped, so this request stays unread in its queue, ahead of whatever
    // SetActiveWindow sends next.
    server_->askActivation(bar);
    // SetActiveWindow runs while the window manager is frozen, so another thread has to wake it,
    // 150 ms later. The pid is copied into the lambda, which keeps the thread away from server_.
    std::thread busy([pid = server_->windowManager()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::kill(pid, SIGCONT);
    });
    // The editor still has the focus from before. An answer based on that alone would be too
    // early: the bar's waiting request would be handled afterwards and take the focus away.
    const auto activation = x_->user().SetActiveWindow(editor);
    busy.join();
    EXPECT_EQ(activation, ks::platform::Activation::Focused);
    // The keys that follow the activation go to the editor, and it keeps the keyboard.
    EXPECT_EQ(server_->focus(), editor);
    // Checks again once the window manager has worked through its queue, as a late switch to the
    // bar would show up only then.
    ASSERT_TRUE(server_->windowManagerCaughtUp());
    EXPECT_EQ(server_->focus(), editor);
}

TEST_P(UserTest, SetWindowPosSetsTopmostAndBottom) {
    if (!wm()) GTEST_SKIP() << "stacking states need a window manager";
    const auto w = window("bar", "Bar");
    auto& user = x_->user();
    // The sequence goes above, below, above, so each later step must also remove the opposite
    // state left by the one before. Adding the new state alone would fail the second half of the
    // condition.
    user.setWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(ks::test::waitFor([&] {
        const auto s = server_->wmState(w);
        return has(s, "_NET_WM_STATE_ABOVE") && !has(s, "_NET_WM_STATE_BELOW");
    }));
    user.setWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(ks::test::waitFor([&] {
        const auto s = server_->wmState(w);
        return has(s, "_NET_WM_STATE_BELOW") && !has(s, "_NET_WM_STATE_ABOVE");
    }));
    user.setWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(ks::test::waitFor([&] {
        const auto s = server_->wmState(w);
        return has(s, "_NET_WM_STATE_ABOVE") && !has(s, "_NET_WM_STATE_BELOW");
    }));
    EXPECT_EQ(x_->user().FindWindow("Bar", 0), w);  // the same window, not a new one
}

// Under openbox an unmapped window is not framed and a shown one becomes so after a while. Without
// a window manager both count as framed at once, which keeps callers from waiting in vain.
TEST_P(UserTest, FramedOnceTheWindowManagerHasTakenTheWindowOn) {
    const auto unshown = server_->createWindow("unshown", "Unshown", /*map=*/false);
    // Without a window manager no frame will ever come, so there is none to wait for.
    EXPECT_EQ(x_->user().Framed(unshown), !wm());
    const auto shown = window("shown", "Shown");
    EXPECT_TRUE(ks::test::waitFor([&] { return x_->user().Framed(shown); }));
}

// A failed open returns null and leaves its reason in the caller's string. The same string serves
// both attempts, so the second must put its own reason there.
TEST(X11Open, FailsWithOneLineReasons) {
    std::string error;
    EXPECT_EQ(X11::open(&error, ""), nullptr);
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(X11::open(&error, ":4711"), nullptr);
    EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(X11Open, LosingTheServerMakesEveryCallAQuietNoOp) {
    XServer server(false);
    ASSERT_TRUE(server.ok()) << server.error();
    std::string error;
    auto x = X11::open(&error, server.display().c_str());
    ASSERT_NE(x, nullptr) << error;
    const auto w = server.createWindow("write", "MSWRITE_MENU");
    // Shows that the lookup works while the server is alive, so the 0 expected later is due to the
    // lost connection.
    ASSERT_EQ(x->user().FindWindow("MSWRITE_MENU", 0), w);
    server.endServer();
    // Sends something after the server has ended, so that the connection meets the loss before
    // broken() is checked.
    x->keys().Send({{ks::platform::KeyEvent::Action::Tap, ks::platform::Key::Char, 'a'}});
    EXPECT_TRUE(x->broken());
    EXPECT_EQ(x->user().FindWindow("MSWRITE_MENU", 0), 0u);
    // The results of these last calls are not checked. What matters is that the process survives
    // them and that they return although the server is gone.
    x->user().SetActiveWindow(w);
    x->user().setWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, 0);
    x->keys().Send({{ks::platform::KeyEvent::Action::Tap, ks::platform::Key::Char, 'b'}});
    x->maximizeWindowOf(1);
}

}  // namespace
