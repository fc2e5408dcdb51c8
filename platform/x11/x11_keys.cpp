// SPDX-License-Identifier: GPL-3.0-or-later
// The XTest keystroke sender.
//
// Characters the keymap lacks are bound to spare keycodes ("slots") that stay bound, two
// keysyms a keycode, so a receiver never meets a keycode whose meaning changed under a key
// event it has not read yet. The slots are remembered in a root-window property, so the next
// copy of the bar reuses them instead of taking more keycodes.
//
// A lock the user left on (Caps Lock, Shift Lock, a locked group) would change what every key
// types, differently under each keyboard option (Shift Lock even shifts the level no key can
// take back), so no choice of level per key can undo it. The locks are let go for the keys of a
// script and put back right after them. A server discards what it has not read yet of a client
// that dies, so every Send leaves a note on the root window while it runs: the user's locks and
// who wrote it when. The next copy of the bar lets go whatever a copy cut short left down, and
// puts the locks back while the keyboard is still as that copy left it.
//
// Keys go only to the window they are meant for: the one last activated, else the one that
// had the focus when the Send began. The focus is checked before every chunk of key events;
// once it has moved, nothing more is typed.

#include <poll.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xcbext.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "platform/cp1252.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/xcb_xkb.h"

namespace ks::platform::x11 {

namespace {

constexpr char kSlotsProperty[] = "_KSWRITE_KEY_SLOTS";
// Set on the root window while a Send runs, for the next copy of the bar to repair what this
// one left if it ended before the server had it all: kNoteTag, a window of the writer's (gone
// with it), the server time, the locked modifiers let go, the user's locked modifiers, whether
// the locked group was let go, the user's locked group.
constexpr char kLocksProperty[] = "_KSWRITE_USER_LOCKS";
constexpr std::uint32_t kNoteTag = 0x4b535701;
constexpr std::uint32_t kNoteLength = 7;
// Locks put back only from a note this young: an older one may have seen the user set the
// keyboard since.
constexpr std::uint32_t kNoteTrustMs = 60000;
// The locked modifiers a Send lets go: those that change which character a key types (Shift,
// Lock and the usual level-three and level-five modifiers), never Control or Alt.
constexpr std::uint8_t kLevelLocks =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_3 | XCB_MOD_MASK_5;
// Test hook: the program is killed after this many key events, as a crash mid-send would.
constexpr char kStopAfterVariable[] = "KSWRITE_TEST_KILL_AFTER_KEYS";

constexpr xcb_keysym_t kNumLock = 0xff7f, kScrollLock = 0xff14;
constexpr xcb_keysym_t kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4,
                       kAltL = 0xffe9, kAltR = 0xffea, kMetaL = 0xffe7;

xcb_keysym_t namedKeysym(Key k) {
    switch (k) {
        case Key::F3: return 0xffc0;
        case Key::F4: return 0xffc1;
        case Key::F5: return 0xffc2;
        case Key::F10: return 0xffc7;
        case Key::Down: return 0xff54;
        case Key::Left: return 0xff51;
        case Key::Home: return 0xff50;
        case Key::End: return 0xff57;
        case Key::Del: return 0xffff;
        case Key::Enter: return 0xff0d;
        case Key::Tab: return 0xff09;
        default: return 0;
    }
}

// Latin-1 keysyms are the code point itself; everything else uses the Unicode keysym.
xcb_keysym_t keysymOf(char32_t cp) { return cp < 0x100 ? cp : (0x01000000u | cp); }

xcb_keysym_t charKeysym(unsigned char b) {
    if (b == '\n' || b == '\r') return 0xff0d;
    if (b == '\t') return 0xff09;
    if (b < 0x20 || b == 0x7f) return 0;
    const char32_t cp = cp1252::toUnicode(b);
    return cp == 0 ? 0 : keysymOf(cp);
}

xcb_keysym_t unicodeKeysym(char32_t cp) {
    if (cp == '\n' || cp == '\r') return 0xff0d;
    if (cp == '\t') return 0xff09;
    if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0) || cp > 0x10ffff) return 0;
    return keysymOf(cp);
}

// The keysym a key event that is no modifier types; 0 for a character nothing stands for.
xcb_keysym_t keysymOf(const KeyEvent& ev) {
    return ev.key == Key::Char      ? charKeysym(ev.ch)
           : ev.key == Key::Unicode ? unicodeKeysym(ev.code)
                                    : namedKeysym(ev.key);
}

