// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keysyms part of the keyboard extension's SetMap request that binds slots. Pure: the
// sender reads the server's part for the keycodes and sends what this writes.
//
// One request covers every slot of a chunk, so receivers reload their keymap once: the
// keycodes between the slots are written back exactly as the server has them (key types,
// groups, keysyms; their actions and the rest are not part of the request and stay).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/x11/key_slots.h"

namespace ks::platform::x11 {

struct KeySymMap {
    std::vector<std::uint8_t> bytes;  // one key after the other, in the client's byte order
    std::uint16_t totalSyms = 0;
};

// in: the server's keysyms part for count keycodes from first (each key its type per group,
// group count, width, keysym count, then the keysyms); slots: the slots among them to bind,
// by keycode and group, every slot of a keycode written. A slot becomes one group of two levels,
// of the alphabetic type when it holds a case pair; a keycode gets as many groups as its last
// bound slot needs. nullopt when in is cut short.
std::optional<KeySymMap> writeKeySymMap(const std::uint8_t* in, std::size_t size, Keycode first,
                                        int count, const std::vector<KeySlot*>& slots);

}  // namespace ks::platform::x11
