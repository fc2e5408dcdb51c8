// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared inside platform/x11/ only.

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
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
    // The window manager's check window when an EWMH window manager runs, else 0.
    xcb_window_t wmCheck();
    // The managed top-level windows (empty without a window manager).
    std::vector<xcb_window_t> clientList();
    // The top-level windows: the client list, or the viewable children of the root.
    std::vector<xcb_window_t> topLevels();
    std::vector<xcb_atom_t> wmState(xcb_window_t w);
    bool mapped(xcb_window_t w);
    // Whether the input focus is w or inside it.
    bool focusWithin(xcb_window_t w);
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
    xcb_window_t timeWindow_ =
        0;  // an unmapped window of ours whose property changes tell the time
};

class XUser final : public User {
public:
    explicit XUser(Conn& x) : x_(x) {}
    ~XUser() override;
    Hwnd FindWindow(const std::string& className, std::uint32_t title) override;
    bool SetActiveWindow(Hwnd window) override;
    bool SwitchesWindows() override;
    void ShowOnEveryDesktop(Hwnd window) override;
    void setWindowPos(Hwnd window, int insertAfter, int x, int y, int cx, int cy,
                      int flags) override;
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

// One key event for XTest.
struct KeyOp {
    xcb_keycode_t code;
    bool press;
};

class XKeys final : public KeystrokeSender {
public:
    explicit XKeys(Conn& x);
    bool Send(const KeyEvents& events) override;
    bool FocusLost() const override { return focusLost_; }
    // Lets go what a copy of the bar that died mid-send left down, and puts back the locks it
    // let go while the keyboard is still as it left it.
    void recover();

    // How long after its last use a spare keycode may still have key events in flight, when
    // the receiver cannot be asked whether it has read them.
    static constexpr std::chrono::milliseconds kInFlight{50};
    // How long a receiver gets to answer that it has read every key sent to it.
    static constexpr std::chrono::milliseconds kCatchUp{2000};
    // How long receivers get to see a changed binding before keys that use it are sent.
    static constexpr std::chrono::milliseconds kSettle{5};

private:
    using Clock = std::chrono::steady_clock;
    struct Place {
        xcb_keycode_t code = 0;
        int level = 0;  // 1: typed with Shift
    };
    struct Slot {
        xcb_keycode_t code = 0;
        xcb_keysym_t sym[2] = {0, 0};
        Clock::time_point lastUse{};
        std::uint64_t chunk = 0;  // the chunk that last used it
        bool dirty = false;       // binding changed, not yet sent
    };

    void load();
    void startXkb();
    void recoverNote();
    void writeNote();
    std::uint32_t noteTime();
    bool focusHeld();
    bool typeable(const KeyEvents& events) const;
    bool findPlace(xcb_keysym_t sym, Place* out);
    bool bind(xcb_keysym_t sym, Place* out);
    int evictable();
    void emitChunk();
    bool bindXkb(const std::vector<Slot*>& dirty);
    void bindCore(const std::vector<Slot*>& dirty);
    void recordSlots();
    void tap(const Place& p);
    bool receiverCaughtUp(bool unlessSilent = false);
    void awaitReceiver();
    xcb_window_t pingTarget();

    Conn& x_;
    Clock::time_point caughtUpAt_{};  // every key sent before this was read by the receiver
    Clock::time_point sentAt_{};      // the last key events sent
    xcb_window_t silent_ = 0;         // the receiver that left the last ping unanswered
    std::uint32_t pingSerial_ = 0;
    bool loaded_ = false;
    bool xkbChecked_ = false;
    bool xkb_ = false;
    std::uint8_t keepLocked_ = 0;  // Num Lock and Scroll Lock: they change no character
    xcb_keycode_t minCode_ = 0;
    xcb_keycode_t maxCode_ = 0;
    std::unordered_map<xcb_keysym_t, Place> base_;  // the keymap without our slots
    std::vector<Slot> slots_;
    std::deque<std::pair<xcb_keycode_t, std::uint8_t>> ownChanges_;
    xcb_atom_t slotsAtom_ = 0;
    xcb_atom_t locksAtom_ = 0;
    xcb_keycode_t shift_ = 0, ctrl_ = 0, alt_ = 0;
    std::vector<xcb_keycode_t> userModifiers_;  // keys a user may still hold when a script starts
    // State of the Send in progress.
    std::vector<KeyOp> ops_;
    std::uint64_t chunk_ = 0;
    bool shiftHeld_ = false;
    std::uint8_t clearMods_ = 0, userMods_ = 0;  // locked modifiers let go for the script
    bool clearGroup_ = false;
    std::uint8_t userGroup_ = 0;
    xcb_window_t target_ = 0;  // the window the keys of this Send are for; 0: unchecked
    bool focusLost_ = false;
    std::vector<xcb_keycode_t> down_;  // keys the sent part of this Send holds down
    // The server's time at one moment of the steady clock, for the note's time stamp.
    std::uint32_t serverTimeAt_ = 0;
    Clock::time_point steadyAt_{};
    bool timeKnown_ = false;
    long stopAfter_ = -1;  // test hook: key events to hand over before the program is killed
    long handedOver_ = 0;
};

}  // namespace ks::platform::x11
