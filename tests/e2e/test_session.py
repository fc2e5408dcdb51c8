# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole session of the bar, ended as a user ends it: the window manager's close. The bar
then leaves through its own exit, so a sanitizer build's leak check runs over everything the
session used, and a leak fails the bar's exit status."""

import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import SLACK, E2ETest, _open_display, main, presses, typed, wait_until  # noqa: E402

F3_BUTTON = (384, 3270, 432, 252)  # Command1(11), "{F3}"


def close_through_the_window_manager(display, wid):
    """_NET_CLOSE_WINDOW, as a title bar's close button asks for it."""
    with _open_display(display) as (x11, dpy):
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                        ("pad", ctypes.c_long * 12)]

        root = x11.XDefaultRootWindow(dpy)
        event = ClientMessage(type=33, send_event=1, window=wid,  # ClientMessage
                              message_type=x11.XInternAtom(dpy, b"_NET_CLOSE_WINDOW", 0),
                              format=32)
        event.data[0] = 0  # CurrentTime
        event.data[1] = 2  # source: a pager, on the user's behalf
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XSendEvent(dpy, root, 0, (1 << 19) | (1 << 20), ctypes.byref(event))
        x11.XFlush(dpy)


class Session(E2ETest):
    def test_a_session_through_every_subsystem_ends_cleanly_by_the_window_managers_close(self):
        d = self.desktop()
        bar = d.start_bar()
        d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")

        def typed_after(start, want):
            d.wait_log(lambda log: typed(log[start:]).endswith(want), what=f"{want!r} typed")

        start = len(d.log())
        bar.click(*F3_BUTTON)  # a button
        d.wait_log(lambda log: any(p[0] == "F3" for p in presses(log[start:])), what="F3")
        start = len(d.log())
        bar.pick("q", keys=["s"])  # smart quotes
        typed_after(start, "\u201c")
        start = len(d.log())
        bar.pick("s", keys=["Down", "Return"])  # a time stamp
        d.wait_log(lambda log: ":" in typed(log[start:]), what="the time stamp")
        bar.choose("v", "3")  # AutoSave every 3 minutes
        d.wait_log(lambda log: "cmd focus-in" in log[start:], what="the editor back")
        for letter, title in (("f", "Keystrip/Write File Finder"), ("k", "Make Directory")):
            bar.choose(letter)
            if letter == "k":
                d.key("Return")  # "About &KS/W" shares the letter
            box, _ = bar.wait_box(title)
            d.run(["xdotool", "windowactivate", "--sync", str(box)])
            wait_until(lambda: d.active_window() == box, what=f"{title} active")
            d.key("Escape")
            wait_until(lambda: box not in bar.popups(), what=f"{title} closed")
        bar.pick("r", keys=["u"])  # the Run box
        box, _ = bar.wait_box("Keystrip/Write Run...")
        wait_until(lambda: d.active_window() == box, what="the Run box active")
        d.key("Escape")
        wait_until(lambda: box not in bar.popups(), what="the Run box closed")
        bar.choose("c")  # Clear Clipboard
        wait_until(lambda: not bar.popups(), what="the menu closed")
        start = len(d.log())
        bar.click(*F3_BUTTON)  # the editor is still driven after all that
        d.wait_log(lambda log: any(p[0] == "F3" for p in presses(log[start:])), what="F3")

        close_through_the_window_manager(d.display, bar.wid)
        # Under a sanitizer build a leak found at exit makes the status non-zero.
        self.assertEqual(bar.proc.wait(timeout=30 * SLACK), 0)


if __name__ == "__main__":
    main()
