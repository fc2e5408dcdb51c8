// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key events a keystroke script stands for: what the sender types.

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace ks::platform {

enum class Key : std::uint8_t {
    Alt,
    Ctrl,
    Shift,  // modifiers: Press / Release
    F3,
    F4,
    F5,
    F10,
    Down,
    Left,
    Home,
    End,
    Del,
    Enter,
    Tab,      // named keys: Tap
    Char,     // a cp1252 character: Tap
    Unicode,  // any character (code): Tap
};

struct KeyEvent {
    enum class Action : std::uint8_t { Press, Release, Tap };
    Action action = Action::Tap;
    Key key = Key::Char;
    unsigned char ch = 0;  // the cp1252 byte of Key::Char
    char32_t code = 0;     // the code point of Key::Unicode: text that cp1252 cannot carry

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

using KeyEvents = std::vector<KeyEvent>;

inline bool isModifier(Key k) { return k == Key::Alt || k == Key::Ctrl || k == Key::Shift; }

// What became of the key events of a Send.
enum class Delivery : std::uint8_t {
    Typed,         // every event was handed to the display
    NoKeycode,     // nothing typed: the keyboard cannot produce a character or modifier of them
    ReceiverGone,  // nothing more typed: the window they were for is gone, or the display is
    FocusLost,     // nothing more typed: the focus left the window they were for
};
// Its name, for messages and failed comparisons.
std::ostream& operator<<(std::ostream& os, Delivery d);

}  // namespace ks::platform
