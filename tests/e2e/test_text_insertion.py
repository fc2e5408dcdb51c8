# SPDX-License-Identifier: GPL-3.0-or-later
"""Text insertion on a real X server: palette items, smart quotes, the bullet shortcuts and the
time/date stamps, picked from the real bar's menu and checked in the stand-in editor's log."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import E2ETest, main, presses, typed  # noqa: E402
from scripts import MARK, comparable, expected_presses, logged_presses  # noqa: E402

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"

NONE = frozenset()

# (what, submenu mnemonic, keys inside it, text typed, non-modifier presses)
PALETTE = [
    ("copyright", "m", ["Return"], "\u00a9", [("U+00A9", NONE)]),
    ("registered", "m", ["Down", "Return"], "\u00ae ",
     comparable(expected_presses("%(cp)%(CR)")) + [("U+00AE", NONE)]
     + comparable(expected_presses("%(CE)%(cp)")) + [("Space", NONE)]),
    # The last item: its caption is the letters T and M, it types the one sign.
    ("trademark", "m", ["Up", "Return"], "\u2122", [("U+2122", NONE)]),
    ("one half (Ansya 15)", "n", ["Down"] * 4 + ["Return"], "\u00bd", [("U+00BD", NONE)]),
    # A letter's key is named by its capital; no Shift held, so the small letter is typed.
    ("e acute (Ansyb 31)", "a", ["Down"] * 11 + ["Return"], "\u00e9", [("U+00C9", NONE)]),
]


class TextInsertion(E2ETest):
    def ready(self, env=None):
        d = self.desktop()
        bar = d.start_bar(env=env)
        d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")
        return d, bar

    def settled(self, d, bar, start, want_typed):
        """The log from start once want_typed has arrived, up to the marker the bar types next:
        whatever else was sent came before it."""
        d.wait_log(lambda log: typed(log[start:]) == want_typed or
                   len(typed(log[start:])) > len(want_typed), what=f"{want_typed!r} typed")
        return bar.mark(start)

    def test_palette_items_type_exactly_their_scripts(self):
        d, bar = self.ready()
        for what, letter, keys, want_typed, want_presses in PALETTE:
            with self.subTest(item=what):
                start = len(d.log())
                bar.pick(letter, keys=keys)
                log = self.settled(d, bar, start, want_typed)
                self.assertEqual(typed(log), want_typed)
                self.assertEqual(logged_presses(presses(log)), want_presses + MARK)

    def test_bullet_shortcuts_act_while_the_bar_has_the_keyboard(self):
        d, bar = self.ready()
        # Ctrl is still down when the shortcut fires, as under a user's finger.
        for shortcut, want_typed, want in [("b", "\u00b7", [("U+00B7", NONE)]),
                                           ("l", "", [("W", frozenset({"Ctrl"}))])]:
            with self.subTest(shortcut="Ctrl+" + shortcut.upper()):
                bar.focus()
                start = len(d.log())
                d.run(["xdotool", "keydown", "ctrl", "key", shortcut, "sleep", "0.2",
                       "keyup", "ctrl"], check=True)
                d.wait_log(lambda log: logged_presses(presses(log[start:])), what="the bullet")
                log = bar.mark(start)
                self.assertEqual(typed(log), want_typed)
                self.assertEqual(logged_presses(presses(log)), want + MARK)

    def test_smart_quotes_and_the_double_set_leaving_the_insertion_point_inside(self):
        d, bar = self.ready()
        start = len(d.log())
        bar.pick("q", keys=["s"])  # "Left/&Start Double Quotes"
        self.settled(d, bar, start, "\u201c")
        bar.pick("q", keys=["t"])  # "Right/&Terminal Double Quotes"
        self.settled(d, bar, start, "\u201c\u201d")
        mark = len(d.log())
        bar.pick("q", keys=["d"])  # the "&Double Set"
        log = self.settled(d, bar, mark, "\u201c\u201d")
        self.assertEqual(logged_presses(presses(log)),
                         [("U+201C", NONE), ("U+201D", NONE), ("Left", NONE)] + MARK)
        d.run(["xdotool", "type", "x"], check=True)
        self.settled(d, bar, start, "\u201c\u201d\u201c\u201dx")
        # The order of arrival says nothing about where x went: read the editor's whole text
        # through its clipboard with the bar's " Copy All" button.
        text = bar.click_until((0, 3030, 828, 252),
                               lambda: d.run(["xclip", "-o", "-selection", "clipboard"]),
                               what="the editor's text on the clipboard")
        self.assertEqual(text, "\u201c\u201d\u201cx\u201d")

    def test_stamps_format_the_faked_clock(self):
        if not os.path.exists(FAKETIME_LIB):
            self.skipTest("libfaketime is not installed (Debian package faketime)")
        # The bar's own clock starts at this moment and runs on; the test is done well before
        # the minute ends. Monotonic time stays real, so timers and waits are unaffected.
        d, bar = self.ready(env={"LD_PRELOAD": FAKETIME_LIB,
                                 "FAKETIME": "@2004-01-05 23:30:00",
                                 "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC"})
        # Td items in menu order without the separators: 0 1 3 4 5 7 8 10 11 13 14 15.
        for item, downs, want in [(1, 1, "23:30"), (7, 5, "1/5/04"),
                                  (14, 10, "Monday, January 5, 2004  11:30 PM")]:
            with self.subTest(item=item):
                start = len(d.log())
                bar.pick("s", keys=["Down"] * downs + ["Return"])
                self.assertEqual(typed(self.settled(d, bar, start, want)), want)


if __name__ == "__main__":
    main()
