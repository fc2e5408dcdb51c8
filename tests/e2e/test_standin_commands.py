# SPDX-License-Identifier: GPL-3.0-or-later
"""The stand-in editor carrying out the bar's commands, clicked on the real bar: Fnd then Nxt
(the selection read back through the editor's copy command), Replace All, Go to... on a
three-page document, and Print to a PDF file read back with pdftotext. While a dialog of the
editor is open, only the document window carries the editor's window class."""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(__file__)
sys.path.insert(0, HERE)
from harness import BIN, E2ETest, commands, main, typed, wait_until  # noqa: E402

TYPE_KEYS = os.path.join(BIN, "..", "tests", "ks_type_keys")

# Button rectangles on the bar, in twips.
FND = (0, 3270, 408, 252)
NXT = (384, 3270, 432, 252)
REPLACE = (0, 3510, 828, 252)
GO_TO = (0, 3750, 825, 255)
PRINT = (0, 1590, 825, 255)
PG_BREAK = (0, 5670, 828, 252)
COPY = (330, 2070, 495, 255)
COPY_ALL = (0, 3030, 828, 252)


class StandinCommands(E2ETest):
    def type(self, d, *pieces):
        """Alternately a keystroke script and literal text, typed as the bar types them."""
        d.run([TYPE_KEYS, *pieces], check=True)

    def clipboard(self, d):
        return d.run(["xclip", "-selection", "clipboard", "-o"])

    def wait_command(self, d, start, want):
        """Waits for a command line in the log after start; returns its argument."""
        def seen():
            for c in commands(d.log()[start:]):
                if c == want or c.startswith(want + " "):
                    return c[len(want) + 1:] or True
            return None
        return d.wait_log(lambda log: seen(), what=want)

    def click(self, d, bar, button, want):
        start = len(d.log())
        bar.click(*button)
        return start, self.wait_command(d, start, want)

    def test_find_replace_go_to_and_print(self):
        self.assertTrue(shutil.which("pdftotext"), "pdftotext (poppler-utils) is missing")
        d = self.desktop()
        bar = d.start_bar()
        d.wait_log(lambda log: "cmd focus-in" in log, what="the editor focused")
        editor = d.editor_window()
        self.type(d, "", "one Beta")
        self.click(d, bar, PG_BREAK, "pagebreak")
        self.type(d, "", "two beta")
        self.click(d, bar, PG_BREAK, "pagebreak")
        start = len(d.log())
        self.type(d, "", "three BETA")
        d.wait_log(lambda log: typed(log[start:]) == "three BETA", what="the text typed")

        # Fnd: from the end the search goes round to the first match; Nxt goes on.
        start, _ = self.click(d, bar, FND, "find")
        self.type(d, "", "beta", "~")
        self.assertEqual(self.wait_command(d, start, "found"), "4 8")
        for want in ("beta", "BETA"):
            start, _ = self.click(d, bar, NXT, "find-next")
            self.wait_command(d, start, "found")
            self.click(d, bar, COPY, "copy")
            wait_until(lambda: self.clipboard(d) == want, what=f"{want!r} selected and copied")

        # Replace All: one message with the count, then Close.
        start, _ = self.click(d, bar, REPLACE, "replace")
        self.type(d, "", "beta", "%(P)", "gamma", "%(A)")
        self.assertEqual(self.wait_command(d, start, "replaced"), "3")
        pid = d.window_pid(editor)
        others = lambda: [w for w in d.visible_windows_of_pid(pid) if w != editor]
        wait_until(lambda: len(others()) == 2, what="the count shown over Replace")
        self.type(d, "~")
        wait_until(lambda: len(others()) == 1, what="the count closed")
        self.type(d, "%(C)")
        wait_until(lambda: not others(), what="Replace closed")

        # Go to... page 3 puts the caret before "three": a marker typed there shows it.
        start, _ = self.click(d, bar, GO_TO, "goto-page")
        self.type(d, "", "3", "~")
        self.assertEqual(self.wait_command(d, start, "page"), "3")
        self.type(d, "", "X")
        self.click(d, bar, COPY_ALL, "copy")
        wait_until(lambda: self.clipboard(d) == "one gamma\ntwo gamma\nXthree gamma",
                   what="the document with the marker on page 3")

        # Print to a PDF file, from the system's print dialog.
        before = set(d.windows_of_class("MSWRITE_MENU"))
        start, _ = self.click(d, bar, PRINT, "print")
        dialog = wait_until(others, what="the print dialog")
        # The dialog has a class of its own; the bar still finds only the document window.
        self.assertIn('"mswrite_dialog", "MSWRITE_DIALOG"',
                      d.run(["xprop", "-id", str(dialog[0]), "WM_CLASS"]))
        self.assertEqual(set(d.windows_of_class("MSWRITE_MENU")), before)
        pdf = os.path.join(d.tmp, "printed.pdf")
        self.type(d, "%(F)", pdf, "~")
        printed = self.wait_command(d, start, "printed")
        self.assertEqual(printed, "3 " + pdf)
        pages = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True,
                               text=True, check=True).stdout.split("\f")
        pages = [p.strip() for p in pages if p.strip()]
        self.assertEqual(pages, ["one gamma", "two gamma", "Xthree gamma"])


if __name__ == "__main__":
    main()
