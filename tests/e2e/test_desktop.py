# SPDX-License-Identifier: GPL-3.0-or-later
"""Keys land in the editor or nowhere: the editor iconized on another desktop, an editor that
will not take the focus, and what else a desktop user meets (a Run box file name outside
cp1252, arguments the stand-in must not hand to Qt, a second copy that ends at once, no
session-bus daemon left behind)."""

import ctypes
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import (BIN, SLACK, E2ETest, _open_display, commands, main,  # noqa: E402
                     presses, wait_until)

F3_BUTTON = (384, 3270, 432, 252)  # Command1(11), "{F3}"


def refuse_focus(display, wid):
    """Make a window one that no window manager gives the focus to: input hint false and no
    WM_TAKE_FOCUS (ICCCM "no input")."""
    with _open_display(display) as (x11, dpy):
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_void_p, ctypes.c_int]
        atom = lambda name: x11.XInternAtom(dpy, name.encode(), 0)
        hints = (ctypes.c_long * 9)(1, 0, 0, 0, 0, 0, 0, 0, 0)  # InputHint, input = False
        x11.XChangeProperty(dpy, wid, atom("WM_HINTS"), atom("WM_HINTS"), 32, 0, hints, 9)
        protocols = (ctypes.c_long * 2)(atom("WM_DELETE_WINDOW"), atom("_NET_WM_PING"))
        x11.XChangeProperty(dpy, wid, atom("WM_PROTOCOLS"), 4, 32, 0, protocols, 2)  # ATOM
        x11.XFlush(dpy)


def processes_of(marker):
    """Pids of the processes whose environment carries marker (a path of this test's own):
    what was started on this test's behalf, wherever it was reparented to."""
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                env = f.read().split(b"\0")
            with open(f"/proc/{entry}/comm") as f:
                comm = f.read().strip()
        except OSError:
            continue
        if marker.encode() in env:
            out.append((int(entry), comm))
    return out


