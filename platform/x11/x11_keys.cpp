// SPDX-License-Identifier: GPL-3.0-or-later
// The XTest keystroke sender: a Send's keys, in chunks.
//
// Characters the keymap lacks are bound to spare keycodes (key_slots.h), the locks the user
// left on are let go for the keys (key_locks.h), and a Send waits, bounded, for the receiver
// to have read the keys of the one before (receiver_wait.h).
//
// Keys go only to the window they are meant for: the one last activated, else the one that
// had the focus when the Send began. The focus is checked before every chunk of key events and
// after every piece of one; once it has moved, nothing more is typed.

#include "platform/x11/x11_keys.h"

#include <signal.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <thread>

#include "platform/x11/xcb_xkb.h"

namespace ks::platform::x11 {

namespace {

// Test hook: the program is killed after this many key events, as a crash mid-send would.
constexpr char kStopAfterVariable[] = "KSWRITE_TEST_KILL_AFTER_KEYS";

}  // namespace

XKeys::XKeys(Conn& x) : x_(x) {
    if (const char* n = std::getenv(kStopAfterVariable); n && *n) stopAfter_ = std::atol(n);
    x_.onMapping = [this](const xcb_mapping_notify_event_t& e) {
        // With the keyboard extension its own events say the same, and more.
        if (e.request == XCB_MAPPING_POINTER || xkb_) return;
        if (e.request == XCB_MAPPING_KEYBOARD && !ownChanges_.empty() &&
            ownChanges_.front().first == e.first_keycode && ownChanges_.front().second == e.count) {
            ownChanges_.pop_front();
            return;
        }
        // Someone else changed the keymap: read it again before the next Send.
        ownChanges_.clear();
        loaded_ = false;
    };
}

bool XKeys::focusHeld() { return target_ == 0 || x_.focusWithin(target_, &focusNow_, &revertNow_); }

// The server closes the connection of a client that died as soon as it polls, even while we
// hold the grab: it polls whenever it has read all we sent so far, or while a delayed key
// (a repeated one) waits. The focus then reverts, and for a focus set to revert to the pointer
// root (what window managers set) the rest of the piece would go to the window under the
// pointer: the bar, or any other. Reverting to none, it goes nowhere. The focus is set to the
// window it is already on, which tells no client anything, at the time this Send began, so
// that a user's click since still moves the focus.
void XKeys::pinFocus() {
    if (focusNow_ == XCB_NONE || focusNow_ == XCB_INPUT_FOCUS_POINTER_ROOT) return;
    if (pinned_ == focusNow_) return;
    if (pinTime_ == 0) pinTime_ = x_.serverTime();
    if (pinTime_ == XCB_CURRENT_TIME) return;
    pinned_ = focusNow_;
    pinRevert_ = revertNow_;
    xcb_set_input_focus(x_.c, XCB_INPUT_FOCUS_NONE, pinned_, pinTime_);
}

void XKeys::unpinFocus() {
    if (pinned_ == 0) return;
    // Only while the focus is still there: once it moved, the revert went with it.
    if (!focusLost_) xcb_set_input_focus(x_.c, pinRevert_, pinned_, pinTime_);
    pinned_ = 0;
}

// Whether every key of the events has a place, now or after binding: a script that cannot be
// typed whole is not typed at all.
bool XKeys::typeable(const KeyEvents& events) const {
    for (const KeyEvent& ev : events) {
        if (isModifier(ev.key)) {
            const xcb_keycode_t code = ev.key == Key::Alt    ? alt_
                                       : ev.key == Key::Ctrl ? ctrl_
                                                             : shift_;
            if (code == 0) return false;
            continue;
        }
        const xcb_keysym_t sym = keysymOf(ev);
        if (sym == 0) continue;
        const int level = slots_.levelOf(sym);
        if (level < 0 || (level == 1 && shift_ == 0)) return false;
    }
    return true;
}

bool XKeys::bind(xcb_keysym_t sym, KeyPlace* out) {
    // Key events that used a slot's old meaning may not have been read yet: a receiver reads
    // the keymap when it reaches the key, so it must have reached them before the slot changes.
    return slots_.bind(sym, out, [this](Clock::time_point lastUse) {
        if (receiver_.mayBeUnread(lastUse) && !receiverCaughtUp()) {
            const auto ready = lastUse + kInFlight;
            if (Clock::now() < ready) std::this_thread::sleep_until(ready);
        }
    });
}

void XKeys::tap(const KeyPlace& p) {
    if (p.group != group_) {
        ops_.push_back({0, false, p.group});
        group_ = p.group;
    }
    const bool shift = p.level == 1 && !shiftHeld_ && shift_ != 0;
    if (shift) ops_.push_back({shift_, true});
    ops_.push_back({p.code, true});
    ops_.push_back({p.code, false});
    if (shift) ops_.push_back({shift_, false});
}

void XKeys::emitChunk() {
    xcb_connection_t* c = x_.c;
    // A chunk leaves the first group locked, as it found it (and as the keymap's own keys
    // are typed).
    if (group_ != 0) {
        ops_.push_back({0, false, 0});
        group_ = 0;
    }
    const std::vector<KeySlot*> dirty = slots_.dirty();
    if (!dirty.empty()) {
        if (!xkb_ || !bindXkb(slots_.dirtyKeys())) bindCore(dirty);
        recordSlots();
        // The receiver answers a ping after the mapping change before it, so once it has
        // answered it reads the keys with the new map; without an answer, give it time.
        if (!receiverCaughtUp()) {
            x_.sync();
            std::this_thread::sleep_for(kSettle);
        }
    }
    if (focusLost_) {
        ops_.clear();
        return;
    }
    const bool unlock = xkb_ && locks_.any() && !ops_.empty();
    if (unlock)
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, locks_.clearMods, 0, locks_.clearGroup,
                                 0, 0, 0, 0);
    const bool sent = !ops_.empty();
    // The server hands each key to the window that has the focus when it gets to the key. So
    // the keys go in pieces, each under a server grab that begins with a look at the focus:
    // while it lasts no other client is served, so no other client can move the focus, and
    // every key of the piece reaches the window looked at (or, should the receiver die
    // meanwhile, none: see pinFocus). A piece holds about kPiece of the server's time, as
    // the others wait for it.
    //
    // A client that reads more slowly than the server writes to it has its events held back by
    // the server once its socket is full, and the next file descriptor the server hands it (a
    // toolkit asks for one for the pixels of a window it sets up) goes out with the first of
    // them, far ahead of its answer: libxcb takes one that comes more than a read ahead for a
    // broken connection, and the client is gone. So for a receiver that answers pings the
    // pieces of a long chunk are small, and the one after next waits for its answer to a ping
    // sent after this one: it never has more than two pieces unread. The server serves it
    // while we wait.
    const bool checked = target_ != 0;
    auto weight = [this](const KeyOp& op) -> std::size_t {
        return op.group >= 0 || op.code == shift_ || op.code == ctrl_ || op.code == alt_ ? 2 : 1;
    };
    std::size_t total = 0;
    for (const KeyOp& op : ops_) total += weight(op);
    xcb_window_t paced = 0;
    if (checked && total > 2 * kPacedPiece) {
        // Looked up once a receiver: a look costs round trips.
        if (target_ != pacedFor_) {
            pacedFor_ = target_;
            pacedWindow_ = pingTarget();
        }
        paced = pacedWindow_ == silent_ ? 0 : pacedWindow_;
    }
    const bool watching = paced != 0;
    if (watching) watchAnswers(true);
    std::deque<std::uint32_t> pings;
    bool grabbed = false;
    std::size_t inPiece = piece_;
    int sentGroup = 0;
    auto pieceStart = Clock::now();
    for (const KeyOp& op : ops_) {
        if (checked && inPiece >= (paced != 0 ? kPacedPiece : piece_)) {
            if (grabbed) xcb_ungrab_server(c);
            if (grabbed && paced != 0) {
                pings.push_back(sendPing(paced));
                if (pings.size() > 1) {
                    if (!awaitPing(pings.front(), Clock::now() + kCatchUp)) {
                        silent_ = paced;
                        paced = 0;
                    }
                    pings.pop_front();
                }
            }
            xcb_grab_server(c);
            const bool held = focusHeld();
            const auto now = Clock::now();
            // The look's answer comes once the server has handled the piece before it.
            if (paced != 0) {
            } else if (grabbed && now - pieceStart > kPiece && piece_ > kMinPiece) {
                piece_ /= 2;
            } else if (grabbed && now - pieceStart < kPiece / 2 && piece_ < kMaxPiece) {
                piece_ *= 2;
            }
            grabbed = true;
            if (!held) {
                focusLost_ = true;
                break;
            }
            if (target_ != 0) pinFocus();
            inPiece = 0;
            pieceStart = now;
        }
        if (op.group >= 0) {
            xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1,
                                     static_cast<std::uint8_t>(op.group), 0, 0, 0);
            sentGroup = op.group;
            inPiece += weight(op);
            continue;
        }
        inPiece += weight(op);
        if (stopAfter_ >= 0 && handedOver_++ >= stopAfter_) {
            // A round trip, not a flush: the server drops what it has not read from a client
            // that dies, and the events before the crash must be the ones it saw.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            ::raise(SIGKILL);
        }
        // A key pressed again in the millisecond of its release reads as auto-repeat to
        // toolkits that compare the two events' times, and they drop it: XTest's delay gives
        // the press a time of its own. Not needed for a modifier, which types nothing.
        const bool again = op.press && !lastWasPress_ && op.code == lastCode_ &&
                           op.code != shift_ && op.code != ctrl_ && op.code != alt_;
        xcb_test_fake_input(c, op.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, op.code,
                            again ? kRepeatGap : XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        lastCode_ = op.code;
        lastWasPress_ = op.press;
        if (op.press)
            down_.push_back(op.code);
        else
            down_.erase(std::remove(down_.begin(), down_.end(), op.code), down_.end());
    }
    if (sentGroup != 0) xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, 0, 0, 0, 0);
    unpinFocus();
    if (grabbed) xcb_ungrab_server(c);
    if (watching) watchAnswers(false);
    if (unlock)
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, locks_.clearMods, locks_.userMods,
                                 locks_.clearGroup, locks_.userGroup, 0, 0, 0);
    ops_.clear();
    // Processed by the server before we go on: delivered even if the program ends now.
    x_.sync();
    const auto now = Clock::now();
    if (sent) receiver_.sentAt = now;
    slots_.used(now);
}

