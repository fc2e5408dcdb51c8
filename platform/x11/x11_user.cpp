// SPDX-License-Identifier: GPL-3.0-or-later
// Window lookup, activation, stacking and maximizing of a started program's window.

#include <signal.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/x11/x11_internal.h"

namespace ks::platform::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// Activation that never takes effect gives up after this. It covers a switch of desktop and
// a window coming back from its icon.
constexpr auto kFocusWait = std::chrono::milliseconds(500);
constexpr auto kFocusPoll = std::chrono::milliseconds(2);
// A window manager answers at once unless the machine is busy.
constexpr int kWmAnswerMs = 500;

bool has(const std::vector<xcb_atom_t>& v, xcb_atom_t a) {
    return std::find(v.begin(), v.end(), a) != v.end();
}

}  // namespace

XUser::~XUser() {
    for (auto& t : timers_) delete t.data();
}

void XUser::watch(int intervalMs, int deadlineMs, std::function<bool()> tick,
                  std::function<void()> ended) {
    // Watches that have ended leave their place.
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const QPointer<QTimer>& t) { return t.isNull(); }),
                  timers_.end());
    auto* timer = new QTimer;
    timers_.emplace_back(timer);
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [this, timer, deadline, tick = std::move(tick), ended = std::move(ended)]() {
                         x_.drain();
                         if (!x_.ok() || tick() || Clock::now() > deadline) {
                             timer->stop();
                             timer->deleteLater();
                             timers_.erase(std::remove(timers_.begin(), timers_.end(), timer),
                                           timers_.end());
                             if (ended) ended();
                         }
                     });
    timer->start(intervalMs);
}

bool XUser::watching() const { return watchCount() != 0; }

std::size_t XUser::watchCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t.isNull(); }));
}

Hwnd XUser::FindWindow(const std::string& className, std::uint32_t /*title*/) {
    if (!x_.ok()) return 0;
    x_.drain();
    const std::vector<xcb_window_t> windows = x_.topLevels();
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) cookies.push_back(xcb_icccm_get_wm_class(x_.c, w));
    Hwnd found = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xcb_icccm_get_wm_class_reply_t cls;
        if (!xcb_icccm_get_wm_class_reply(x_.c, cookies[i], &cls, nullptr)) continue;
        if (found == 0 &&
            ((cls.instance_name && className == cls.instance_name) ||
             (cls.class_name && className == cls.class_name)) &&
            !isDialog(x_, windows[i]))
            found = windows[i];
        xcb_icccm_get_wm_class_reply_wipe(&cls);
    }
    return found;
}

bool XUser::SwitchesWindows() { return x_.wmCheck() != 0; }

