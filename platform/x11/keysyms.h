// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keysyms the key events stand for, and the case pairs a spare keycode is bound with.
// Pure: no X connection, no X11 header (the values are the protocol's own).

#include <cstdint>

#include "platform/keys.h"

namespace ks::platform::x11 {

using Keysym = std::uint32_t;
using Keycode = std::uint8_t;

namespace keysym {
constexpr Keysym kReturn = 0xff0d, kTab = 0xff09;
constexpr Keysym kNumLock = 0xff7f, kScrollLock = 0xff14;
constexpr Keysym kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4,
                 kAltL = 0xffe9, kAltR = 0xffea, kMetaL = 0xffe7;
}  // namespace keysym

// The keysym a key event that is no modifier types; 0 for a character nothing stands for.
Keysym keysymOf(const KeyEvent& ev);

// One spelling per character, so a keymap entry and a wanted character compare equal.
Keysym canonical(Keysym s);

// The [lower, upper] pair a letter is bound as; false for a character without case.
bool casePair(Keysym s, Keysym* lower, Keysym* upper);

}  // namespace ks::platform::x11
