// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared inside platform/x11/ only.

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

namespace ks::platform::x11 {

// The connection and the atoms every part needs.
struct Conn {
    xcb_connection_t* c = nullptr;
    int screenNumber = 0;
    xcb_window_t root = 0;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    // Called for every MappingNotify found while draining the event queue.
    std::function<void(const xcb_mapping_notify_event_t&)> onMapping;
    // Called for every event of the keyboard extension (its first event code, once the
    // keystroke sender has started the extension).
    std::uint8_t xkbEvent = 0;
    std::function<void(const xcb_generic_event_t&)> onXkb;

    // Events read from the connection so far.
    std::uint64_t eventsRead = 0;

    ~Conn();
    bool ok() const { return c != nullptr && xcb_connection_has_error(c) == 0; }
    // Empties the event queue: errors of unchecked requests, MappingNotify, the keyboard
    // extension's map events, and whatever a root selection brings. Runs whenever the
    // connection has something to read, so nothing piles up between commands.
    void drain();
    // Hands one event read elsewhere to the same handling as drain (and frees it).
    void dispatch(xcb_generic_event_t* e);
    // The server's time now, for requests that want a real timestamp; XCB_CURRENT_TIME when
    // the server cannot be asked.
    xcb_timestamp_t serverTime();
    // One round trip: everything sent before it has been processed by the server.
    void sync();
    // One round trip through the window manager: once it returns true, the window manager has
    // acted on every request that reached the server before it, this client's or another's.
    // False when it did not answer within timeoutMs; one that has never answered is not asked
    // again.
    bool wmRoundTrip(int timeoutMs);
    // The window manager's check window when an EWMH window manager runs, else 0.
    xcb_window_t wmCheck();
    // The managed top-level windows (empty without a window manager).
    std::vector<xcb_window_t> clientList();
    // The top-level windows: the client list, or the viewable children of the root.
    std::vector<xcb_window_t> topLevels();
    std::vector<xcb_atom_t> wmState(xcb_window_t w);
    bool mapped(xcb_window_t w);
    // Whether the input focus is w or inside it; focus and revertTo, when given, get what the
    // server said of the focus.
    bool focusWithin(xcb_window_t w, xcb_window_t* focus = nullptr,
                     std::uint8_t* revertTo = nullptr);
    // The top-level window (the root's child: a frame under a window manager) that holds the
    // focus; 0 when the focus is on the root, none, or follows the pointer.
    xcb_window_t focusedTopLevel();
    // An unmapped window of this connection's own: it lives exactly as long as the connection.
    xcb_window_t ownWindow();
    // Whether a window exists on the server.
    bool exists(xcb_window_t w);

    // The window the last activation gave the focus to, for the keys that follow it; 0 once
    // the event loop has gone idle (the command that activated it is over) or an activation
    // failed.
    xcb_window_t activated = 0;

private:
    // Reads events (handing the others to dispatch) until the server tells of a change to
    // property atom of ownWindow(); its time, or XCB_CURRENT_TIME when none came within
    // timeoutMs (negative: no limit) or the connection broke.
    xcb_timestamp_t awaitOwnChange(xcb_atom_t atom, int timeoutMs);
    bool wmAnswered_ = false;
    bool wmSilent_ = false;
    xcb_window_t timeWindow_ =
        0;  // an unmapped window of ours whose property changes tell the time
};

// Whether a top-level window is a dialog: transient for another window, or of the dialog type.
bool isDialog(Conn& x, xcb_window_t w);

class XUser final : public User {
public:
    explicit XUser(Conn& x) : x_(x) {}
    ~XUser() override;
    Hwnd FindWindow(const std::string& className, std::uint32_t title) override;
    Activation SetActiveWindow(Hwnd window) override;
    bool SwitchesWindows() override;
    Hwnd WaitForDialog(Hwnd owner, int timeoutMs) override;
    void ShowOnEveryDesktop(Hwnd window) override;
    void setWindowPos(Hwnd window, int insertAfter, int x, int y, int cx, int cy,
                      int flags) override;
    bool Framed(Hwnd window) override;
    void maximizeWindowOf(int pid);
    // Whether a watch (a maximize, a stacking request) is still running.
    bool watching() const;
    // Watches that have not ended yet, and windows whose stacking is still watched.
    std::size_t watchCount() const;
    std::size_t stackingWatchCount() const { return wantAbove_.size(); }

private:
    bool activate(Hwnd window);
    void requestStacking(xcb_window_t w, bool above);
    bool stackingShown(xcb_window_t w, bool above);
    // Calls tick every intervalMs on the UI thread until it returns true, the deadline
    // passes or the connection is lost; then ended runs once.
    void watch(int intervalMs, int deadlineMs, std::function<bool()> tick,
               std::function<void()> ended = {});
    Conn& x_;
    std::vector<QPointer<QTimer>> timers_;
    std::unordered_map<xcb_window_t, bool> wantAbove_;  // windows whose stacking is watched
};

}  // namespace ks::platform::x11
