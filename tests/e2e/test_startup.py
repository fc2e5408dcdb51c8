# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up on a real X server: placement, stacking, the editor started maximized, the second
copy, and the faults the bar must survive or report."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from harness import BIN, SLACK, Bar, E2ETest, commands, main, wait_until  # noqa: E402


class StartUp(E2ETest):
    def test_first_start_places_the_bar_and_starts_the_editor_maximized(self):
        d = self.desktop()
        bar = d.start_bar()
        editor = wait_until(d.editor_window, what="editor window")
        wait_until(lambda: "MAXIMIZED_VERT" in d.net_wm_state(editor), what="editor maximized")
        self.assertIn("MAXIMIZED_HORZ", d.net_wm_state(editor))
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in d.net_wm_state(bar.wid), what="topmost bar")

        # Home: screen width - outer width - 242 twips across, -15 twips down.
        def at_home():
            x, y, w, _ = d.frame_geometry(bar.wid)
            return abs(x - round((1024 * 15 - w * 15 - 242) / 15)) <= 1 and y == -1
        wait_until(at_home, what="bar at its home position")
        # The keyboard ends up with the editor (the bar's Alt+Tab goes to the window manager).
        d.wait_log(lambda log: "cmd focus-in" in log, what="the editor focused")

    def test_second_copy_starts_an_editor_with_its_command_line_and_shows_no_bar(self):
        d = self.desktop()
        bar = d.start_bar()
        wait_until(lambda: len(d.windows_of_class("MSWRITE_MENU")) == 1, what="first editor")
        doc = os.path.join(d.tmp, "some file.wri")
        with open(doc, "w") as f:
            f.write("hello")
        second = d.spawn([os.path.join(BIN, "kswrite"), doc], name="kswrite-2")
        wait_until(lambda: len(d.windows_of_class("MSWRITE_MENU")) == 2, what="second editor")
        d.adopt_windows_of_class("MSWRITE_MENU")
        self.assertEqual(second.wait(timeout=15 * SLACK), 0)
        self.assertEqual(d.visible_windows_of_pid(second.pid), [])
        d.wait_log(lambda log: any(c.startswith("opened") and doc in c for c in commands(log)),
                   what="the second editor opening the document")
        self.assertIsNone(bar.proc.poll())

    def test_one_bar_per_display_whatever_the_start_inherits(self):
        d = self.desktop()
        bar = d.start_bar()
        shared = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, shared, True)
        os.chmod(shared, 0o777)
        # A fallback directory another user made first, open to everyone.
        squat = f"/tmp/kswrite-{os.geteuid()}"
        squatted = not os.path.exists(squat)
        if squatted:
            os.mkdir(squat)
            os.chmod(squat, 0o777)
        self.addCleanup(lambda: squatted and os.rmdir(squat))
        number = d.display[1:]
        starts = [{"XDG_RUNTIME_DIR": ""}, {"XDG_RUNTIME_DIR": shared},
                  {"DISPLAY": "unix:" + number}, {"DISPLAY": f":{number}.0"}]
        for i, env in enumerate(starts):
            # To a file: the editor the copy starts keeps its standard error.
            said = os.path.join(d.tmp, f"copy-{i}.err")
            with open(said, "w") as err:
                copy = d.spawn([os.path.join(BIN, "kswrite")], name="kswrite-copy", env=env,
                               stderr=err)
            self.assertEqual(copy.wait(timeout=20 * SLACK), 0, env)
            self.assertEqual(d.visible_windows_of_pid(copy.pid), [], env)
            d.adopt_windows_of_class("MSWRITE_MENU")
            with open(said) as err:
                self.assertNotIn("kswrite:", err.read(), env)
        # Killed, the bar leaves nothing behind, though the editor it started runs on.
        bar.proc.kill()
        bar.proc.wait()
        self.assertTrue(d.windows_of_class("MSWRITE_MENU"))
        d.start_bar(env={"XDG_RUNTIME_DIR": ""})

    def test_a_start_outside_a_session_says_nothing_of_the_runtime_directory(self):
        d = self.desktop()
        said = os.path.join(d.tmp, "said")
        with open(said, "w") as err:   # the editor the bar starts writes here too
            proc = d.spawn([os.path.join(BIN, "kswrite")], name="kswrite",
                           env={"XDG_RUNTIME_DIR": ""}, stderr=err)
        Bar(d, proc).wait_shown()
        wait_until(lambda: d.windows_of_class("MSWRITE_MENU"), what="the editor")
        d.adopt_windows_of_class("MSWRITE_MENU")
        d.wait_log(lambda log: any(c.startswith("started") for c in commands(log)),
                   what="the editor started")
        with open(said) as err:
            self.assertNotIn("XDG_RUNTIME_DIR", err.read())

    def test_missing_editor_is_silent_and_the_bar_still_comes_up(self):
        d = self.desktop()
        proc = d.start_lone_bar()
        wid = wait_until(lambda: d.visible_windows_of_pid(proc.pid), what="bar")
        self.assertTrue(wid)
        # Its menu opens on a click, so the bar has finished starting and no box holds it;
        # besides the menu it shows nothing.
        bar = Bar(d, proc)
        bar.wid = wid[0]
        # A click that lands while the window manager still moves the new window home hits
        # the desktop, so it is tried again, at the window's place then.
        for attempt in range(3):
            d.click(*bar.menu_bar_point())
            try:
                wait_until(bar.popups, timeout=5, what="the bar's menu")
                break
            except AssertionError:
                if attempt == 2:
                    raise
        self.assertEqual(len(bar.popups()), 1)
        self.assertIn("_MENU", d.run(["xprop", "-id", str(bar.popups()[0]),
                                      "_NET_WM_WINDOW_TYPE"]))
        d.key("Escape")
        wait_until(lambda: not bar.popups(), what="the menu closed")
        self.assertEqual(d.visible_windows_of_pid(proc.pid), wid)


class Faults(E2ETest):
    def test_x_server_going_away_ends_the_bar_with_one_line(self):
        d = self.desktop()
        # A bar alone, so no editor shares its stderr.
        proc = d.start_lone_bar(stderr=subprocess.PIPE)
        def shown():
            if proc.poll() is not None:
                self.fail("the bar ended: " + proc.stderr.read().decode())
            return d.visible_windows_of_pid(proc.pid)
        wait_until(shown, what="bar")
        xvfb = d.procs[0][0]
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait(timeout=5)
        try:
            proc.wait(timeout=10 * SLACK)
        except subprocess.TimeoutExpired:
            self.fail("the bar hangs after the X server went away")
        self.assertNotEqual(proc.returncode, 0)
        err = proc.stderr.read().decode().strip().splitlines()
        self.assertEqual(err, ["kswrite: the X server has gone away; ending"])

    def test_wayland_only_session_is_refused_in_one_line(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["WAYLAND_DISPLAY"] = "wayland-0"
        with tempfile.TemporaryDirectory() as runtime:
            env["XDG_RUNTIME_DIR"] = runtime
            res = subprocess.run([os.path.join(BIN, "kswrite")], env=env, capture_output=True,
                                 text=True, timeout=20)
        self.assertNotEqual(res.returncode, 0)
        self.assertEqual(len(res.stderr.strip().splitlines()), 1, res.stderr)
        self.assertIn("Wayland", res.stderr)


if __name__ == "__main__":
    main()