// One spelling per character, so a keymap entry and a wanted character compare equal.
xcb_keysym_t canonical(xcb_keysym_t s) {
    if (s >= 0x01000000u && s < 0x01000100u) return s & 0xffu;
    if (s == 0x20ac) return 0x010020acu;  // EuroSign
    return s;
}

// The [lower, upper] pair a letter is bound as; false for a character without case.
bool casePair(xcb_keysym_t s, xcb_keysym_t* lower, xcb_keysym_t* upper) {
    auto set = [&](xcb_keysym_t l, xcb_keysym_t u) {
        *lower = l;
        *upper = u;
        return true;
    };
    if (s >= 'a' && s <= 'z') return set(s, s - 0x20);
    if (s >= 'A' && s <= 'Z') return set(s + 0x20, s);
    if (s >= 0xe0 && s <= 0xfe && s != 0xf7) return set(s, s - 0x20);
    if (s >= 0xc0 && s <= 0xde && s != 0xd7) return set(s + 0x20, s);
    static constexpr xcb_keysym_t kPairs[][2] = {
        {0x01000161u, 0x01000160u},  // s caron
        {0x01000153u, 0x01000152u},  // oe
        {0x0100017eu, 0x0100017du},  // z caron
        {0xffu, 0x01000178u},        // y diaeresis
    };
    for (const auto& p : kPairs)
        if (s == p[0] || s == p[1]) return set(p[0], p[1]);
    return false;
}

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

void XKeys::startXkb() {
    xcb_connection_t* c = x_.c;
    xcb_xkb_use_extension_reply_t* r =
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr);
    xkb_ = r && r->supported;
    std::free(r);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xkb_id);
    if (!xkb_ || !ext || !ext->present) {
        xkb_ = false;
        return;
    }
    // A client of the extension no longer gets a core MappingNotify when the keyboard is
    // replaced (setxkbmap), only the extension's own events: those tell us to read it again.
    const std::uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const std::uint16_t parts = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, parts, parts, nullptr);
    x_.xkbEvent = ext->first_event;
    x_.onXkb = [this](const xcb_generic_event_t& e) {
        const auto* any = reinterpret_cast<const std::uint8_t*>(&e);
        if (any[1] == XCB_XKB_MAP_NOTIFY) {
            const auto& m = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(e);
            if (!ownChanges_.empty() && (m.changed & XCB_XKB_MAP_PART_KEY_SYMS) &&
                ownChanges_.front().first == m.firstKeySym &&
                ownChanges_.front().second == m.nKeySyms) {
                ownChanges_.pop_front();
                return;
            }
        } else if (any[1] != XCB_XKB_NEW_KEYBOARD_NOTIFY) {
            return;
        }
        ownChanges_.clear();
        loaded_ = false;
    };
}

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
    std::uint32_t v[kNoteLength] = {};
    const bool ours = present && prop->type == XCB_ATOM_CARDINAL && prop->format == 32 &&
                      prop->bytes_after == 0 &&
                      xcb_get_property_value_length(prop) == static_cast<int>(sizeof v);
    if (ours) std::memcpy(v, xcb_get_property_value(prop), sizeof v);
    std::free(prop);
    const bool tagged = ours && v[0] == kNoteTag;
    // A window id is given again once its client is gone, maybe to this connection.
    const bool alive = tagged && v[1] != own && x_.exists(v[1]);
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
    const std::uint32_t clear = v[3], user = v[4], clearGroup = v[5], userGroup = v[6];
    const auto clearable = static_cast<std::uint8_t>(kLevelLocks & ~keepLocked_);
    bool restore = tagged && xkb_ && clear < 256 && user < 256 && clearGroup <= 1 &&
                   userGroup < 4 && clear == (user & clearable) &&
                   clearGroup == (userGroup != 0 ? 1u : 0u) && (clear != 0 || clearGroup != 0);
    if (restore) {
        const std::uint32_t age = static_cast<std::uint32_t>(x_.serverTime()) - v[2];
        restore = age <= kNoteTrustMs;
    }
    if (restore) {
        xcb_xkb_get_state_reply_t* st =
            xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr);
        restore = st && (st->lockedMods & clear) == 0 && (clearGroup == 0 || st->lockedGroup == 0);
        std::free(st);
    }
    if (restore)
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, static_cast<std::uint8_t>(clear),
                                 static_cast<std::uint8_t>(clear), clearGroup != 0,
                                 static_cast<std::uint8_t>(userGroup), 0, 0, 0);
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
    const std::uint32_t note[kNoteLength] = {kNoteTag,
                                             x_.ownWindow(),
                                             noteTime(),
                                             clearMods_,
                                             userMods_,
                                             clearGroup_ ? 1u : 0u,
                                             clearGroup_ ? userGroup_ : 0u};
    xcb_change_property(x_.c, XCB_PROP_MODE_REPLACE, x_.root, locksAtom_, XCB_ATOM_CARDINAL, 32,
                        kNoteLength, note);
}

