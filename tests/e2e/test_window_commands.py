# SPDX-License-Identifier: GPL-3.0-or-later
"""The window, orientation, exit and clipboard commands reach the real editor and the real
window manager; after them no key is left held down."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import MARK_BUTTON, E2ETest, commands, main, presses, wait_until  # noqa: E402
from scripts import MARK, comparable, expected_presses, logged_presses  # noqa: E402

MAX = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
HIDDEN = "_NET_WM_STATE_HIDDEN"


class WindowCommands(E2ETest):
    def start(self):
        d = self.desktop()
        bar = d.start_bar()
        editor = wait_until(d.editor_window, what="the editor window")
        wait_until(lambda: all(a in d.net_wm_state(editor) for a in MAX),
                   what="the editor maximized")
        d.wait_log(lambda log: "cmd focus-in" in log, what="the editor focused")
        return d, bar, editor

    def assert_no_key_held(self, d):
        self.assertEqual(d.keys_down(), [], "keys left held down on the X server")

    def test_size_and_orientation_items_reach_the_editor(self):
        d, bar, editor = self.start()

        def maximized():
            s = d.net_wm_state(editor)
            return all(a in s for a in MAX) and HIDDEN not in s and d.wm_state(editor) == "Normal"

        def iconic():
            return HIDDEN in d.net_wm_state(editor) and d.wm_state(editor) == "Iconic"

        def windowed():
            s = d.net_wm_state(editor)
            return (not any(a in s for a in MAX) and HIDDEN not in s
                    and d.wm_state(editor) == "Normal")

        # (what, letters in the clock menu, the editor's state it leads to)
        steps = [("restore", ("o", "r"), windowed),
                 ("maximize", ("o", "x"), maximized),
                 ("iconize", ("o", "n"), iconic),
                 ("maximize from the icon", ("o", "x"), maximized)]
        for name, letters, reached in steps:
            with self.subTest(item=name):
                bar.choose(*letters)
                wait_until(reached, what=f"the editor's window after {name}")
                self.assertIsNone(bar.proc.poll())

        for letter, orientation in (("l", "landscape"), ("p", "portrait")):
            with self.subTest(orientation=orientation):
                start = len(d.log())
                bar.choose("o", letter)
                d.wait_log(lambda log: f"orientation {orientation}" in commands(log[start:]),
                           what=f"cmd orientation {orientation}")

        with self.subTest(item="minimize both"):
            bar.choose("o", "z")
            wait_until(iconic, what="the editor iconized")
            wait_until(lambda: d.wm_state(bar.wid) == "Iconic", what="the bar iconized")
            self.assertIn(HIDDEN, d.net_wm_state(bar.wid))
        self.assert_no_key_held(d)

    def test_walks_reach_an_editor_whose_menus_grab_the_keyboard(self):
        # Each walk is sent in pieces, the first opening a menu that grabs the keyboard: a
        # piece reaching the server before the editor has read the one before it would go to
        # the window that had the keyboard then, and be lost.
        d = self.desktop()
        bar = d.start_bar(env={"KSWRITE_STANDIN_MENU_GRAB": "1"})
        editor = wait_until(d.editor_window, what="the editor window")
        d.wait_log(lambda log: "cmd focus-in" in log, what="the editor focused")

        def windowed():
            s = d.net_wm_state(editor)
            return not any(a in s for a in MAX) and d.wm_state(editor) == "Normal"

        def maximized():
            return all(a in d.net_wm_state(editor) for a in MAX)

        walk = lambda letter: "{F10}{LEFT}{DOWN}" + letter
        start = len(d.log())
        expected = []
        for round_ in range(10):
            for letters, script, reached in ((("o", "r"), walk("x") + walk("r"), windowed),
                                             (("o", "x"), walk("X"), maximized)):
                bar.choose(*letters)
                expected += comparable(expected_presses(script))
                wait_until(reached, what=f"the editor's window after {letters} in round {round_}")
                d.wait_log(lambda log: len(logged_presses(presses(log[start:]))) >= len(expected),
                           what=f"every key of {letters} in round {round_}")
        self.assertEqual(logged_presses(presses(d.log()[start:])), expected)
        self.assert_no_key_held(d)

    def test_exits_with_the_editor_send_alt_f_x_whole_and_end_the_bar(self):
        for name, choose in (("XBoth", lambda bar: bar.click(0, 6150, 495, 255)),
                             ("E&xit Write && KS/W", lambda bar: bar.choose("x"))):
            with self.subTest(control=name):
                d, bar, editor = self.start()
                start = len(d.log())
                choose(bar)
                self.assertTrue(bar.ended(timeout=10), "the bar is still running")
                self.assertEqual(bar.proc.returncode, 0)
                d.wait_log(lambda log: "exit" in commands(log[start:]),
                           what="the editor carrying out its exit")
                self.assertEqual(logged_presses(presses(d.log()[start:])),
                                 comparable(expected_presses("%(FX)")))
                wait_until(lambda: not d.windows_of_class("MSWRITE_MENU"),
                           what="the editor's window gone")
                self.assert_no_key_held(d)

    def test_xpb_ends_the_bar_alone(self):
        d, bar, editor = self.start()
        start = len(d.log())
        bar.click(450, 6150, 375, 255)
        self.assertTrue(bar.ended(timeout=10), "the bar is still running")
        self.assertEqual(bar.proc.returncode, 0)
        # The bar has ended, so a key typed now comes after anything it sent.
        log = d.mark_in_editor(start)
        self.assertEqual([k for k, _m, _t in presses(log)], ["Control", "B"])
        self.assertNotIn("exit", commands(log))
        self.assertEqual(d.windows_of_class("MSWRITE_MENU"), [editor])
        self.assert_no_key_held(d)

    def test_clear_clipboard_empties_it_and_keeps_the_keyboard(self):
        d, bar, editor = self.start()
        text = os.path.join(d.tmp, "clip.txt")
        with open(text, "w") as f:
            f.write("held by xclip")
        # -quiet keeps xclip in the foreground, so the desktop ends it by its pid.
        d.spawn(["xclip", "-selection", "clipboard", "-i", "-quiet", text], name="xclip")
        read = lambda: d.run(["xclip", "-selection", "clipboard", "-o"])
        wait_until(lambda: read() == "held by xclip", what="xclip owning the clipboard")
        start = len(d.log())
        bar.choose("c")
        wait_until(lambda: read() == "", what="the clipboard emptied")
        # A tooltip the bar shows once the pointer rests on a button comes from its event loop
        # after the command has returned, and so after any activation the command waited for.
        # (The pointer rests on the clock menu, away from the button.)
        d.run(["xdotool", "mousemove", "--sync", *map(str, bar.point(*MARK_BUTTON))], check=True)
        wait_until(bar.tooltips, what="the bar's tooltip")
        self.assertEqual(d.active_window(), bar.wid, "the editor was activated")
        # The marker's keys are the first that reach the editor.
        log = bar.mark(start)
        self.assertEqual([k for k, _m, _t in presses(log)], ["Control", "Shift", "B"])
        self.assertEqual(logged_presses(presses(log)), MARK)
        self.assert_no_key_held(d)


if __name__ == "__main__":
    main()
