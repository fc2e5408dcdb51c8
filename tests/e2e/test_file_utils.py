# SPDX-License-Identifier: GPL-3.0-or-later
"""The file dialogs on a real X server, with drive C: (and D:) mapped to temp directories: the
File Finder lists the tree below the bar's current directory, loads the chosen document into the
stand-in editor and deletes exactly the one file confirmed; the Make Directory box makes a
directory on the row's drive, shows it in its Verify list, never leaves the drive through "..",
and leaves the bar's buttons working."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from harness import BIN, TWIPS, E2ETest, commands, main, presses, wait_until  # noqa: E402
from scripts import comparable, expected_presses, logged_presses  # noqa: E402

FINDER = "Keystrip/Write File Finder"
MKDIR = "Make Directory"
PROGRAM_TITLE = "Keystrip/Write 4.2"

# Below DOCS, depth first, each directory's own matches first; names with script characters.
TREE = ["DOCS/a.wri", "DOCS/p%^+~(){}.wri", "DOCS/z.WRI", "DOCS/Sub/b.wri", "DOCS/Sub/c.txt",
        "DOCS/Sub/Brief-\u00fc-\u20ac-\u03a9.wri", "DOCS/Sub/x y.wri", "top.wri"]
LISTED = ["C:\\DOCS\\a.wri", "C:\\DOCS\\p%^+~(){}.wri", "C:\\DOCS\\z.WRI", "C:\\DOCS\\Sub\\b.wri",
          "C:\\DOCS\\Sub\\Brief-\u00fc-\u20ac-\u03a9.wri", "C:\\DOCS\\Sub\\x y.wri"]


def write_tree(root, files):
    for rel in files:
        full = os.path.join(root, rel)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("text of " + rel + "\n")


def all_files(root):
    out = set()
    for base, _dirs, files in os.walk(root):
        out.update(os.path.relpath(os.path.join(base, f), root) for f in files)
    return out


class FileUtils(E2ETest):
    def start(self, drives, cwd):
        self.d = self.desktop()
        drive_map = ",".join(f"{letter}={path}" for letter, path in drives.items())
        self.bar = self.d.start_bar(env={"KSWRITE_DRIVES": drive_map}, cwd=cwd)
        self.d.wait_log(lambda log: "cmd focus-in" in log, what="editor focused")

    def open_box(self, letter, title):
        self.bar.choose(letter)
        if letter == "k":
            # "About &KS/W" shares the letter: it only selects the first, Return chooses it.
            self.d.key("Return")
        box, _ = self.bar.wait_box(title)
        wait_until(lambda: self.d.active_window() == box, what=f"{title} active")
        return box

    def answer(self, title, key):
        box, _ = self.bar.wait_box(title)
        self.d.run(["xdotool", "windowactivate", "--sync", str(box)])
        wait_until(lambda: self.d.active_window() == box, what=f"the {title} box active")
        self.d.key(key)
        wait_until(lambda: box not in self.bar.popups(), what="the box gone")

    def load_entry(self, downs):
        """Open the finder, move down the match list, load without saving; what was typed."""
        d = self.d
        box = self.open_box("f", FINDER)
        start = len(d.log())
        for _ in range(downs):
            d.key("Down")
        d.key("alt+t")
        wait_until(lambda: box not in self.bar.popups(), what="the finder closed")
        try:
            opened = d.wait_log(lambda log: [c for c in commands(log[start:])
                                             if c.startswith("opened ") or c.startswith("open-failed")],
                                what="the editor opening a document")
        except AssertionError:
            raise AssertionError(f"entry {downs} not opened; the editor's log: " +
                                 " | ".join(d.log()[start:])) from None
        return [c[5:] for c in commands(d.log()[start:]) if c.startswith("open ")], opened

    # -- File Finder --------------------------------------------------------------------

    def test_finder_lists_the_tree_loads_a_document_and_deletes_only_the_one_confirmed(self):
        root = os.path.join(tempfile_dir(), "c")
        write_tree(root, TREE)
        self.addCleanup(shutil.rmtree, os.path.dirname(root), True)
        self.start({"c": root}, cwd=os.path.join(root, "DOCS"))
        d = self.d

        # The first entry, the one with script characters, the first below a subdirectory, one
        # whose characters need keycodes bound, and one Down more than there are entries (the
        # last again): the list is these, in order.
        for k in (0, 1, 3, 4, len(LISTED)):
            want = LISTED[min(k, len(LISTED) - 1)]
            typed, opened = self.load_entry(k)
            self.assertEqual(typed, [want], f"entry {k}")
            self.assertTrue(opened[-1].startswith("opened "), opened)
            host = os.path.join(root, *want[3:].split("\\"))
            self.assertEqual(opened[-1], "opened " + host)
        # The document's text is in the editor and its title names it.
        wait_until(lambda: "x y.wri" in d.run(["xdotool", "getwindowname",
                                              str(d.editor_window())]),
                   what="the editor's title naming the document")

        # Delete the second entry, confirmed with Yes; the fresh list no longer holds it.
        before = all_files(root)
        box = self.open_box("f", FINDER)
        d.key("Down")
        d.key("alt+d")
        self.answer(PROGRAM_TITLE, "y")
        wait_until(lambda: d.active_window() == box, what="the finder active again")
        victim = "DOCS/p%^+~(){}.wri"
        wait_until(lambda: not os.path.exists(os.path.join(root, victim)), what="the file deleted")
        self.assertEqual(all_files(root), before - {victim})
        # The finder searched afresh: its second entry is now z.WRI.
        start = len(d.log())
        d.key("Down")
        d.key("alt+t")
        wait_until(lambda: box not in self.bar.popups(), what="the finder closed")
        d.wait_log(lambda log: any(c.startswith("opened ") for c in commands(log[start:])),
                   what="the document opened")
        self.assertIn("open C:\\DOCS\\z.WRI", commands(d.log()[start:]))

        # Delete answered No leaves every file.
        box = self.open_box("f", FINDER)
        d.key("alt+d")
        self.answer(PROGRAM_TITLE, "n")
        wait_until(lambda: d.active_window() == box, what="the finder active again")
        d.key("Escape")
        wait_until(lambda: box not in self.bar.popups(), what="the finder closed")
        # The bar types the marker once it is done with the finder.
        self.bar.mark(len(d.log()))
        self.assertEqual(all_files(root), before - {victim})

    def test_finder_deletes_the_planted_file_it_shows_and_never_types_such_a_name(self):
        # Names with a backslash that read like paths of other files, beside those files.
        root = os.path.join(tempfile_dir(), "c")
        planted, real = "F/sub\\victim.wri", "F/sub/victim.wri"
        planted_up, real_up = "G/..\\up.wri", "up.wri"
        write_tree(root, [planted, real, planted_up, real_up])
        self.addCleanup(shutil.rmtree, os.path.dirname(root), True)
        self.start({"c": root}, cwd=root)
        d = self.d
        before = all_files(root)
        self.assertEqual(len(before), 4)

        # Rows: C:\up.wri, C:\F\sub\victim.wri (planted), the same (real), C:\G\..\up.wri.
        # Load on the planted one: a message, the finder stays, nothing is typed.
        box = self.open_box("f", FINDER)
        start = len(d.log())
        d.key("Down")
        d.key("alt+t")
        self.answer(PROGRAM_TITLE, "Return")
        wait_until(lambda: d.active_window() == box, what="the finder active again")
        d.key("Escape")
        wait_until(lambda: box not in self.bar.popups(), what="the finder closed")
        # A sentinel typed into the editor: had the name been typed, it came before.
        d.run(["xdotool", "windowactivate", "--sync", str(d.editor_window())])
        wait_until(lambda: d.active_window() == d.editor_window(), what="the editor active")
        d.key("shift")
        d.wait_log(lambda log: any("Shift" in k for k, _m, _t in presses(log[start:])),
                   what="the sentinel in the editor")
        self.assertFalse([c for c in commands(d.log()[start:]) if c.startswith("open")])
        self.assertEqual(all_files(root), before)

        # Delete the planted row: that file goes, F/sub/victim.wri stays.
        box = self.open_box("f", FINDER)
        d.key("Down")
        d.key("alt+d")
        self.answer(PROGRAM_TITLE, "y")
        wait_until(lambda: d.active_window() == box, what="the finder active again")
        wait_until(lambda: not os.path.exists(os.path.join(root, planted)), what="the file deleted")
        self.assertEqual(all_files(root), before - {planted})

        # The fresh list: C:\up.wri, C:\F\sub\victim.wri, C:\G\..\up.wri; delete the last.
        d.key("Down")
        d.key("Down")
        d.key("alt+d")
        self.answer(PROGRAM_TITLE, "y")
        wait_until(lambda: d.active_window() == box, what="the finder active again")
        wait_until(lambda: not os.path.exists(os.path.join(root, planted_up)),
                   what="the file deleted")
        self.assertEqual(all_files(root), {real, real_up})
        d.key("Escape")
        wait_until(lambda: box not in self.bar.popups(), what="the finder closed")

    def test_editor_killed_while_a_long_path_loads_gets_no_key_into_the_bar(self):
        # A document 16 folders deep: its path is typed as about 3 100 characters.
        root = os.path.join(tempfile_dir(), "c")
        self.addCleanup(shutil.rmtree, os.path.dirname(root), True)
        folders = [f"{i:02d}" + "d" * 188 for i in range(16)]
        write_tree(root, ["/".join(folders) + "/deep.wri"])
        self.start({"c": root}, cwd=root)
        d, bar = self.d, self.bar
        cut_short = 0
        with KeyWatch(d.display, [bar.wid]) as watch:
            # The editor reads the path fast once its Open dialog is up, so a kill can come
            # after the load: a few tries, until one cuts it short.
            for attempt in range(4):
                if attempt:
                    d.spawn([os.path.join(BIN, "write.exe")], name="write.exe")
                    wait_until(d.editor_window, what="a new editor")
                editor_pid = d.window_pid(d.editor_window())
                box = self.open_box("f", FINDER)
                start = len(d.log())
                d.key("alt+t")
                wait_until(lambda: box not in self.bar.popups(), what="the finder closed")
                # Killed once its Open dialog is up and the path's keys are on their way, as
                # a crash mid-load would be.
                wait_until(lambda: "open-dialog" in commands(d.log()[start:]), interval=0.001,
                           what="the Open dialog")
                os.kill(editor_pid, signal.SIGKILL)
                wait_until(lambda: not d.windows_of_class("MSWRITE_MENU"), what="the editor gone")
                # The bar answers pings once its Send is over: every key it sent is handled.
                d.ping(bar.wid)
                self.assertEqual(watch.presses(), 0, f"key presses landed in the bar ({attempt})")
                if not [c for c in commands(d.log()[start:]) if c.startswith("open ")]:
                    cut_short += 1
                    break
        self.assertEqual(cut_short, 1, "no load was cut short")

    # -- Make Directory -----------------------------------------------------------------

    def verify_rows_bottom(self, box):
        """The lowest pixel row of the Verify list that holds an entry, read off the screen."""
        x, y, _w, _h = self.d.geometry(box)
        left, top = x + 6510 // TWIPS + 2, y + 420 // TWIPS + 2
        width, height = 1725 // TWIPS - 20, 1830 // TWIPS - 4
        ppm = subprocess.run(["import", "-window", "root", "-crop",
                              f"{width}x{height}+{left}+{top}", "-depth", "8", "ppm:-"],
                             env=self.d.env(), capture_output=True, timeout=30, check=True).stdout
        # P6 header: magic, width, height, maxval, each followed by whitespace.
        fields, at = [], 0
        while len(fields) < 4:
            while ppm[at:at + 1].isspace():
                at += 1
            end = at
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[at:end])
            at = end
        pixels = ppm[at + 1:]
        w = int(fields[1])
        lowest = -1
        for row in range(int(fields[2])):
            line = pixels[row * w * 3:(row + 1) * w * 3]
            if any(line[i] < 200 for i in range(0, len(line), 3)):
                lowest = row
        return lowest

    def test_make_directory_makes_on_the_rows_drive_and_never_leaves_it(self):
        base = tempfile_dir()
        self.addCleanup(shutil.rmtree, base, True)
        c, dd = os.path.join(base, "c"), os.path.join(base, "d")
        os.makedirs(os.path.join(c, "DOCS"))
        os.makedirs(dd)
        self.start({"c": c, "d": dd}, cwd=c)
        d, bar = self.d, self.bar
        box = self.open_box("k", MKDIR)
        # Read the screen only once the box stands still at its place.
        def still():
            first = d.geometry(box)
            time.sleep(0.2)
            return first == d.geometry(box)
        wait_until(still, what="the box standing still")
        shown_before = self.verify_rows_bottom(box)
        self.assertGreater(shown_before, 0, "the Verify list shows its directory")

        # The C row's path box has the focus: type, Tab to its Make, press it.
        d.run(["xdotool", "type", "--delay", "20", "LETTERS"], check=True)
        d.key("Tab")
        d.key("space")
        wait_until(lambda: os.path.isdir(os.path.join(c, "LETTERS")), what="C:\\LETTERS made")
        wait_until(lambda: self.verify_rows_bottom(box) > shown_before + 8,
                   what="a new entry in the Verify list")
        self.assertEqual(os.listdir(dd), [])

        # Again: it exists, and says so.
        d.key("space")
        self.answer("A lucky break!", "Return")
        wait_until(lambda: d.active_window() == box, what="the box active again")

        # An empty box names the drive's root, which exists: nothing is made.
        d.key("alt+c")
        d.key("ctrl+a", "BackSpace", "Tab", "space")
        self.answer("A lucky break!", "Return")
        wait_until(lambda: d.active_window() == box, what="the box active again")
        self.assertEqual(sorted(os.listdir(c)), ["DOCS", "LETTERS"])

        # The D row, with ".." climbing further than the root: it stays on D:.
        d.key("alt+d")
        d.run(["xdotool", "type", "--delay", "20", "..\\..\\X"], check=True)
        d.key("Tab")
        d.key("space")
        wait_until(lambda: os.path.isdir(os.path.join(dd, "X")), what="D:\\X made")
        self.assertEqual(sorted(os.listdir(base)), ["c", "d"])
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(base), "X")))
        self.assertEqual(sorted(os.listdir(c)), ["DOCS", "LETTERS"])

        # A drive that is not mapped: the slight problem.
        d.key("alt+e")
        d.run(["xdotool", "type", "--delay", "20", "NEW"], check=True)
        d.key("Tab")
        d.key("space")
        self.answer("A slight problem...", "Return")  # E: is not mapped
        wait_until(lambda: d.active_window() == box, what="the box active again")

        # The bar's buttons still type into the editor while the box is open.
        self.assertIn(box, bar.popups())
        start = len(d.log())
        bar.click(0, 2550, 825, 255)  # Undo, "^Z"
        want = comparable(expected_presses("^Z"))
        got = d.wait_log(lambda log: logged_presses(presses(log[start:])), what="the keys of Undo")
        self.assertEqual(got[:len(want)], want)
        self.assertIn(box, bar.popups())

        # Chosen again, the same box comes forward; Esc closes it and the editor has the keys.
        # (choose() waits for no window of the bar but itself; this box stays.)
        before = len(bar.popups())
        d.click(*bar.menu_bar_point())
        wait_until(lambda: len(bar.popups()) > before, what="the clock menu open")
        d.run(["xdotool", "key", "--delay", "0", "k"], check=True)
        d.key("Return")
        wait_until(lambda: d.active_window() == box, what="the same box forward")
        self.assertEqual([w for w in bar.popups()
                          if d.run(["xdotool", "getwindowname", str(w)]).strip() == MKDIR], [box])
        d.key("Escape")
        wait_until(lambda: box not in bar.popups(), what="the box closed")
        wait_until(lambda: d.active_window() == d.editor_window(), what="the editor active")


class KeyWatch:
    """Counts the key presses the X server delivers to windows, as a second client that
    selects them there (key events go to every client that asks)."""

    def __init__(self, display, windows):
        self.display, self.windows = display, windows

    def __enter__(self):
        import ctypes
        self.ct = ctypes
        self.x11 = x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(self.display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + self.display)
        for w in self.windows:
            x11.XSelectInput(self.dpy, w, 1)  # KeyPressMask
        x11.XSync(self.dpy, 0)
        self.count = 0
        return self

    def presses(self):
        self.x11.XSync(self.dpy, 0)
        event = (self.ct.c_long * 24)()
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, event)
            self.count += self.ct.cast(event, self.ct.POINTER(self.ct.c_int))[0] == 2  # KeyPress
        return self.count

    def __exit__(self, *exc):
        self.x11.XCloseDisplay(self.dpy)
        return False


def tempfile_dir():
    return tempfile.mkdtemp(prefix="ks-e2e-files-")


if __name__ == "__main__":
    main()
