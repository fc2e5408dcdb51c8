// SPDX-License-Identifier: GPL-3.0-or-later
// The keystroke sender's keyboard map: read from the server with the slots a copy of the bar
// bound earlier (remembered in a root-window property, so the next copy reuses them instead of
// taking more keycodes), and the slots' new bindings written back.

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/x11/key_sym_map.h"
#include "platform/x11/x11_keys.h"
#include "platform/x11/xcb_xkb.h"

namespace ks::platform::x11 {

namespace {

constexpr char kSlotsProperty[] = "_KSWRITE_KEY_SLOTS";

}  // namespace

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

void XKeys::load() {
    if (!xkbChecked_) {
        startXkb();
        xkbChecked_ = true;
    }
    xcb_connection_t* c = x_.c;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_keycode_t minCode = setup->min_keycode;
    const xcb_keycode_t maxCode = setup->max_keycode;
    const int count = maxCode - minCode + 1;

    auto atomCookie = xcb_intern_atom(c, 0, sizeof kSlotsProperty - 1, kSlotsProperty);
    auto mapCookie = xcb_get_keyboard_mapping(c, minCode, static_cast<std::uint8_t>(count));
    auto modCookie = xcb_get_modifier_mapping(c);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, atomCookie, nullptr);
    slotsAtom_ = atom ? atom->atom : 0;
    std::free(atom);
    auto propCookie = xcb_get_property(c, 0, x_.root, slotsAtom_, XCB_ATOM_CARDINAL, 0, 1024);
    // The user's groups are those the layout names: the keyboard's count includes our slots'.
    int userGroups = 1;
    if (xkb_) {
        if (xcb_xkb_get_names_reply_t* names = xcb_xkb_get_names_reply(
                c, xcb_xkb_get_names(c, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_GROUP_NAMES),
                nullptr)) {
            for (int g = 0; g < kMaxGroups; ++g)
                if (names->groupNames & (1u << g)) userGroups = g + 1;
            std::free(names);
        }
    }
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(c, mapCookie, nullptr);
    xcb_get_modifier_mapping_reply_t* mods = xcb_get_modifier_mapping_reply(c, modCookie, nullptr);
    xcb_get_property_reply_t* prop = xcb_get_property_reply(c, propCookie, nullptr);

    ModifierMap modMap;
    if (mods) {
        modMap.codes = xcb_get_modifier_mapping_keycodes(mods);
        modMap.count = xcb_get_modifier_mapping_keycodes_length(mods);
        modMap.perModifier = mods->keycodes_per_modifier;
    }
    userModifiers_ = holdableModifiers(modMap);
    RememberedSlots remembered;
    if (prop && prop->format == 32)
        remembered =
            KeySlots::remembered(static_cast<const std::uint32_t*>(xcb_get_property_value(prop)),
                                 xcb_get_property_value_length(prop) / 4);
    Keymap keymap;
    if (map) {
        keymap.minCode = minCode;
        keymap.maxCode = maxCode;
        keymap.perCode = map->keysyms_per_keycode;
        keymap.syms = xcb_get_keyboard_mapping_keysyms(map);
    }
    slots_.load(keymap, modifierKeys(modMap), remembered, slotGroups(userGroups));
    std::free(map);
    std::free(prop);

    keepLocked_ =
        keptLocks(modMap, slots_.codeOf({keysym::kNumLock}), slots_.codeOf({keysym::kScrollLock}));
    shift_ = slots_.codeOf({keysym::kShiftL, keysym::kShiftR});
    ctrl_ = slots_.codeOf({keysym::kControlL, keysym::kControlR});
    alt_ = slots_.codeOf({keysym::kAltL, keysym::kAltR, keysym::kMetaL});
    std::free(mods);
    loaded_ = true;
    recoverNote();
}

void XKeys::recordSlots() {
    const std::vector<std::uint32_t> v = slots_.record();
    if (slotsAtom_ != 0)
        xcb_change_property(x_.c, XCB_PROP_MODE_REPLACE, x_.root, slotsAtom_, XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(v.size()), v.data());
}

// One request for every slot of the chunk (see key_sym_map.h). False when the server's map
// could not be read.
bool XKeys::bindXkb(const std::vector<KeySlot*>& dirty) {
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
    std::optional<KeySymMap> out = writeKeySymMap(in, size, first, n, dirty);
    if (!out) {
        std::free(r);
        return false;
    }
    xcb_xkb_set_map_request_t req{};
    req.deviceSpec = XCB_XKB_ID_USE_CORE_KBD;
    // The key types go along, none of them changed: a server (XWayland 22) checks the keys'
    // widths against the types only when the request carries them, and without them it
    // refuses every key.
    req.present = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS;
    req.minKeyCode = r->minKeyCode;
    req.maxKeyCode = r->maxKeyCode;
    req.firstKeySym = first;
    req.nKeySyms = n;
    req.totalSyms = out->totalSyms;
    std::free(r);
    static const xcb_protocol_request_t kSetMap = {2, &xcb_xkb_id, XCB_XKB_SET_MAP, 1};
    iovec parts[4];
    parts[2].iov_base = &req;
    parts[2].iov_len = sizeof req;
    parts[3].iov_base = out->bytes.data();
    parts[3].iov_len = out->bytes.size();
    xcb_send_request(c, 0, parts + 2, &kSetMap);
    for (KeySlot* s : dirty) s->dirty = false;
    ownChanges_.emplace_back(first, n);
    return true;
}

// Without the keyboard extension: one core request a run of neighbouring keycodes.
void XKeys::bindCore(const std::vector<KeySlot*>& cells) {
    // The core request sets a keycode's first group only (the others exist only with the
    // keyboard extension, whose request failed if we are here).
    std::vector<KeySlot*> dirty;
    for (KeySlot* s : cells) {
        if (s->group == 0)
            dirty.push_back(s);
        else
            s->dirty = false;
    }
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

}  // namespace ks::platform::x11