bool XKeys::focusHeld() { return target_ == 0 || x_.focusWithin(target_); }

void XKeys::load() {
    if (!xkbChecked_) {
        startXkb();
        xkbChecked_ = true;
    }
    xcb_connection_t* c = x_.c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    minCode_ = setup->min_keycode;
    maxCode_ = setup->max_keycode;
    const int count = maxCode_ - minCode_ + 1;

    auto atomCookie = xcb_intern_atom(c, 0, sizeof kSlotsProperty - 1, kSlotsProperty);
    auto mapCookie = xcb_get_keyboard_mapping(c, minCode_, static_cast<std::uint8_t>(count));
    auto modCookie = xcb_get_modifier_mapping(c);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, atomCookie, nullptr);
    slotsAtom_ = atom ? atom->atom : 0;
    std::free(atom);
    auto propCookie = xcb_get_property(c, 0, x_.root, slotsAtom_, XCB_ATOM_CARDINAL, 0, 1024);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(c, mapCookie, nullptr);
    xcb_get_modifier_mapping_reply_t* mods = xcb_get_modifier_mapping_reply(c, modCookie, nullptr);
    xcb_get_property_reply_t* prop = xcb_get_property_reply(c, propCookie, nullptr);

    std::unordered_set<xcb_keycode_t> modifierCodes;
    userModifiers_.clear();
    if (mods) {
        const xcb_keycode_t* k = xcb_get_modifier_mapping_keycodes(mods);
        const int n = xcb_get_modifier_mapping_keycodes_length(mods);
        const int per = mods->keycodes_per_modifier;
        for (int i = 0; i < n; ++i) {
            if (!k[i]) continue;
            modifierCodes.insert(k[i]);
            // Rows: Shift, Lock, Control, Mod1 to Mod5; Lock and Mod2 (Num Lock) are toggles.
            const int row = per > 0 ? i / per : 0;
            if (row != 1 && row != 4) userModifiers_.push_back(k[i]);
        }
    }
    // Slots a copy of the bar bound earlier, still holding what it bound there.
    std::unordered_map<xcb_keycode_t, std::pair<xcb_keysym_t, xcb_keysym_t>> remembered;
    if (prop && prop->format == 32) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(prop));
        const int n = xcb_get_property_value_length(prop) / 4;
        for (int i = 0; i + 2 < n; i += 3)
            remembered[static_cast<xcb_keycode_t>(v[i])] = {v[i + 1], v[i + 2]};
    }

    std::vector<Slot> old = std::move(slots_);
    slots_.clear();
    base_.clear();
    if (map) {
        const int per = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        auto sym = [&](int code, int col) {
            return per > col ? syms[(code - minCode_) * per + col] : xcb_keysym_t{0};
        };
        for (int code = minCode_; code <= maxCode_; ++code) {
            bool empty = true;
            for (int col = 0; col < per; ++col) empty = empty && sym(code, col) == 0;
            const auto kc = static_cast<xcb_keycode_t>(code);
            if (modifierCodes.contains(kc)) continue;
            const auto r = remembered.find(kc);
            const bool ours = r != remembered.end() && sym(code, 0) == r->second.first &&
                              sym(code, 1) == r->second.second;
            if (!empty && !ours) continue;
            Slot s;
            s.code = kc;
            if (ours) {
                s.sym[0] = r->second.first;
                s.sym[1] = r->second.second;
            }
            for (const Slot& o : old)
                if (o.code == kc && o.sym[0] == s.sym[0] && o.sym[1] == s.sym[1])
                    s.lastUse = o.lastUse;
            slots_.push_back(s);
        }
        // Unshifted places win over shifted ones, lower keycodes over higher.
        for (int level = 0; level < 2; ++level) {
            for (int code = minCode_; code <= maxCode_; ++code) {
                const auto kc = static_cast<xcb_keycode_t>(code);
                if (std::any_of(slots_.begin(), slots_.end(),
                                [&](const Slot& s) { return s.code == kc; }))
                    continue;
                xcb_keysym_t s0 = sym(code, 0), s1 = sym(code, 1);
                if (s0 == 0) continue;
                if (s1 == 0) {
                    xcb_keysym_t lo, up;
                    s1 = casePair(s0, &lo, &up) && lo == s0 ? up : s0;
                }
                const xcb_keysym_t s = canonical(level == 0 ? s0 : s1);
                base_.emplace(s, Place{kc, level});
            }
        }
    }
    std::free(map);
    std::free(prop);

    auto code = [&](std::initializer_list<xcb_keysym_t> options) -> xcb_keycode_t {
        for (xcb_keysym_t s : options)
            if (auto it = base_.find(s); it != base_.end()) return it->second.code;
        return 0;
    };
    keepLocked_ = 0;
    if (mods) {
        const xcb_keycode_t numLock = code({kNumLock}), scrollLock = code({kScrollLock});
        const xcb_keycode_t* k = xcb_get_modifier_mapping_keycodes(mods);
        const int n = xcb_get_modifier_mapping_keycodes_length(mods);
        const int per = mods->keycodes_per_modifier;
        for (int i = 0; i < n && per > 0; ++i)
            if (k[i] && (k[i] == numLock || k[i] == scrollLock))
                keepLocked_ |= static_cast<std::uint8_t>(1u << (i / per));
    }
    shift_ = code({kShiftL, kShiftR});
    ctrl_ = code({kControlL, kControlR});
    alt_ = code({kAltL, kAltR, kMetaL});
    std::free(mods);
    loaded_ = true;
    recoverNote();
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
        int level = -1;
        for (const Slot& s : slots_)
            for (int l = 0; l < 2 && level < 0; ++l)
                if (s.sym[l] == sym) level = l;
        if (level < 0)
            if (auto it = base_.find(sym); it != base_.end()) level = it->second.level;
        if (level < 0) {
            if (slots_.empty()) return false;
            xcb_keysym_t lower, upper;
            level = casePair(sym, &lower, &upper) && sym == upper ? 1 : 0;
        }
        if (level == 1 && shift_ == 0) return false;
    }
    return true;
}

