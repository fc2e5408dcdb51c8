// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The XTest keystroke sender. Shared inside platform/x11/ only.
//
// Its parts: the keysym tables (keysyms.h), the slots (key_slots.h), the locks and the note
// (key_locks.h), the wait for the receiver (receiver_wait.h) and the keysyms part of the
// keyboard extension's map (key_sym_map.h) decide; the files x11_key*.cpp and x11_receiver.cpp
// talk to the server.

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/key_locks.h"
#include "platform/x11/key_slots.h"
#include "platform/x11/receiver_wait.h"
#include "platform/x11/x11_internal.h"

namespace ks::platform::x11 {

// One key event for XTest, or (group >= 0) the keyboard group locked for the keys after it.
struct KeyOp {
    xcb_keycode_t code;
    bool press;
    int group = -1;
};

class XKeys final : public KeystrokeSender {
public:
    explicit XKeys(Conn& x);
    Delivery Send(const KeyEvents& events) override;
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
    // How much of the server's time the key events between two looks at the focus may take,
    // and how many events such a piece holds at least and at most.
    static constexpr std::chrono::milliseconds kPiece{4};
    static constexpr std::size_t kMinPiece = 128, kMaxPiece = 2048;
    // The events a piece holds at most for a receiver that answers pings (see emitChunk), a
    // modifier or group change counted twice: it also tells every client of the new state.
    static constexpr std::size_t kPacedPiece = 96;
    // How often, in milliseconds, a wait for an answer looks whether the receiver is still there.
    static constexpr int kGoneLook = 50;
    // The delay in milliseconds XTest puts before a key pressed again right after its release.
    static constexpr std::uint32_t kRepeatGap = 1;

private:
    using Clock = KeyClock;

    // x11_keymap.cpp: the keyboard map read, the slots' bindings written.
    void load();
    void startXkb();
    bool bindXkb(const std::vector<KeySlot*>& dirty);
    void bindCore(const std::vector<KeySlot*>& cells);
    void recordSlots();
    // x11_key_locks.cpp: the note.
    void recoverNote();
    void writeNote();
    std::uint32_t noteTime();
    // x11_receiver.cpp: the wait for the receiver.
    bool receiverCaughtUp(bool unlessSilent = false);
    void watchAnswers(bool on);
    std::uint32_t sendPing(xcb_window_t target);
    bool awaitPing(std::uint32_t serial, Clock::time_point deadline);
    void awaitReceiver();
    xcb_window_t pingTarget();
    // x11_keys.cpp: the keys.
    bool focusHeld();
    // Has the focus revert to none while keys go in, and puts its own revert back after.
    void pinFocus();
    void unpinFocus();
    bool typeable(const KeyEvents& events) const;
    bool bind(xcb_keysym_t sym, KeyPlace* out);
    void emitChunk();
    void tap(const KeyPlace& p);

    Conn& x_;
    ReceiverClock receiver_;
    xcb_window_t silent_ = 0;  // the receiver that left the last ping unanswered
    std::uint32_t pingSerial_ = 0;
    xcb_window_t pacedFor_ = 0;     // the last target a long chunk was paced for
    xcb_window_t pacedWindow_ = 0;  // the window of it that answers pings, or 0
    xcb_window_t pinged_ = 0;       // the window pinged last
    std::uint32_t answered_ = 0;    // the last of its pings it answered
    bool loaded_ = false;
    bool xkbChecked_ = false;
    bool xkb_ = false;
    std::uint8_t keepLocked_ = 0;  // Num Lock and Scroll Lock: they change no character
    KeySlots slots_;
    std::deque<std::pair<xcb_keycode_t, std::uint8_t>> ownChanges_;
    xcb_atom_t slotsAtom_ = 0;
    xcb_atom_t locksAtom_ = 0;
    xcb_keycode_t shift_ = 0, ctrl_ = 0, alt_ = 0;
    std::vector<xcb_keycode_t> userModifiers_;  // keys a user may still hold when a script starts
    // State of the Send in progress.
    std::vector<KeyOp> ops_;
    bool shiftHeld_ = false;
    int group_ = 0;            // the group the chunk's keys so far leave locked
    Locks locks_;              // the locks let go for the script
    xcb_window_t target_ = 0;  // the window the keys of this Send are for; 0: unchecked
    bool focusLost_ = false;
    // The focus as the last look found it, and what it reverts to unless pinned.
    xcb_window_t focusNow_ = 0;
    std::uint8_t revertNow_ = 0;
    xcb_window_t pinned_ = 0;          // the focus whose revert is none for now
    std::uint8_t pinRevert_ = 0;       // its own revert
    std::uint32_t pinTime_ = 0;        // the server's time when this Send began to pin; 0: not yet
    std::vector<xcb_keycode_t> down_;  // keys the sent part of this Send holds down
    std::size_t piece_ = 512;          // key events a piece holds now
    xcb_keycode_t lastCode_ = 0;       // the last key event handed over, of any Send
    bool lastWasPress_ = false;
    // The server's time at one moment of the steady clock, for the note's time stamp.
    std::uint32_t serverTimeAt_ = 0;
    Clock::time_point steadyAt_{};
    bool timeKnown_ = false;
    long stopAfter_ = -1;  // test hook: key events to hand over before the program is killed
    long handedOver_ = 0;
};

}  // namespace ks::platform::x11
