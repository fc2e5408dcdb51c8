// SPDX-License-Identifier: GPL-3.0-or-later
// Stacking of a real Qt window, asked for before Qt maps it, and maximizing a started
// program's window, on Xvfb + openbox.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "platform/x11/x11_platform.h"
#include "tests/support/xserver.h"

namespace {

using ks::platform::HWND_BOTTOM;
using ks::platform::HWND_TOPMOST;
using ks::platform::SWP_NOMOVE;
using ks::platform::SWP_NOSIZE;
using ks::platform::SWP_SHOWWINDOW;
using ks::platform::x11::X11;
using ks::test::waitFor;
using ks::test::XServer;

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

// One X server, one QApplication and one X11 connection serve the whole suite, because Qt allows a
// single application object at a time. The tests therefore run on the same display, each with
// windows of its own.
class QtWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new XServer(true);
        ASSERT_TRUE(server_->ok()) << server_->error();
        // Qt chooses its platform plugin and connects to the display while QApplication is
        // constructed, so both variables have to be set before that.
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", server_->display().c_str());
        // QApplication keeps a reference to argc and the argv pointer for its whole life, so they
        // must outlive this function.
        static int argc = 1;
        static char name[] = "qt_window_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        std::string error;
        // The static member is a raw pointer, so ownership is released here and taken up again by
        // the delete in TearDownTestSuite.
        x_ = X11::open(&error).release();
        ASSERT_NE(x_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete x_;
        delete app_;  // before its X server goes
        delete server_;
    }
    // Also requires the opposite state to be gone: a window carrying both states is neither above
    // nor below.
    bool above(std::uint32_t w) {
        const auto s = server_->wmState(w);
        return has(s, "_NET_WM_STATE_ABOVE") && !has(s, "_NET_WM_STATE_BELOW");
    }
    bool below(std::uint32_t w) {
        const auto s = server_->wmState(w);
        return has(s, "_NET_WM_STATE_BELOW") && !has(s, "_NET_WM_STATE_ABOVE");
    }
    static XServer* server_;
    static QApplication* app_;
    static X11* x_;
};

XServer* QtWindowTest::server_ = nullptr;
QApplication* QtWindowTest::app_ = nullptr;
X11* QtWindowTest::x_ = nullptr;

TEST_F(QtWindowTest, TopmostAskedBeforeTheMapSurvivesQtsOwnMap) {
    QWidget bar;
    bar.resize(120, 400);
    // winId() makes Qt create the native window without mapping it, which gives the test an X id
    // to work on before show().
    const auto w = static_cast<std::uint32_t>(bar.winId());
    x_->user().setWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    bar.show();
    ASSERT_TRUE(waitFor([&] { return server_->managed(w) && above(w); }));
    // Still so once Qt and the window manager have settled.
    waitFor([] { return false; }, 500);
    EXPECT_TRUE(above(w));

    x_->user().setWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(waitFor([&] { return below(w); }));
    // The predicate is never true, so waitFor runs out its time and acts as a fixed pause. The
    // check after it catches a state that was reached and then lost.
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(below(w));
}

TEST_F(QtWindowTest, TopmostIsAskedForAgainWhenTheMapRewritesTheState) {
    // This window comes from the test server, not Qt, so the test itself decides when it is mapped
    // and what happens to its state then.
    const auto w = server_->createWindow("bar", "Bar", /*map=*/false);
    x_->user().setWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(has(server_->wmState(w), "_NET_WM_STATE_ABOVE"));  // written before the map
    server_->mapWithFreshState(w);
    EXPECT_TRUE(waitFor([&] { return server_->managed(w) && above(w); }));
}

TEST_F(QtWindowTest, MaximizeWindowOfFindsTheProgramsWindowByPid) {
    const std::string receiver = XServer::receiverPath();
    ASSERT_FALSE(receiver.empty()) << "ks_key_receiver is not built";
    // Two copies of the same program run, so the pid is what tells their windows apart. The one
    // that must stay untouched starts first, so picking simply the first matching window could
    // maximize the wrong one.
    const pid_t other = server_->spawn({receiver, "/dev/null"});
    const pid_t pid = server_->spawn({receiver, "/dev/null"});
    // Asked for straight after the spawn, when the program may not have a window yet.
    x_->maximizeWindowOf(pid);
    std::uint32_t mine = 0, theirs = 0;
    const auto maximized = [&](std::uint32_t w) {
        // A window stretched in one direction only has just one of these states and does not count
        // as maximized.
        const auto s = server_->wmState(w);
        return has(s, "_NET_WM_STATE_MAXIMIZED_VERT") && has(s, "_NET_WM_STATE_MAXIMIZED_HORZ");
    };
    ASSERT_TRUE(waitFor(
        [&] {
            // The ids are kept outside the lambda for the check below. Waiting for theirs as well
            // matters: with an id of 0, that check would say nothing about the other program's
            // window.
            mine = server_->windowOfPid(pid);
            theirs = server_->windowOfPid(other);
            return mine != 0 && theirs != 0 && maximized(mine);
        },
        10000));
    EXPECT_FALSE(maximized(theirs));
    server_->end(pid);
    server_->end(other);
}

}  // namespace
