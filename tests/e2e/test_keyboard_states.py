# SPDX-License-Identifier: GPL-3.0-or-later
"""The bar's keys under the keyboard states a desktop user has: a lock left on, another layout,
a keymap with no spare keycode. Picked from the real bar's menu, checked in the stand-in
editor's log."""

import ctypes
import os
import re
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import E2ETest, _open_display, main, presses, typed  # noqa: E402

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
E_ACUTE = ("a", ["Down"] * 11 + ["Return"])      # Ansyb 31
LONG_STAMP = ("s", ["Down"] * 10 + ["Return"])   # Td 14
SHORT_STAMP = ("s", ["Down"] + ["Return"])       # Td 1
REGISTERED = ("m", ["Down", "Return"])           # "%(cp)%(CR)\xae%(CE)%(cp) "


class XkbState(ctypes.Structure):
    _fields_ = [("group", ctypes.c_ubyte), ("locked_group", ctypes.c_ubyte),
                ("base_group", ctypes.c_ushort), ("latched_group", ctypes.c_ushort),
                ("mods", ctypes.c_ubyte), ("base_mods", ctypes.c_ubyte),
                ("latched_mods", ctypes.c_ubyte), ("locked_mods", ctypes.c_ubyte),
                ("compat_state", ctypes.c_ubyte), ("grab_mods", ctypes.c_ubyte),
                ("compat_grab_mods", ctypes.c_ubyte), ("lookup_mods", ctypes.c_ubyte),
                ("compat_lookup_mods", ctypes.c_ubyte), ("ptr_buttons", ctypes.c_ushort)]


def locks(d):
    """(locked modifiers, locked group, LED mask) of the keyboard."""
    with _open_display(d.display) as (x11, dpy):
        x11.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.POINTER(XkbState)]
        state = XkbState()
        x11.XkbGetState(dpy, 0x100, ctypes.byref(state))  # XkbUseCoreKbd
        mods, group = state.locked_mods, state.locked_group
    leds = re.search(r"LED mask:\s+(\w+)", d.run(["xset", "q"]))
    return mods, group, leds.group(1) if leds else None


class KeyboardStates(E2ETest):
    def ready(self):
        if not os.path.exists(FAKETIME_LIB):
            self.skipTest("libfaketime is not installed (Debian package faketime)")
        d = self.desktop()
        bar = d.start_bar(env={"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": "@2004-01-05 23:30:00",
                               "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC"})
        d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")
        # xdotool's --clearmodifiers lets a lock go and does not put it back: the menus are
        # worked with the keys as the user's keyboard has them.
        d.key = lambda *keys: d.run(["xdotool", "key", *keys], check=True)
        return d, bar

    def pick(self, bar, item):
        letter, keys = item
        bar.pick(letter, keys=keys)

    def settled(self, d, bar, start, want):
        """What was typed from start once want has arrived, up to the marker the bar types
        next: whatever else was typed came before it."""
        d.wait_log(lambda log: len(typed(log[start:])) >= len(want), what=f"{want!r} typed")
        return typed(bar.mark(start))

    def test_characters_arrive_as_written_whatever_the_lock_and_layout(self):
        cases = [
            ("Caps Lock", [["xdotool", "key", "Caps_Lock"]]),
            ("Shift Lock", [["setxkbmap", "-option", "caps:shiftlock"],
                            ["xdotool", "key", "Shift_Lock"]]),
            ("German, Caps Lock", [["setxkbmap", "de"], ["xdotool", "key", "Caps_Lock"]]),
            ("French, Caps Lock", [["setxkbmap", "fr"], ["xdotool", "key", "Caps_Lock"]]),
            ("Num Lock", [["xdotool", "key", "Num_Lock"]]),
        ]
        for name, setup in cases:
            with self.subTest(keyboard=name):
                d, bar = self.ready()
                for command in setup:
                    d.run(command, check=True)
                before = locks(d)
                self.assertNotEqual(before[0], 0, "no lock on")
                for item, want in [(E_ACUTE, "\u00e9"),
                                   (LONG_STAMP, "Monday, January 5, 2004  11:30 PM")]:
                    start = len(d.log())
                    self.pick(bar, item)
                    self.assertEqual(self.settled(d, bar, start, want), want)
                self.assertEqual(locks(d), before)
                self.assertEqual(d.keys_down(), [])

    def test_a_character_without_a_spare_keycode_types_nothing_of_its_script(self):
        d, bar = self.ready()
        # Every keycode without a keysym gets one: nothing is left to bind.
        spare = re.findall(r"^keycode\s+(\d+) =\s*$", d.run(["xmodmap", "-pke"]), re.M)
        self.assertTrue(spare)
        fill = []
        for i, code in enumerate(spare):
            fill += ["-e", f"keycode {code} = U{0x4e00 + i:04X}"]
        d.run(["xmodmap", *fill], check=True)
        start = len(d.log())
        # Menu keys and a blank around the sign, which has no key: none of it is typed.
        self.pick(bar, REGISTERED)
        # What the keymap has is still typed; it is the first thing that arrives.
        self.pick(bar, SHORT_STAMP)
        self.assertEqual(self.settled(d, bar, start, "23:30"), "23:30")
        self.assertEqual([p for p in presses(d.log()[start:]) if "Alt" in p[1]], [])
        self.assertEqual(d.keys_down(), [])


if __name__ == "__main__":
    main()
