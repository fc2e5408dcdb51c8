// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's X connection is read as events arrive, in the event loop, so nothing piles up
// between two commands however busy the desktop is.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "editor_link/keystroke_script.h"
#include "platform/cp1252.h"
#include "platform/x11/x11_platform.h"
#include "tests/support/xserver.h"

namespace {

using ks::platform::x11::X11;
using ks::test::XServer;

long rssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The watches run on timers, so the test program has an event loop.
class EventLoop : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "connection_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};
const auto* loop = ::testing::AddGlobalTestEnvironment(new EventLoop);

TEST(Connection, ManyWindowMovesBetweenTwoCommandsLeaveNothingQueued) {
    XServer server(false);
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string receiver = XServer::receiverPath();
    ASSERT_FALSE(receiver.empty()) << "ks_key_receiver is not built";
    server.spawn({receiver, "/dev/null"});
    std::string error;
    auto x = X11::open(&error, server.display().c_str());
    ASSERT_NE(x, nullptr) << error;
    ASSERT_TRUE(ks::test::waitFor([&] { return x->user().FindWindow("KsKeyReceiver", 0) != 0; }));
    ASSERT_EQ(x->user().SetActiveWindow(x->user().FindWindow("KsKeyReceiver", 0)),
              ks::platform::Activation::Focused);
    // More characters than spare keycodes: slots are reused within the Send, which asks the
    // receiver whether it has caught up, and from then on the root window's structure changes
    // reach this connection.
    x->keys().Send(ks::editor_link::literalEvents(ks::test::cp1252UpperHalf()));

    xcb_connection_t* mover = xcb_connect(server.display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(mover), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mover)).data;
    const xcb_window_t w = xcb_generate_id(mover);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(mover, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 20, 20, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT,
                      &overrideRedirect);
    xcb_map_window(mover, w);
    std::free(xcb_get_input_focus_reply(mover, xcb_get_input_focus(mover), nullptr));
    QCoreApplication::processEvents();

    const long rssBefore = rssKiB();
    const std::uint64_t readBefore = x->eventsRead();
    constexpr int kMoves = 100000;
    for (int i = 0; i < kMoves; ++i) {
        const std::uint32_t at[] = {static_cast<std::uint32_t>(i % 2), 0};
        xcb_configure_window(mover, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        if (i % 1000 == 999) {
            xcb_flush(mover);
            QCoreApplication::processEvents();
        }
    }
    // Every move is processed, and the event loop runs until it has nothing left to read.
    std::free(xcb_get_input_focus_reply(mover, xcb_get_input_focus(mover), nullptr));
    std::uint64_t seen = 0;
    int quietRounds = 0;
    for (int round = 0; round < 100000 && quietRounds < 50; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::uint64_t now = x->eventsRead();
        quietRounds = now == seen ? quietRounds + 1 : 0;
        seen = now;
    }
    const std::uint64_t readByTheLoop = x->eventsRead() - readBefore;

    const std::uint64_t beforeLookup = x->eventsRead();
    EXPECT_NE(x->user().FindWindow("KsKeyReceiver", 0), 0u);
    EXPECT_LE(x->eventsRead() - beforeLookup, 100u)
        << "events left for the next command to read; the loop read " << readByTheLoop;
    const long grownKiB = rssKiB() - rssBefore;
    EXPECT_LT(grownKiB, 4096) << "RSS grew by " << grownKiB << " KiB";
    std::printf("moves %d, read in the loop %llu, RSS growth %ld KiB\n", kMoves,
                static_cast<unsigned long long>(readByTheLoop), grownKiB);
    xcb_disconnect(mover);
}

// A second copy waits for the maximize watch of the editor it started; an editor that has
// ended, or a window gone before it was shown, must not keep a watch (or the copy) alive.
TEST(Watches, EndWithWhatTheyWatchAndLeaveNoEntries) {
    XServer server(true);
    ASSERT_TRUE(server.ok()) << server.error();
    std::string error;
    auto x = X11::open(&error, server.display().c_str());
    ASSERT_NE(x, nullptr) << error;

    const pid_t quitter = server.spawn({"/bin/true"});
    ASSERT_EQ(::waitpid(quitter, nullptr, 0), quitter);  // reaped, as the launch reaps it
    x->maximizeWindowOf(quitter);
    EXPECT_TRUE(x->maximizing());
    // Well before the watch's own 10 s deadline.
    EXPECT_TRUE(ks::test::waitFor([&] { return !x->maximizing(); }, 9000))
        << "a watch for a program that has ended ran on";

    const std::uint32_t w = server.createWindow("bar", "Bar", /*map=*/false);
    x->user().setWindowPos(w, ks::platform::HWND_TOPMOST, 0, 0, 0, 0, 3);
    EXPECT_EQ(x->stackingWatchCount(), 1u);
    server.destroyWindow(w);
    EXPECT_TRUE(ks::test::waitFor([&] { return x->stackingWatchCount() == 0; }, 3000));
    EXPECT_EQ(x->watchCount(), 0u);
}

}  // namespace
