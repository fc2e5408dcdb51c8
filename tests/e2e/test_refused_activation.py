# SPDX-License-Identifier: GPL-3.0-or-later
"""Under a window manager that refuses activation (refusing_wm.py, as sway does by default), a
command that cannot reach the editor types nothing and says so: beside the bar, without taking
the keyboard, and on standard error."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import MARK_BUTTON, E2ETest, is_mark, main, presses, wait_until  # noqa: E402

BOLD_NOT_CARRIED_OUT = "Bold was not carried out: Write did not come to the front."


class Lines:
    """What a pipe has given so far, read without blocking."""

    def __init__(self, stream):
        self.stream = stream
        os.set_blocking(stream.fileno(), False)
        self.text = ""

    def __call__(self):
        chunk = self.stream.read()
        if chunk:
            self.text += chunk.decode("utf-8", "replace")
        return self.text.splitlines()


class RefusedActivation(E2ETest):
    def setUp(self):
        self.d = d = self.desktop(wm=False)
        wm = d.spawn([sys.executable, os.path.join(os.path.dirname(__file__), "refusing_wm.py")],
                     name="refusing_wm", stdout=subprocess.PIPE)
        self.wm = Lines(wm.stdout)
        wait_until(lambda: "ready" in self.wm(), what="the refusing window manager")
        self.bar = d.start_bar()
        self.err = Lines(self.bar.proc.stderr)
        self.editor = wait_until(d.editor_window, what="the editor window")

    def focus(self, wid):
        """Give a window the keyboard straight from the X server, as a click to focus does;
        this window manager takes no part in it."""
        self.d.run(["xdotool", "windowfocus", "--sync", str(wid)], check=True)

    def focused(self):
        out = self.d.run(["xdotool", "getwindowfocus"]).strip()
        return int(out) if out.isdigit() else None

    def notices(self):
        """The bar's windows besides itself that say something: the notice, by its title."""
        found = []
        for w in self.d.visible_windows_of_pid(self.bar.proc.pid):
            if w == self.bar.wid:
                continue
            title = self.d.run(["xdotool", "getwindowname", str(w)]).strip()
            if title:
                found.append((w, title))
        return found

    def test_a_refused_command_types_nothing_and_says_so_beside_the_bar(self):
        d, bar = self.d, self.bar
        self.focus(bar.wid)
        start = len(d.log())
        bar.click(*MARK_BUTTON)  # " B ": Ctrl+B, once the editor holds the keyboard

        wait_until(lambda: f"kswrite: {BOLD_NOT_CARRIED_OUT}" in self.err(),
                   what="the line on standard error")
        self.assertIn(f"refused {self.editor}", self.wm())
        notice, title = wait_until(lambda: next(iter(self.notices()), None),
                                   what="the notice beside the bar")
        self.assertEqual(title, BOLD_NOT_CARRIED_OUT)
        # Beside the bar, which stands at the top right: to its left, at its top.
        nx, ny, nw, _ = d.geometry(notice)
        bx, by, _, _ = d.geometry(bar.wid)
        self.assertLessEqual(nx + nw, bx)
        self.assertLess(abs(ny - by), 20)
        # It took nothing: the bar still has the keyboard, and no box asks for an answer.
        self.assertEqual(self.focused(), bar.wid)
        self.assertEqual(bar.popups(), [])
        self.assertIn("TOOLTIP", d.run(["xprop", "-id", str(notice), "_NET_WM_WINDOW_TYPE"]))

        # Nothing reached the editor before a marker typed into it now.
        self.focus(self.editor)
        before = d.marks(start)
        d.run(["xdotool", "key", "ctrl+b"], check=True)
        log = d.wait_mark(start, before)
        modifiers = ("Control", "Shift", "Alt", "Meta")  # xdotool's own Ctrl among them
        self.assertEqual([p for p in presses(log) if not is_mark(p) and p[0] not in modifiers],
                         [])
        self.assertEqual(sum(map(is_mark, presses(log))), 1, "the refused Ctrl+B was typed")

        # With the editor holding the keyboard the command is carried out, and the notice goes.
        after = len(d.log())
        bar.click(*MARK_BUTTON)
        d.wait_mark(after, 0)
        wait_until(lambda: not self.notices(), what="the notice gone")


if __name__ == "__main__":
    main()
