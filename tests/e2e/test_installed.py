# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed bar (bin/kswrite, a symlink into libexec/kswrite/) finds the installed stand-in
editor beside itself, with write.exe nowhere on the PATH."""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "package"))
from harness import Bar, E2ETest, main, wait_until  # noqa: E402
from install_tree import APP_ID, PREFIX, install  # noqa: E402


class Installed(E2ETest):
    def test_installed_bar_starts_the_installed_editor_through_its_symlink(self):
        d = self.desktop()
        root = install(os.path.join(d.tmp, "root"))
        self.addCleanup(shutil.rmtree, root, True)
        usr = root + PREFIX
        path = "/usr/bin:/bin"
        self.assertFalse(any(os.path.exists(os.path.join(p, "write.exe")) for p in path.split(":")))

        bar = Bar(d, d.spawn([os.path.join(usr, "bin", "kswrite")], name="kswrite",
                             env={"PATH": path}, stderr=subprocess.PIPE))
        bar.wait_shown()
        editor = wait_until(d.editor_window, what="the installed editor's window")
        d.adopt_windows_of_class("MSWRITE_MENU")
        pid = d.window_pid(editor)
        self.assertEqual(os.path.realpath(f"/proc/{pid}/exe"),
                         os.path.realpath(os.path.join(usr, "libexec", "kswrite", "write.exe")))

        # The menu entry's StartupWMClass is the class of the bar's window.
        with open(os.path.join(usr, "share", "applications", APP_ID + ".desktop")) as f:
            wm_class = [line.split("=", 1)[1].strip() for line in f
                        if line.startswith("StartupWMClass=")][0]
        classes = d.run(["xprop", "-id", str(bar.wid), "WM_CLASS"])
        self.assertIn(f'"{wm_class}"', classes.split("=", 1)[1].split(",")[1])


if __name__ == "__main__":
    main()