bool XKeys::findPlace(xcb_keysym_t sym, Place* out) {
    for (Slot& s : slots_) {
        for (int level = 0; level < 2; ++level) {
            if (s.sym[level] == sym) {
                s.chunk = chunk_;
                *out = {s.code, level};
                return true;
            }
        }
    }
    if (auto it = base_.find(sym); it != base_.end()) {
        *out = it->second;
        return true;
    }
    return false;
}

int XKeys::evictable() {
    int best = -1;
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.chunk == chunk_) continue;  // its events of this chunk are not sent yet
        if (best < 0 || s.lastUse < slots_[static_cast<std::size_t>(best)].lastUse) best = i;
    }
    return best;
}

bool XKeys::bind(xcb_keysym_t sym, Place* out) {
    xcb_keysym_t lower = 0, upper = 0;
    const bool cased = casePair(sym, &lower, &upper);
    if (!cased) {
        // The free upper half of a slot: its lower keysym keeps its meaning.
        for (Slot& s : slots_) {
            xcb_keysym_t l, u;
            if (s.sym[0] != 0 && s.sym[1] == 0 && !casePair(s.sym[0], &l, &u)) {
                s.sym[1] = sym;
                s.dirty = true;
                s.chunk = chunk_;
                *out = {s.code, 1};
                return true;
            }
        }
    }
    const int i = evictable();
    if (i < 0) return false;
    Slot& s = slots_[static_cast<std::size_t>(i)];
    // Key events that used its old meaning may not have been read yet: a receiver reads the
    // keymap when it reaches the key, so it must have reached them before the slot changes.
    if (s.sym[0] != 0 && s.lastUse >= caughtUpAt_ && !receiverCaughtUp()) {
        const auto ready = s.lastUse + kInFlight;
        if (Clock::now() < ready) std::this_thread::sleep_until(ready);
    }
    s.sym[0] = cased ? lower : sym;
    s.sym[1] = cased ? upper : 0;
    s.dirty = true;
    s.chunk = chunk_;
    *out = {s.code, cased && sym == upper ? 1 : 0};
    return true;
}

