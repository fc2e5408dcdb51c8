# SPDX-License-Identifier: GPL-3.0-or-later
"""A bar killed in the middle of typing a chord leaves no key down and the user's Caps Lock as
it was, with no other bar started: the key watch the bar started mends the keyboard the moment
the bar's X connection goes, and then ends too."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import E2ETest, main, presses, wait_until  # noqa: E402
from test_keyboard_states import locks  # noqa: E402

SAVE_BUTTON = (0, 870, 525, 255)  # Command1(2), " Save ": types "%(FS)"
# At start the bar hands the keyboard to the editor with Alt+Tab (Alt down, Tab down, Alt up,
# Tab up); the Save button's Alt down, Shift down and F down follow (the script's F is a
# capital), and the bar is killed before its next key event: Alt, Shift and F are left down,
# with Caps Lock let go for the script.
KILLED_AFTER = 4 + 3


def watches(display):
    """Pids of the key watches of this display's bars."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() != "kswrite-keys":
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read().split(b"\0")
        except OSError:
            continue
        if b"DISPLAY=" + display.encode() in env:
            found.append(int(pid))
    return found


class KeyWatch(E2ETest):
    def test_a_bar_killed_mid_chord_leaves_no_key_down_and_the_lock_as_it_was(self):
        d = self.desktop()
        d.run(["xdotool", "key", "Caps_Lock"], check=True)
        before = locks(d)
        self.assertNotEqual(before[0], 0, "Caps Lock is not on")
        bar = d.start_bar(env={"KSWRITE_TEST_KILL_AFTER_KEYS": str(KILLED_AFTER)})
        d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")
        watch = wait_until(lambda: watches(d.display), what="the bar's key watch")
        self.assertEqual(len(watch), 1, watch)
        start = len(d.log())
        bar.click(*SAVE_BUTTON)
        self.assertTrue(bar.ended(), "the bar was not killed mid-send")
        self.assertEqual(bar.proc.returncode, -signal.SIGKILL)
        # The chord was half typed: F arrived with Alt held, and was never let go by the bar.
        d.wait_log(lambda log: any(p[0] == "F" and "Alt" in p[1] for p in presses(log[start:])),
                   what="Alt+F in the editor")
        # No other bar: the watch lets go what was left down and puts Caps Lock back, then
        # ends.
        wait_until(lambda: d.keys_down() == [], what="no key left down")
        wait_until(lambda: locks(d) == before, what="Caps Lock back on")
        wait_until(lambda: not watches(d.display), what="the key watch ended")
        self.assertEqual(d.keys_down(), [])
        self.assertEqual(locks(d), before)

    def test_the_watch_ends_with_a_bar_that_ends_normally_and_touches_nothing(self):
        d = self.desktop()
        d.run(["xdotool", "key", "Caps_Lock"], check=True)
        before = locks(d)
        bar = d.start_bar()
        wait_until(lambda: watches(d.display), what="the bar's key watch")
        bar.proc.send_signal(signal.SIGTERM)
        self.assertTrue(bar.ended())
        wait_until(lambda: not watches(d.display), what="the key watch ended")
        self.assertEqual(locks(d), before)
        self.assertEqual(d.keys_down(), [])


if __name__ == "__main__":
    main()