Delivery XKeys::Send(const KeyEvents& events) {
    focusLost_ = false;
    pinTime_ = 0;
    if (!x_.ok()) return Delivery::ReceiverGone;
    x_.drain();
    if (!loaded_) load();
    if (!x_.ok()) return Delivery::ReceiverGone;
    if (!typeable(events)) return Delivery::NoKeycode;
    target_ = x_.activated != 0 ? x_.activated : x_.focusedTopLevel();
    if (!events.empty()) awaitReceiver();

    slots_.nextChunk();
    ops_.clear();
    locks_ = {};
    auto keymapCookie = xcb_query_keymap(x_.c);
    if (xkb_) {
        if (xcb_xkb_get_state_reply_t* st = xcb_xkb_get_state_reply(
                x_.c, xcb_xkb_get_state(x_.c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
            locks_ = Locks::of(st->lockedMods, st->lockedGroup, keepLocked_);
            std::free(st);
        }
    }
    // A script started by a shortcut arrives while the user still holds its Ctrl, which
    // would turn every character typed into a Ctrl key: let the held modifiers go first.
    if (xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(x_.c, keymapCookie, nullptr)) {
        for (const xcb_keycode_t code : userModifiers_)
            if (keymap->keys[code / 8] & (1u << (code % 8))) ops_.push_back({code, false});
        std::free(keymap);
    }
    down_.clear();
    writeNote();
    bool held[3] = {false, false, false};  // Alt, Ctrl, Shift as the script holds them
    auto modCode = [&](Key k) { return k == Key::Alt ? alt_ : k == Key::Ctrl ? ctrl_ : shift_; };
    shiftHeld_ = false;
    group_ = 0;
    // A window manager's grab of a chord lasts only while the chord's key is down. A modifier
    // let go after that key goes to the focused window, and the manager (openbox on Alt+Tab)
    // keeps the keyboard grabbed, waiting for it, and eats the next key. So a chord's
    // modifiers are let go while its last key is still down.
    auto letGo = [&](xcb_keycode_t code) {
        const bool afterKey = !ops_.empty() && !ops_.back().press && ops_.back().code != alt_ &&
                              ops_.back().code != ctrl_ && ops_.back().code != shift_;
        ops_.insert(afterKey ? ops_.end() - 1 : ops_.end(), KeyOp{code, false});
    };

    for (const KeyEvent& ev : events) {
        if (isModifier(ev.key)) {
            const int m = ev.key == Key::Alt ? 0 : ev.key == Key::Ctrl ? 1 : 2;
            const xcb_keycode_t code = modCode(ev.key);
            if (code == 0) continue;
            const bool press = ev.action != KeyEvent::Action::Release;
            const bool release = ev.action != KeyEvent::Action::Press;
            if (press && !held[m]) {
                ops_.push_back({code, true});
                held[m] = true;
            }
            if (release && held[m]) {
                letGo(code);
                held[m] = false;
            }
            shiftHeld_ = held[2];
            continue;
        }
        const xcb_keysym_t sym = keysymOf(ev);
        if (sym == 0) continue;
        KeyPlace p;
        if (!slots_.find(sym, &p) && !bind(sym, &p)) {
            // Every slot is taken by this chunk: send it, then rebind.
            emitChunk();
            if (focusLost_) break;
            slots_.nextChunk();
            if (!bind(sym, &p)) continue;  // not met: typeable() found a slot
        }
        tap(p);
    }
    // Whatever the script holds is let go.
    for (Key k : {Key::Shift, Key::Ctrl, Key::Alt}) {
        const int m = k == Key::Alt ? 0 : k == Key::Ctrl ? 1 : 2;
        if (held[m]) letGo(modCode(k));
    }
    emitChunk();
    if (focusLost_) {
        // The part already typed may hold a modifier: it is let go wherever the focus is now.
        for (const xcb_keycode_t code : down_)
            xcb_test_fake_input(x_.c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        down_.clear();
    }
    if (locksAtom_ != 0) xcb_delete_property(x_.c, x_.root, locksAtom_);
    xcb_flush(x_.c);
    if (!x_.ok()) return Delivery::ReceiverGone;
    if (!focusLost_) return Delivery::Typed;
    // Only on the way out: the question costs a round trip.
    return target_ != 0 && !x_.exists(target_) ? Delivery::ReceiverGone : Delivery::FocusLost;
}

}  // namespace ks::platform::x11