// The top-level window that has the focus and answers _NET_WM_PING, or 0. Also 0 for a window
// of this program (a box of the bar): its loop answers only after Send has returned.
xcb_window_t XKeys::pingTarget() {
    xcb_connection_t* c = x_.c;
    auto* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t w = focus ? focus->focus : XCB_NONE;
    std::free(focus);
    for (int depth = 0;
         w != XCB_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT && w != x_.root && depth < 8; ++depth) {
        xcb_icccm_get_wm_protocols_reply_t protocols;
        if (xcb_icccm_get_wm_protocols_reply(
                c, xcb_icccm_get_wm_protocols(c, w, x_.ewmh.WM_PROTOCOLS), &protocols, nullptr)) {
            const bool pings =
                std::find(protocols.atoms, protocols.atoms + protocols.atoms_len,
                          x_.ewmh._NET_WM_PING) != protocols.atoms + protocols.atoms_len;
            xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
            if (pings) {
                std::uint32_t pid = 0;
                if (xcb_ewmh_get_wm_pid_reply(&x_.ewmh, xcb_ewmh_get_wm_pid(&x_.ewmh, w), &pid,
                                              nullptr) &&
                    pid == static_cast<std::uint32_t>(::getpid()))
                    return 0;
                return w;
            }
        }
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        w = tree ? tree->parent : XCB_NONE;
        std::free(tree);
    }
    return 0;
}

// Asks the focused window whether it has read every key sent so far: a client answers
// _NET_WM_PING in turn with the events before it, so the answer means it has. False when it
// cannot be asked or does not answer in time; unlessSilent: nor when it left the last ping
// unanswered, so a hung receiver costs one time-out, not one every Send.
bool XKeys::receiverCaughtUp(bool unlessSilent) {
    xcb_connection_t* c = x_.c;
    const xcb_window_t target = pingTarget();
    if (target == 0 || (unlessSilent && target == silent_)) return false;
    // The answer goes to the root window for the window manager; we listen in only while we
    // wait for it, or the desktop's every window move would queue up on our connection.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, x_.root, XCB_CW_EVENT_MASK, &mask);
    struct Unwatch {
        Conn& x;
        ~Unwatch() {
            const std::uint32_t none = 0;
            xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &none);
            xcb_flush(x.c);
        }
    } unwatch{x_};
    const auto sentAt = Clock::now();
    xcb_client_message_event_t ping{};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = target;
    ping.type = x_.ewmh.WM_PROTOCOLS;
    ping.data.data32[0] = x_.ewmh._NET_WM_PING;
    ping.data.data32[1] = ++pingSerial_;
    ping.data.data32[2] = target;
    xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
    xcb_flush(c);

    const auto deadline = sentAt + kCatchUp;
    while (x_.ok()) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            bool answered = false;
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                answered = m->type == x_.ewmh.WM_PROTOCOLS &&
                           m->data.data32[0] == x_.ewmh._NET_WM_PING &&
                           m->data.data32[1] == pingSerial_;
            }
            if (!answered) {
                x_.dispatch(e);  // a keymap change, say, is handled as drain handles it
                continue;
            }
            std::free(e);
            caughtUpAt_ = sentAt;
            silent_ = 0;
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            silent_ = target;
            return false;
        }
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
    return false;
}

// The server hands a key to the window that has the keyboard when it processes the key, not
// when the receiver reads it. Keys of the last Send may open a menu that grabs the keyboard,
// or close one: until the receiver has handled them, the keys of this Send would go to the
// window that has the keyboard before that, and be lost. So this Send waits, bounded, for
// the receiver; keys sent long ago, or already handled, cost nothing. Toolkits answer a ping
// as they read it, before they hand the keys read with it to their widgets: the answer to a
// second ping, read on a later turn of their loop, tells the keys were handled.
void XKeys::awaitReceiver() {
    if (sentAt_ < caughtUpAt_ || Clock::now() - sentAt_ > kCatchUp) return;
    if (receiverCaughtUp(true)) receiverCaughtUp(true);
}

