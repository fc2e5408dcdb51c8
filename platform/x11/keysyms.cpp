// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/keysyms.h"

#include "platform/cp1252.h"

namespace ks::platform::x11 {

namespace {

Keysym namedKeysym(Key k) {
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
        case Key::Enter: return keysym::kReturn;
        case Key::Tab: return keysym::kTab;
        default: return 0;
    }
}

// Latin-1 keysyms are the code point itself; everything else uses the Unicode keysym.
Keysym keysymOf(char32_t cp) { return cp < 0x100 ? cp : (0x01000000u | cp); }

Keysym charKeysym(unsigned char b) {
    if (b == '\n' || b == '\r') return keysym::kReturn;
    if (b == '\t') return keysym::kTab;
    if (b < 0x20 || b == 0x7f) return 0;
    const char32_t cp = cp1252::toUnicode(b);
    return cp == 0 ? 0 : keysymOf(cp);
}

Keysym unicodeKeysym(char32_t cp) {
    if (cp == '\n' || cp == '\r') return keysym::kReturn;
    if (cp == '\t') return keysym::kTab;
    if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0) || cp > 0x10ffff) return 0;
    return keysymOf(cp);
}

}  // namespace

Keysym keysymOf(const KeyEvent& ev) {
    return ev.key == Key::Char      ? charKeysym(ev.ch)
           : ev.key == Key::Unicode ? unicodeKeysym(ev.code)
                                    : namedKeysym(ev.key);
}

Keysym canonical(Keysym s) {
    if (s >= 0x01000000u && s < 0x01000100u) return s & 0xffu;
    if (s == 0x20ac) return 0x010020acu;  // EuroSign
    return s;
}

bool casePair(Keysym s, Keysym* lower, Keysym* upper) {
    auto set = [&](Keysym l, Keysym u) {
        *lower = l;
        *upper = u;
        return true;
    };
    if (s >= 'a' && s <= 'z') return set(s, s - 0x20);
    if (s >= 'A' && s <= 'Z') return set(s + 0x20, s);
    if (s >= 0xe0 && s <= 0xfe && s != 0xf7) return set(s, s - 0x20);
    if (s >= 0xc0 && s <= 0xde && s != 0xd7) return set(s + 0x20, s);
    static constexpr Keysym kPairs[][2] = {
        {0x01000161u, 0x01000160u},  // s caron
        {0x01000153u, 0x01000152u},  // oe
        {0x0100017eu, 0x0100017du},  // z caron
        {0xffu, 0x01000178u},        // y diaeresis
    };
    for (const auto& p : kPairs)
        if (s == p[0] || s == p[1]) return set(p[0], p[1]);
    return false;
}

}  // namespace ks::platform::x11
