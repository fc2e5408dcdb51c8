// SPDX-License-Identifier: GPL-3.0-or-later
// The keystroke sender's note on the root window (see key_locks.h): written while a Send runs,
// and what a copy of the bar cut short left behind repaired.

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_keys.h"
#include "platform/x11/xcb_xkb.h"

namespace ks::platform::x11 {

namespace {

constexpr char kLocksProperty[] = "_KSWRITE_USER_LOCKS";

}  // namespace

void XKeys::recover() {
    if (!x_.ok()) return;
    if (!loaded_)
        load();  // which recovers
    else
        recoverNote();
}

// A note left by a copy of the bar that is gone: the keys it left down are let go, and the
// locks it let go are put back if the note is one this program writes, young, and the locks
// are still let go.
void XKeys::recoverNote() {
    xcb_connection_t* c = x_.c;
    if (locksAtom_ == 0) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, sizeof kLocksProperty - 1, kLocksProperty), nullptr);
        locksAtom_ = atom ? atom->atom : 0;
        std::free(atom);
        if (locksAtom_ == 0) return;
    }
    const xcb_window_t own = x_.ownWindow();
    // Read, judged and taken away under a grab, so the note of a copy still sending is left.
    xcb_grab_server(c);
    xcb_get_property_reply_t* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, x_.root, locksAtom_, XCB_GET_PROPERTY_TYPE_ANY, 0, 16), nullptr);
    const bool present = prop && prop->type != XCB_NONE;
    LockNote v{};
    const bool ours = present && prop->type == XCB_ATOM_CARDINAL && prop->format == 32 &&
                      prop->bytes_after == 0 &&
                      xcb_get_property_value_length(prop) == static_cast<int>(sizeof v);
    if (ours) std::memcpy(v.data(), xcb_get_property_value(prop), sizeof v);
    std::free(prop);
    const bool isTagged = ours && tagged(v);
    // A window id is given again once its client is gone, maybe to this connection.
    const bool alive = isTagged && v[1] != own && x_.exists(v[1]);
    if (present && !alive) xcb_delete_property(c, x_.root, locksAtom_);
    xcb_ungrab_server(c);
    xcb_flush(c);
    if (!present || alive) return;

    if (xcb_query_keymap_reply_t* keys = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr)) {
        for (int code = 8; code < 256; ++code)
            if (keys->keys[code / 8] & (1u << (code % 8)))
                xcb_test_fake_input(c, XCB_KEY_RELEASE, static_cast<xcb_keycode_t>(code),
                                    XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(keys);
    }
    std::optional<Locks> locks;
    if (isTagged && xkb_) locks = noteLocks(v, keepLocked_);
    const bool fresh =
        isTagged && xkb_ && noteFresh(v, static_cast<std::uint32_t>(x_.serverTime()));
    bool restore = locks && fresh;
    bool groupKnown = false;
    std::uint8_t lockedGroup = 0;
    if (fresh) {
        xcb_xkb_get_state_reply_t* st =
            xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        // The locked group says nothing here: a copy cut short between its keys may have left
        // a group of its own slots locked. The group the user had goes back in any case.
        restore = restore && st && stillLetGo(*locks, st->lockedMods, 0);
        groupKnown = st != nullptr;
        lockedGroup = st ? st->lockedGroup : 0;
        std::free(st);
    }
    if (restore)
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, locks->clearMods, locks->clearMods,
                                 locks->clearGroup, locks->userGroup, 0, 0, 0);
    const auto userGroup = static_cast<std::uint8_t>(v[6] < 4 ? v[6] : 0);
    if (groupKnown && lockedGroup != userGroup && !(restore && locks->clearGroup))
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, userGroup, 0, 0, 0);
    x_.sync();
}

// The server's time now, reckoned from one reading and the steady clock: no round trip.
std::uint32_t XKeys::noteTime() {
    if (!timeKnown_) {
        const xcb_timestamp_t t = x_.serverTime();
        if (t == XCB_CURRENT_TIME) return 0;
        serverTimeAt_ = t;
        steadyAt_ = Clock::now();
        timeKnown_ = true;
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - steadyAt_).count();
    return serverTimeAt_ + static_cast<std::uint32_t>(ms);
}

void XKeys::writeNote() {
    if (locksAtom_ == 0) return;
    const LockNote note = makeNote(x_.ownWindow(), noteTime(), locks_);
    xcb_change_property(x_.c, XCB_PROP_MODE_REPLACE, x_.root, locksAtom_, XCB_ATOM_CARDINAL, 32,
                        kNoteLength, note.data());
}

}  // namespace ks::platform::x11
