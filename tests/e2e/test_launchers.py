# SPDX-License-Identifier: GPL-3.0-or-later
"""Launchers on a real X server: an accessory from the Runners menu really runs, a missing one
brings the can't-start box, the Run box passes a typed command line's arguments literally, and
no started program is left behind as a zombie."""

import json
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import E2ETest, main, wait_until  # noqa: E402

# Records its argv and pid, then ends at once.
RECORDER = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["KS_TEST_RECORD"], "a") as f:
    f.write(json.dumps({"argv": sys.argv[1:], "pid": os.getpid(), "ppid": os.getppid()}) + "\\n")
"""

CANT_START = "Keystrip/Write 4.2"


def proc_state(pid):
    """(state, parent pid) of a process, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return fields[0], int(fields[1])
    except (FileNotFoundError, ProcessLookupError):
        # Gone before the open, or between the open and the read.
        return None


def zombie_children(parent):
    out = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            st = proc_state(int(entry))
            if st and st[1] == parent and st[0] == "Z":
                out.append(int(entry))
    return out


class Launchers(E2ETest):
    def setUp(self):
        self.d = self.desktop()
        self.progs = os.path.join(self.d.tmp, "progs")
        os.mkdir(self.progs)
        self.record = os.path.join(self.d.tmp, "record.jsonl")
        for name in ("notepad.exe", "prog"):
            path = os.path.join(self.progs, name)
            with open(path, "w") as f:
                f.write(RECORDER)
            os.chmod(path, 0o755)
        self.addCleanup(self.end_recorded)
        # No calc.exe in any of these, nor beside the bar, and no menu entries at all, so no
        # calculator of the desktop's either.
        no_entries = os.path.join(self.d.tmp, "no-entries")
        os.mkdir(no_entries)
        self.bar = self.d.start_bar(env={"PATH": self.progs + ":/usr/bin:/bin",
                                         "KS_TEST_RECORD": self.record,
                                         "XDG_DATA_DIRS": no_entries})
        self.d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")

    def recorded(self):
        try:
            with open(self.record) as f:
                return [json.loads(line) for line in f]
        except FileNotFoundError:
            return []

    def end_recorded(self):
        for r in self.recorded():
            st = proc_state(r["pid"])
            if st and st[0] != "Z" and st[1] == self.bar.proc.pid:
                os.kill(r["pid"], signal.SIGKILL)

    def assert_left_no_zombie(self, run):
        wait_until(lambda: proc_state(run["pid"]) is None, timeout=5,
                   what=f"pid {run['pid']} reaped (now {proc_state(run['pid'])})")
        self.assertEqual(zombie_children(self.bar.proc.pid), [])

    def dismiss(self, box):
        self.d.run(["xdotool", "windowactivate", "--sync", str(box)])
        self.d.key("Return")
        wait_until(lambda: box not in self.bar.popups(), what="the box gone")

    def test_accessory_runs_and_a_missing_one_brings_the_box(self):
        d, bar = self.d, self.bar
        bar.pick("r", keys=["n"])  # "&Notepad"
        run = wait_until(self.recorded, what="notepad.exe started")[0]
        self.assertEqual(run["argv"], [])
        self.assertEqual(run["ppid"], bar.proc.pid)
        self.assert_left_no_zombie(run)

        bar.pick("r", keys=["a"])  # "C&alculator": calc.exe is nowhere
        box, title = bar.wait_box()
        # The text of a Qt message box cannot be read from outside; its title and that it is
        # the only box are what the X server shows.
        self.assertEqual(title, CANT_START)
        titled = lambda: [w for w in bar.popups()
                          if d.run(["xdotool", "getwindowname", str(w)]).strip()]
        self.assertEqual(titled(), [box])
        self.dismiss(box)

        # The bar goes on: the next launcher works. It runs once the bar is done with the
        # missing one, and no other box came meanwhile.
        bar.pick("r", keys=["n"])
        wait_until(lambda: len(self.recorded()) == 2, what="notepad.exe started again")
        self.assertEqual(titled(), [])
        self.assert_left_no_zombie(self.recorded()[1])

    def test_run_box_passes_the_typed_arguments_literally(self):
        d, bar = self.d, self.bar
        bar.focus()
        d.key("ctrl+r")
        box, _ = bar.wait_box("Keystrip/Write Run...")
        wait_until(lambda: d.active_window() == box, what="the Run box active")
        d.run(["xdotool", "type", "--delay", "20", 'prog "a b" c; $(x) | y && z'], check=True)
        d.key("Return")
        run = wait_until(self.recorded, what="prog started")[0]
        self.assertEqual(run["argv"], ["a b", "c;", "$(x)", "|", "y", "&&", "z"])
        wait_until(lambda: box not in bar.popups(), what="the Run box closed")
        self.assert_left_no_zombie(run)

    def test_esc_and_cancel_in_the_run_box_give_the_keyboard_back_to_the_editor(self):
        d, bar = self.d, self.bar
        editor = d.editor_window()
        for close in (lambda box: d.key("Escape"),
                      lambda box: d.run(["xdotool", "type", "--delay", "20", "\t\t "])):
            bar.focus()
            d.key("ctrl+r")
            box, _ = bar.wait_box("Keystrip/Write Run...")
            wait_until(lambda: d.active_window() == box, what="the Run box active")
            close(box)
            wait_until(lambda: box not in bar.popups(), what="the Run box closed")
            wait_until(lambda: d.active_window() == editor, what="the editor active again")
        self.assertEqual(self.recorded(), [])

    def test_run_box_reports_a_missing_program(self):
        d, bar = self.d, self.bar
        bar.pick("r", keys=["u"])  # "R&un..."
        box, _ = bar.wait_box("Keystrip/Write Run...")
        wait_until(lambda: d.active_window() == box, what="the Run box active")
        d.run(["xdotool", "type", "--delay", "20", "no-such-program.exe"], check=True)
        d.key("Return")
        msg, title = bar.wait_box(CANT_START)  # "The filename or path is erroneous."
        self.dismiss(msg)
        # Then the Run box closes, as it does after a start, and the keyboard goes back to
        # the editor.
        wait_until(lambda: box not in bar.popups(), what="the Run box closed")
        wait_until(lambda: d.active_window() == d.editor_window(), what="the editor active again")
        self.assertEqual(self.recorded(), [])
        # Usable afterwards: the Run box opens again and starts a program.
        bar.pick("r", keys=["u"])
        box, _ = bar.wait_box("Keystrip/Write Run...")
        wait_until(lambda: d.active_window() == box, what="the Run box active")
        d.run(["xdotool", "type", "--delay", "20", "prog"], check=True)
        d.key("Return")
        self.assertEqual(wait_until(self.recorded, what="prog started")[0]["argv"], [])


if __name__ == "__main__":
    main()