class Desktops(E2ETest):
    def start(self, **kw):
        d = self.desktop()
        bar = d.start_bar(**kw)
        d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")
        return d, bar

    def desktop_now(self, d):
        return d.run(["xdotool", "get_desktop"]).strip()

    def test_iconized_editor_on_another_desktop_is_brought_back_and_gets_the_keys(self):
        d, bar = self.start()
        editor = d.editor_window()
        # Iconized first: openbox ignores iconizing a window it does not show.
        d.run(["xdotool", "windowminimize", str(editor)], check=True)
        wait_until(lambda: "HIDDEN" in d.net_wm_state(editor), what="the editor iconized")
        d.run(["xdotool", "set_desktop_for_window", str(editor), "1"], check=True)
        wait_until(lambda: "= 1" in d.run(["xprop", "-id", str(editor), "_NET_WM_DESKTOP"]),
                   what="the editor on desktop 1")
        self.assertEqual(self.desktop_now(d), "0")
        start = len(d.log())
        bar.click(*F3_BUTTON)
        d.wait_log(lambda log: ("F3", "-") in [(k, m) for k, m, _ in presses(log[start:])],
                   what="F3 in the editor")
        self.assertEqual(self.desktop_now(d), "1")
        self.assertNotIn("HIDDEN", d.net_wm_state(editor))
        self.assertEqual(d.active_window(), editor)
        # The bar's own F3 (AutoSave off) never fired: its menu is not open and the editor
        # got the key, once.
        self.assertEqual([k for k, _, _ in presses(d.log()[start:])], ["F3"])
        self.assertEqual(bar.popups(), [])
        # The bar came along: it stands on every desktop, beside the editor wherever it is.
        self.assertIn("IsViewable", d.run(["xwininfo", "-id", str(bar.wid)]))
        wait_until(lambda: d.keys_down() == [], what="no key held")

    def test_editor_that_will_not_take_the_focus_gets_nothing_and_nor_does_anything_else(self):
        d, bar = self.start()
        editor = d.editor_window()
        refuse_focus(d.display, editor)
        bar.focus()
        start = len(d.log())
        # "Ico&nize Write" types F10, Left, Down, N: landing in the bar, F10 and Down would
        # open its menu.
        bar.choose("o", "n")
        wait_until(lambda: not bar.popups(), what="the menu closed")
        # The sentinel: the bar answers a ping once the item's handler has returned and it has
        # acted on every key that reached it before, so a key of the item's that landed in the
        # bar has opened its menu again by then. The editor never holds the focus, so no key
        # can reach it but through the bar's window.
        d.ping(bar.wid)
        self.assertEqual(bar.popups(), [])
        self.assertEqual(presses(d.log()[start:]), [])
        self.assertNotEqual(d.active_window(), editor)
        wait_until(lambda: d.keys_down() == [], what="no key held")

    def test_run_box_starts_a_file_named_outside_cp1252(self):
        d = self.desktop()
        progs = os.path.join(d.tmp, "progs")
        os.mkdir(progs)
        name = "Brief-\u00fc-\u00e9-\u20ac-\u65e5"
        marker = os.path.join(d.tmp, "ran")
        program = os.path.join(progs, name)
        with open(program, "w", encoding="utf-8") as f:
            f.write(f"#!/bin/sh\necho \"$0\" > '{marker}'\n")
        os.chmod(program, 0o755)
        bar = d.start_bar(env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")
        clip = os.path.join(d.tmp, "clip")
        with open(clip, "w", encoding="utf-8") as f:
            f.write(program)
        # Pasted: no keyboard has these letters.
        paste = d.spawn(["xclip", "-selection", "clipboard", "-loops", "1", "-i", clip])
        bar.focus()
        d.key("ctrl+r")
        box, _ = bar.wait_box("Keystrip/Write Run...")
        wait_until(lambda: d.active_window() == box, what="the Run box active")
        d.key("ctrl+v")
        paste.wait(timeout=10 * SLACK)
        d.key("Return")
        wait_until(lambda: os.path.exists(marker) and os.path.getsize(marker) > 0,
                   what="the program run")
        with open(marker, encoding="utf-8") as f:
            self.assertEqual(f.read().strip(), program)
        wait_until(lambda: box not in bar.popups(), what="the Run box closed")
        wait_until(lambda: d.keys_down() == [], what="no key held")

    def test_stand_in_takes_its_whole_command_line_as_the_document(self):
        # Qt would read "-platform" as its own option and open no document.
        d = self.desktop()
        d.start_bar(args=["-platform"])
        d.wait_log(lambda log: "open -platform" in commands(log),
                   what="the editor opening the document it was given")

    def test_second_copy_whose_editor_ends_at_once_ends_too(self):
        d, bar = self.start()
        quick = os.path.join(d.tmp, "quick")
        os.mkdir(quick)
        with open(os.path.join(quick, "write.exe"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(quick, "write.exe"), 0o755)
        second = d.spawn([os.path.join(BIN, "kswrite")], name="kswrite-2",
                         env={"PATH": quick + ":/usr/bin:/bin"})
        # (That it does not wait out the 10 s maximize watch is checked where the watch is.)
        self.assertEqual(second.wait(timeout=60), 0)
        self.assertEqual(d.visible_windows_of_pid(second.pid), [])
        self.assertIsNone(bar.proc.poll())

    def test_no_session_bus_daemon_outlives_the_bar_and_the_editor(self):
        # The daemons come from libdbus's autolaunch, which runs /usr/bin/dbus-launch (dbus-x11,
        # in scripts/packages.txt); where that is missing nothing could be left either way.
        d, bar = self.start()
        editor_pid = d.window_pid(d.editor_window())
        # Everything started for this desktop carries its editor log path in the environment.
        marker = "KSWRITE_EDITOR_LOG=" + d.editor_log
        for pid in (bar.proc.pid, editor_pid):
            os.kill(pid, 15)
        bar.proc.wait(timeout=10 * SLACK)
        def ended(pid):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    return f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except OSError:
                return True
        wait_until(lambda: ended(editor_pid), what="the editor ended")
        left = [(p, c) for p, c in processes_of(marker)
                if p != os.getpid() and c not in ("Xvfb", "openbox")]
        for pid, _ in left:
            d.adopted.append(pid)  # ended by pid when the desktop closes
        self.assertEqual(left, [])


if __name__ == "__main__":
    main()
