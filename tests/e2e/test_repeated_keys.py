# SPDX-License-Identifier: GPL-3.0-or-later
"""A key typed twice in a row arrives twice, in a receiver that drops what looks like
auto-repeat (a release and a press of one key at the same server time), as word processors do:
on Xvfb with openbox and on mutter's XWayland."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import BIN, E2ETest, main, mutter_missing, wait_until  # noqa: E402

TESTS = os.path.join(BIN, "..", "tests")
END = "!"  # typed last: once it is there, every key before it has been handled


def receiver_text(path):
    """The text of the presses the receiver kept, from its log."""
    chars = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 4 and parts[0] == "press" and parts[3] != "-":
                    chars += [chr(int(u[2:], 16)) for u in parts[3].split(",")]
    except FileNotFoundError:
        pass
    return "".join(chars)


class RepeatedKeys(E2ETest):
    def typed_into_a_repeat_dropping_receiver(self, server, text):
        if server == "mutter" and mutter_missing():
            self.skipTest(mutter_missing())
        d = self.desktop(server=server)
        log = os.path.join(d.tmp, "receiver.log")
        d.spawn([os.path.join(TESTS, "ks_key_receiver"), "--drop-repeats", log])
        window = wait_until(lambda: d.windows_of_class("KsKeyReceiver"), what="the receiver")[0]
        d.run(["xdotool", "windowactivate", "--sync", str(window)])
        wait_until(lambda: d.active_window() == window, what="the receiver active")
        d.run([os.path.join(TESTS, "ks_type_keys"), "", text + END], check=True)
        return wait_until(lambda: (lambda t: t if t.endswith(END) else None)(receiver_text(log)),
                          what="the last key")[:-1]

    def test_doubled_characters_arrive_whole(self):
        # A stamp's year and its two blanks; doubled letters, a doubled capital and doubled
        # characters the keymap lacks, which go on spare keycodes.
        text = "Monday, January 5, 2004  11:30 PM: Llama aa AA \u00df\u00df \u00a9\u00a9 \u201c\u201c"
        for server in ("xvfb", "mutter"):
            with self.subTest(server=server):
                self.assertEqual(self.typed_into_a_repeat_dropping_receiver(server, text), text)


if __name__ == "__main__":
    main()