void XUser::ShowOnEveryDesktop(Hwnd window) {
    if (!x_.ok() || window == 0) return;
    constexpr std::uint32_t kEveryDesktop = 0xFFFFFFFF;
    if (!x_.mapped(window)) {
        // Before the map the property is the client's; the window manager reads it then.
        xcb_ewmh_set_wm_desktop(&x_.ewmh, window, kEveryDesktop);
        x_.sync();
        return;
    }
    xcb_ewmh_request_change_wm_desktop(&x_.ewmh, x_.screenNumber, window, kEveryDesktop,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_flush(x_.c);
}

Activation XUser::SetActiveWindow(Hwnd window) {
    x_.activated = 0;
    if (!activate(window)) return Activation::NotFocused;
    x_.activated = window;
    return Activation::Focused;
}

bool XUser::activate(Hwnd window) {
    if (!x_.ok() || window == 0) return false;
    x_.drain();
    const bool wm = x_.wmCheck() != 0;
    if (wm) {
        // Iconized or on another desktop a managed window is unmapped or unviewable; the
        // window manager brings it back and switches desktops when asked.
        const auto clients = x_.clientList();
        if (std::find(clients.begin(), clients.end(), window) == clients.end()) return false;
    } else if (!x_.mapped(window)) {
        return false;  // gone, or not shown: nothing could take the focus
    }
    // The window manager may still hold an activation asked for earlier: the bar's own, which
    // the toolkit asks for at the press of a click on it while another window is active. Acted
    // on after this one, it would take the keyboard from the window in the middle of the keys
    // that follow. Looked at once the window manager is through with it.
    if (wm) x_.wmRoundTrip(kWmAnswerMs);
    if (x_.focusWithin(window)) return true;
    if (wm) {
        const xcb_timestamp_t now = x_.serverTime();
        // As a pager does: first to the window's desktop (some window managers switch on the
        // activation alone, openbox does not and only highlights the window there) ...
        std::uint32_t desktop = 0;
        std::uint32_t current = 0;
        if (xcb_ewmh_get_wm_desktop_reply(&x_.ewmh, xcb_ewmh_get_wm_desktop(&x_.ewmh, window),
                                          &desktop, nullptr) &&
            desktop != 0xFFFFFFFF &&
            xcb_ewmh_get_current_desktop_reply(
                &x_.ewmh, xcb_ewmh_get_current_desktop(&x_.ewmh, x_.screenNumber), &current,
                nullptr) &&
            desktop != current)
            xcb_ewmh_request_change_current_desktop(&x_.ewmh, x_.screenNumber, desktop, now);
        // ... then the activation, source "pager": a request on the user's behalf, which
        // brings the window back from its icon and is not taken for focus stealing.
        xcb_ewmh_request_change_active_window(&x_.ewmh, x_.screenNumber, window,
                                              XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, now, XCB_NONE);
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x_.c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(x_.c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(x_.c);
    const auto deadline = Clock::now() + kFocusWait;
    while (x_.ok()) {
        if (x_.focusWithin(window)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kFocusPoll);
    }
    return false;
}

bool XUser::stackingShown(xcb_window_t w, bool above) {
    const auto state = x_.wmState(w);
    const bool a = has(state, x_.ewmh._NET_WM_STATE_ABOVE);
    const bool b = has(state, x_.ewmh._NET_WM_STATE_BELOW);
    return above ? (a && !b) : (b && !a);
}

void XUser::requestStacking(xcb_window_t w, bool above) {
    const xcb_atom_t on = above ? x_.ewmh._NET_WM_STATE_ABOVE : x_.ewmh._NET_WM_STATE_BELOW;
    const xcb_atom_t off = above ? x_.ewmh._NET_WM_STATE_BELOW : x_.ewmh._NET_WM_STATE_ABOVE;
    xcb_ewmh_request_change_wm_state(&x_.ewmh, x_.screenNumber, w, XCB_EWMH_WM_STATE_REMOVE, off, 0,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    xcb_ewmh_request_change_wm_state(&x_.ewmh, x_.screenNumber, w, XCB_EWMH_WM_STATE_ADD, on, 0,
                                     XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
}

bool XUser::Framed(Hwnd window) {
    if (!x_.ok() || window == 0 || x_.wmCheck() == 0) return true;
    // The frame's extents, once set, even all four zero: a theme without borders, a window
    // without decorations.
    xcb_ewmh_get_extents_reply_t extents;
    if (xcb_ewmh_get_frame_extents_reply(&x_.ewmh, xcb_ewmh_get_frame_extents(&x_.ewmh, window),
                                         &extents, nullptr))
        return true;
    // A window manager that does not tell its frame has framed a window it manages and shows.
    const auto clients = x_.clientList();
    return std::find(clients.begin(), clients.end(), window) != clients.end() && x_.mapped(window);
}

void XUser::setWindowPos(Hwnd window, int insertAfter, int, int, int, int, int) {
    if (!x_.ok() || window == 0) return;
    if (insertAfter != HWND_TOPMOST && insertAfter != HWND_BOTTOM) return;
    x_.drain();
    const bool above = insertAfter == HWND_TOPMOST;
    const bool wm = x_.wmCheck() != 0;
    const std::uint32_t mode = above ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;

    if (!x_.mapped(window)) {
        // Before the map the property is the client's to write; the window manager reads it
        // when it takes the window on.
        std::vector<xcb_atom_t> state = x_.wmState(window);
        const xcb_atom_t on = above ? x_.ewmh._NET_WM_STATE_ABOVE : x_.ewmh._NET_WM_STATE_BELOW;
        const xcb_atom_t off = above ? x_.ewmh._NET_WM_STATE_BELOW : x_.ewmh._NET_WM_STATE_ABOVE;
        state.erase(std::remove(state.begin(), state.end(), off), state.end());
        if (!has(state, on)) state.push_back(on);
        xcb_ewmh_set_wm_state(&x_.ewmh, window, static_cast<std::uint32_t>(state.size()),
                              state.data());
        // A round trip, not a flush: the toolkit maps the window on a connection of its own,
        // and the server orders requests of different clients only as it reads them.
        x_.sync();
        if (!wm) return;
        // Toolkits rewrite the property on their own map, so the state is asked for again once
        // the window manager has taken the window on, until it shows.
        const bool watched = wantAbove_.contains(window);
        wantAbove_[window] = above;
        if (watched) return;
        auto confirmed = std::make_shared<int>(0);
        watch(
            50, 20000,
            [this, window, confirmed]() {
                const auto it = wantAbove_.find(window);
                if (it == wantAbove_.end()) return true;
                const bool want = it->second;
                const auto clients = x_.clientList();
                if (std::find(clients.begin(), clients.end(), window) == clients.end())
                    return !x_.exists(window);  // a window destroyed before its map ends the watch
                if (stackingShown(window, want)) {
                    if (++*confirmed >= 3) {
                        wantAbove_.erase(window);
                        return true;
                    }
                    return false;
                }
                *confirmed = 0;
                requestStacking(window, want);
                xcb_flush(x_.c);
                return false;
            },
            // Timed out or lost: the window is no longer watched either way.
            [this, window]() { wantAbove_.erase(window); });
        return;
    }
    if (auto it = wantAbove_.find(window); it != wantAbove_.end()) it->second = above;
    if (wm) requestStacking(window, above);
    if (!above || !wm) xcb_configure_window(x_.c, window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    xcb_flush(x_.c);
}

void XUser::maximizeWindowOf(int pid) {
    if (!x_.ok() || pid <= 0) return;
    auto target = std::make_shared<xcb_window_t>(0);
    watch(100, 10000, [this, pid, target]() {
        // A program that has ended will show no window: nothing left to wait for.
        if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
        if (*target == 0) {
            const auto clients = x_.clientList();
            std::vector<xcb_get_property_cookie_t> cookies;
            cookies.reserve(clients.size());
            for (xcb_window_t w : clients) cookies.push_back(xcb_ewmh_get_wm_pid(&x_.ewmh, w));
            for (std::size_t i = 0; i < clients.size(); ++i) {
                std::uint32_t p = 0;
                if (xcb_ewmh_get_wm_pid_reply(&x_.ewmh, cookies[i], &p, nullptr) &&
                    static_cast<int>(p) == pid && *target == 0)
                    *target = clients[i];
            }
            if (*target == 0) return false;
        }
        const auto state = x_.wmState(*target);
        if (has(state, x_.ewmh._NET_WM_STATE_MAXIMIZED_VERT) &&
            has(state, x_.ewmh._NET_WM_STATE_MAXIMIZED_HORZ))
            return true;
        xcb_ewmh_request_change_wm_state(&x_.ewmh, x_.screenNumber, *target, XCB_EWMH_WM_STATE_ADD,
                                         x_.ewmh._NET_WM_STATE_MAXIMIZED_VERT,
                                         x_.ewmh._NET_WM_STATE_MAXIMIZED_HORZ,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_flush(x_.c);
        return false;
    });
}

}  // namespace ks::platform::x11