void XKeys::tap(const Place& p) {
    const bool shift = p.level == 1 && !shiftHeld_ && shift_ != 0;
    if (shift) ops_.push_back({shift_, true});
    ops_.push_back({p.code, true});
    ops_.push_back({p.code, false});
    if (shift) ops_.push_back({shift_, false});
}

void XKeys::recordSlots() {
    std::vector<std::uint32_t> v;
    for (const Slot& s : slots_)
        if (s.sym[0] != 0) v.insert(v.end(), {s.code, s.sym[0], s.sym[1]});
    if (slotsAtom_ != 0)
        xcb_change_property(x_.c, XCB_PROP_MODE_REPLACE, x_.root, slotsAtom_, XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(v.size()), v.data());
}

// One request for every slot of the chunk, so receivers reload their keymap once: the
// keycodes between the slots are written back exactly as the server has them (key types,
// groups, keysyms; their actions and the rest are not part of the request and stay). False
// when the server's map could not be read.
bool XKeys::bindXkb(const std::vector<Slot*>& dirty) {
    xcb_connection_t* c = x_.c;
    const xcb_keycode_t first = dirty.front()->code;
    const auto n = static_cast<std::uint8_t>(dirty.back()->code - first + 1);
    xcb_xkb_get_map_reply_t* r = xcb_xkb_get_map_reply(
        c,
        xcb_xkb_get_map(c, XCB_XKB_ID_USE_CORE_KBD, 0, XCB_XKB_MAP_PART_KEY_SYMS, 0, 0, first, n, 0,
                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        nullptr);
    if (!r || r->present != XCB_XKB_MAP_PART_KEY_SYMS || r->firstKeySym != first ||
        r->nKeySyms != n) {
        std::free(r);
        return false;
    }
    const auto* in = static_cast<const std::uint8_t*>(xcb_xkb_get_map_map(r));
    const std::size_t size = r->length * 4u + 32u - sizeof(xcb_xkb_get_map_reply_t);
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    std::size_t next = 0;  // into dirty
    std::uint16_t total = 0;
    for (int k = 0; k < n; ++k) {
        // A key: its type per group, group count, width, keysym count, then the keysyms.
        xcb_xkb_key_sym_map_t head{};
        if (at + sizeof head <= size) std::memcpy(&head, in + at, sizeof head);
        const std::size_t syms = head.nSyms;
        const std::size_t len = 8 + 4 * syms;
        if (at + len > size) {
            std::free(r);
            return false;
        }
        if (next < dirty.size() && dirty[next]->code == first + k) {
            const Slot& s = *dirty[next++];
            xcb_keysym_t lower, upper;
            const bool letter =
                casePair(s.sym[0], &lower, &upper) && lower == s.sym[0] && upper == s.sym[1];
            const std::uint8_t type = letter ? 2 : 1;                       // ALPHABETIC, TWO_LEVEL
            xcb_xkb_key_sym_map_t slot{{type, type, type, type}, 1, 2, 2};  // one group
            const auto* b = reinterpret_cast<const std::uint8_t*>(&slot);
            out.insert(out.end(), b, b + sizeof slot);
            b = reinterpret_cast<const std::uint8_t*>(s.sym);
            out.insert(out.end(), b, b + sizeof s.sym);
            total = static_cast<std::uint16_t>(total + 2);
        } else {
            out.insert(out.end(), in + at, in + at + len);
            total = static_cast<std::uint16_t>(total + syms);
        }
        at += len;
    }
    xcb_xkb_set_map_request_t req{};
    req.deviceSpec = XCB_XKB_ID_USE_CORE_KBD;
    req.present = XCB_XKB_MAP_PART_KEY_SYMS;
    req.minKeyCode = r->minKeyCode;
    req.maxKeyCode = r->maxKeyCode;
    req.firstKeySym = first;
    req.nKeySyms = n;
    req.totalSyms = total;
    std::free(r);
    static const xcb_protocol_request_t kSetMap = {2, &xcb_xkb_id, XCB_XKB_SET_MAP, 1};
    iovec parts[4];
    parts[2].iov_base = &req;
    parts[2].iov_len = sizeof req;
    parts[3].iov_base = out.data();
    parts[3].iov_len = out.size();
    xcb_send_request(c, 0, parts + 2, &kSetMap);
    for (Slot* s : dirty) s->dirty = false;
    ownChanges_.emplace_back(first, n);
    return true;
}

// Without the keyboard extension: one core request a run of neighbouring keycodes.
void XKeys::bindCore(const std::vector<Slot*>& dirty) {
    for (std::size_t i = 0; i < dirty.size();) {
        std::size_t j = i + 1;
        while (j < dirty.size() && dirty[j]->code == dirty[j - 1]->code + 1) ++j;
        std::vector<xcb_keysym_t> syms;
        for (std::size_t k = i; k < j; ++k) {
            syms.push_back(dirty[k]->sym[0]);
            syms.push_back(dirty[k]->sym[1]);
            dirty[k]->dirty = false;
        }
        const auto n = static_cast<std::uint8_t>(j - i);
        xcb_change_keyboard_mapping(x_.c, n, dirty[i]->code, 2, syms.data());
        ownChanges_.emplace_back(dirty[i]->code, n);
        i = j;
    }
}

void XKeys::emitChunk() {
    xcb_connection_t* c = x_.c;
    std::vector<Slot*> dirty;
    for (Slot& s : slots_)
        if (s.dirty) dirty.push_back(&s);
    if (!dirty.empty()) {
        std::sort(dirty.begin(), dirty.end(), [](auto* a, auto* b) { return a->code < b->code; });
        if (!xkb_ || !bindXkb(dirty)) bindCore(dirty);
        recordSlots();
        // The receiver answers a ping after the mapping change before it, so once it has
        // answered it reads the keys with the new map; without an answer, give it time.
        if (!receiverCaughtUp()) {
            x_.sync();
            std::this_thread::sleep_for(kSettle);
        }
    }
    // Last thing before the keys: the window they are for still has the focus.
    if (focusLost_ || (!ops_.empty() && !focusHeld())) {
        focusLost_ = true;
        ops_.clear();
        return;
    }
    const bool unlock = xkb_ && (clearMods_ != 0 || clearGroup_) && !ops_.empty();
    if (unlock)
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, clearMods_, 0, clearGroup_, 0, 0, 0,
                                 0);
    const bool sent = !ops_.empty();
    for (const KeyOp& op : ops_) {
        if (stopAfter_ >= 0 && handedOver_++ >= stopAfter_) {
            xcb_flush(c);
            ::raise(SIGKILL);
        }
        xcb_test_fake_input(c, op.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, op.code,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        if (op.press)
            down_.push_back(op.code);
        else
            down_.erase(std::remove(down_.begin(), down_.end(), op.code), down_.end());
    }
    if (unlock)
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, clearMods_, userMods_, clearGroup_,
                                 userGroup_, 0, 0, 0);
    ops_.clear();
    // Processed by the server before we go on: delivered even if the program ends now.
    x_.sync();
    const auto now = Clock::now();
    if (sent) sentAt_ = now;
    for (Slot& s : slots_)
        if (s.chunk == chunk_) s.lastUse = now;
}

