# SPDX-License-Identifier: GPL-3.0-or-later
"""What `cmake --install` puts on the system: the programs, the menu entry, the icon, the
AppStream metadata and the man page, checked by the Debian validators."""

import gzip
import os
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from install_tree import APP_ID, PREFIX, VERSION, install  # noqa: E402

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True, timeout=120)


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = install()
        cls.usr = cls.root + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def path(self, rel):
        return os.path.join(self.usr, rel)

    def test_programs_live_in_libexec_and_only_the_bar_is_on_the_path(self):
        link = self.path("bin/kswrite")
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.readlink(link), "../libexec/kswrite/kswrite")
        self.assertEqual(os.path.realpath(link), os.path.realpath(self.path("libexec/kswrite/kswrite")))
        for program in ("kswrite", "write.exe"):
            self.assertTrue(os.access(self.path("libexec/kswrite/" + program), os.X_OK), program)
        self.assertEqual(os.listdir(self.path("bin")), ["kswrite"])

    def test_menu_entry_is_valid_and_starts_the_bar_with_the_files(self):
        path = self.path(f"share/applications/{APP_ID}.desktop")
        res = run(["desktop-file-validate", path])
        self.assertEqual(res.returncode, 0, res.stdout + res.stderr)
        self.assertNotIn("error", res.stdout + res.stderr)
        entry = desktop_entry(path)
        self.assertEqual(entry["Exec"], "kswrite %F")
        self.assertEqual(entry["Categories"], "Utility;Office;")
        # Qt's WM_CLASS class is the application name the bar sets.
        self.assertEqual(entry["StartupWMClass"], "kswrite")
        self.assertEqual(entry["Name"], "Keystrip/Write")
        self.assertTrue(os.path.exists(
            self.path(f"share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))

    def test_icon_comes_in_every_size(self):
        for size in ICON_SIZES:
            with open(self.path(f"share/icons/hicolor/{size}x{size}/apps/kswrite.png"), "rb") as f:
                header = f.read(24)
            self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", header[16:24]), (size, size))

    def test_appstream_metadata_is_valid_and_names_this_release(self):
        path = self.path(f"share/metainfo/{APP_ID}.metainfo.xml")
        res = run(["appstreamcli", "validate", "--no-net", "--pedantic", path])
        self.assertEqual(res.returncode, 0, res.stdout + res.stderr)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(f'<release version="{VERSION}"', text)
        self.assertIn(f"<launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>", text)
        self.assertIn("<project_license>GPL-3.0-or-later</project_license>", text)
        self.assertIn("<metadata_license>CC0-1.0</metadata_license>", text)
        # Placeholders are left out, not shipped.
        self.assertNotIn("example.org", text)
        self.assertNotIn("noreply", text)

    def test_autostart_entry_has_no_field_codes_and_the_editor_has_a_hidden_entry(self):
        autostart = self.path(f"share/kswrite/autostart/{APP_ID}.desktop")
        editor = self.path(f"share/applications/{APP_ID}.Editor.desktop")
        for path in (autostart, editor):
            res = run(["desktop-file-validate", path])
            self.assertEqual(res.returncode, 0, res.stdout + res.stderr)
            self.assertNotIn("error", res.stdout + res.stderr)
        self.assertEqual(desktop_entry(autostart)["Exec"], "kswrite")
        entry = desktop_entry(editor)
        self.assertEqual(entry["NoDisplay"], "true")
        self.assertEqual(entry["StartupWMClass"], "MSWRITE_MENU")
        self.assertEqual(entry["Exec"], "/usr/libexec/kswrite/write.exe %f")

    def test_man_page_renders_without_warnings_and_covers_environment_files_and_autostart(self):
        page = self.path("share/man/man1/kswrite.1.gz")
        res = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", page], capture_output=True,
                             text=True, timeout=120,
                             env={**os.environ, "MANWIDTH": "80", "MAN_KEEP_FORMATTING": "",
                                  "LC_ALL": "C.UTF-8"})
        self.assertEqual(res.returncode, 0, res.stderr)
        self.assertEqual(res.stderr, "")
        text = res.stdout
        for needle in ("KSWRITE_DRIVES", "KSWRITE_TERMINAL", "KSWRITE_EDITOR_LOG",
                       "_KSWRITE_S0", "AUTOSTART", "~/.config/autostart",
                       f"share/kswrite/autostart/{APP_ID}.desktop", f"kswrite {VERSION}",
                       "--help", "--version", "MENU SHORTCUTS",
                       "Exit Write and the bar", "RUNNERS", "text/plain", "inode/directory"):
            self.assertIn(needle, text)
        with gzip.open(page, "rt", encoding="utf-8") as f:
            lines = [line for line in f.read().splitlines() if not line.startswith('.\\"')]
            self.assertTrue(lines[0].startswith(".TH KSWRITE 1"), lines[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)
