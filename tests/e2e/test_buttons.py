# SPDX-License-Identifier: GPL-3.0-or-later
"""Every command button of the real bar, clicked at its place, types exactly its script into
the editor; with the editor gone the bar offers to start it."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import E2ETest, commands, main, presses, wait_until  # noqa: E402
from scripts import MARK, comparable, expected_presses, logged_presses  # noqa: E402

# (control, left, top, width, height, script)
BUTTONS = [
    ("NewFile", 0, 150, 825, 255, "%(FN)"),
    ("OpenFile", 0, 390, 615, 255, "%(FO)"),
    (2, 0, 870, 525, 255, "%(FS)"), (3, 495, 870, 330, 255, "%(FA)"),
    (4, 0, 1590, 825, 255, "%(FP)"), (5, 0, 1830, 825, 255, "%(DP)"),
    (6, 0, 2070, 360, 255, "^X"), (7, 330, 2070, 495, 255, "^C"),
    (8, 0, 2310, 825, 255, "^V"), (9, 0, 2550, 825, 255, "^Z"),
    (10, 0, 3270, 408, 252, "%(NF)"), (11, 384, 3270, 432, 252, "{F3}"),
    (13, 0, 3510, 828, 252, "%(NE)"), (14, 0, 3750, 825, 255, "{F4}"),
    (15, 0, 3990, 828, 252, "%(CF)"), (16, 0, 4230, 288, 252, "^B"),
    (17, 264, 4230, 285, 252, "^I"), (18, 540, 4230, 285, 255, "^U"),
    (19, 0, 4470, 288, 252, "{F5}"), (20, 264, 4470, 288, 252, "%(CE)"),
    (21, 540, 4470, 288, 252, "%(CR)"), (22, 0, 4710, 285, 255, "%(PL)"),
    (23, 264, 4710, 288, 252, "%(PC)"), (24, 540, 4710, 288, 252, "%(PR)"),
    (25, 0, 4950, 288, 252, "%(PJ)"), (26, 264, 4950, 552, 252, "%(Pn)"),
    (27, 0, 5190, 432, 252, "%(PI)"), (28, 420, 5190, 408, 252, "%(DT)"),
    (29, 0, 5430, 252, 252, "%(PS)"), (30, 240, 5430, 360, 252, "%(P1)"),
    (31, 576, 5430, 252, 252, "%(PD)"), (32, 0, 5670, 828, 252, "^{ENTER}"),
    (33, 0, 5910, 828, 252, "%(DR)"),
    (34, 0, 630, 405, 255, "%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}"),
    (35, 390, 630, 435, 255, "%(FO)%(T){DOWN}{DOWN}%(N){HOME}{DEL}"),
    (36, 0, 1110, 405, 255, "%(FA)%(T){DOWN}{DOWN}{DOWN}{DOWN}%(N)"),
    (37, 390, 1110, 435, 255, "%(FA)%(T){DOWN}{DOWN}%(N)"),
    (38, 0, 1350, 405, 255, "%(FA)%(N){HOME}A:~"),
    (39, 390, 1350, 435, 255, "%(FA)%(N){HOME}B:~"),
    (40, 0, 2790, 828, 252, "^{END}^+{HOME}"),
    (41, 0, 3030, 828, 252, "^{END}^+{HOME}%(EC)"),
    (42, 600, 390, 225, 252, "%(FO)%(T){DOWN}{END}%(N){HOME}"),
]


class Buttons(E2ETest):
    def test_every_button_types_exactly_its_script(self):
        d = self.desktop()
        bar = d.start_bar()
        d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")
        for name, left, top, width, height, script in BUTTONS:
            with self.subTest(button=name, script=script):
                # Touch the middle of the button away from its overlapping neighbours.
                start = len(d.log())
                bar.click(left, top, width, height)
                want = comparable(expected_presses(script))
                got = d.wait_log(
                    lambda log: (lambda p: p if len(p) >= len(want) else None)(
                        logged_presses(presses(log[start:]))),
                    what=f"the keys of {name}")
                got = logged_presses(presses(bar.mark(start)))
                self.assertEqual(got, want + MARK)
                # Close whatever the command opened in the editor; the next button's keys
                # come after the two Escapes.
                closing = len(d.log())
                d.key("Escape")
                d.key("Escape")
                d.wait_log(lambda log: [k for k, _m, _t in presses(log[closing:])] ==
                           ["Esc", "Esc"], what="the two Escapes")

    def test_closed_editor_brings_the_offer_and_yes_starts_it_maximized(self):
        d = self.desktop()
        bar = d.start_bar()
        d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")
        editor = d.editor_window()
        os.kill(d.window_pid(editor), signal.SIGKILL)
        wait_until(lambda: not d.windows_of_class("MSWRITE_MENU"), what="editor gone")
        start = len(d.log())
        bar.click(0, 870, 525, 255)  # " Save "
        box = wait_until(lambda: [w for w in d.visible_windows_of_pid(bar.proc.pid)
                                  if w != bar.wid], what="the offer")
        self.assertIn("Keystrip/Write", d.run(["xdotool", "getwindowname", str(box[0])]))
        d.run(["xdotool", "windowactivate", "--sync", str(box[0])])
        d.key("Return")  # Yes is the default button
        new = wait_until(d.editor_window, what="the new editor")
        d.adopt_windows_of_class("MSWRITE_MENU")
        wait_until(lambda: "MAXIMIZED_VERT" in d.net_wm_state(new), what="maximized")
        # The save itself was dropped: the marker is the first key the new editor gets.
        log = bar.mark(start)
        self.assertNotIn("save", " ".join(commands(log)))
        self.assertEqual(logged_presses(presses(log)), MARK)


if __name__ == "__main__":
    main()