bool XKeys::Send(const KeyEvents& events) {
    focusLost_ = false;
    if (!x_.ok()) return false;
    x_.drain();
    if (!loaded_) load();
    if (!x_.ok() || !typeable(events)) return false;
    target_ = x_.activated != 0 ? x_.activated : x_.focusedTopLevel();
    if (!events.empty()) awaitReceiver();

    ++chunk_;
    ops_.clear();
    clearMods_ = userMods_ = userGroup_ = 0;
    clearGroup_ = false;
    auto keymapCookie = xcb_query_keymap(x_.c);
    if (xkb_) {
        if (xcb_xkb_get_state_reply_t* st = xcb_xkb_get_state_reply(
                x_.c, xcb_xkb_get_state(x_.c, XCB_XKB_ID_USE_CORE_KBD), nullptr)) {
            userMods_ = st->lockedMods;
            clearMods_ = static_cast<std::uint8_t>(st->lockedMods & kLevelLocks & ~keepLocked_);
            userGroup_ = st->lockedGroup;
            clearGroup_ = st->lockedGroup != 0;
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
        Place p;
        if (!findPlace(sym, &p) && !bind(sym, &p)) {
            // Every slot is taken by this chunk: send it, then rebind.
            emitChunk();
            if (focusLost_) break;
            ++chunk_;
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
    return x_.ok() && !focusLost_;
}

}  // namespace ks::platform::x11
