# SPDX-License-Identifier: GPL-3.0-or-later
"""The Debian package of the build: its file list, the bar's symlink, the dependencies that
dpkg-shlibdeps found, and lintian's verdict."""

import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from install_tree import APP_ID, BUILD, VERSION  # noqa: E402

EXPECTED = {
    "./usr/bin/kswrite",
    "./usr/libexec/kswrite/kswrite",
    "./usr/libexec/kswrite/write.exe",
    "./usr/libexec/kswrite/kswrite-gio.so",  # the desktop lookup, loaded when first used
    f"./usr/share/applications/{APP_ID}.desktop",
    f"./usr/share/applications/{APP_ID}.Editor.desktop",
    f"./usr/share/kswrite/autostart/{APP_ID}.desktop",
    f"./usr/share/metainfo/{APP_ID}.metainfo.xml",
    "./usr/share/icons/hicolor/scalable/apps/kswrite.svg",
    "./usr/share/man/man1/kswrite.1.gz",
    "./usr/share/doc/kswrite/copyright",
    "./usr/share/doc/kswrite/changelog.gz",
} | {f"./usr/share/icons/hicolor/{s}x{s}/apps/kswrite.png" for s in (16, 22, 24, 32, 48, 64, 128, 256)}


MAINTAINER = "Package Test <package-test@kswrite.invalid>"


def run(argv, **kw):
    res = subprocess.run(argv, capture_output=True, text=True, timeout=300, **kw)
    if res.returncode != 0:
        raise AssertionError(f"{argv} failed ({res.returncode}): {res.stdout}{res.stderr}")
    return res.stdout


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="ks-package-")
        # cpack's own staging goes into the temporary directory too, not into the build tree.
        # The maintainer is whoever builds the package; here, this test.
        run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
             "-B", cls.tmp, "-D", f"CPACK_DEBIAN_PACKAGE_MAINTAINER={MAINTAINER}"])
        cls.deb = os.path.join(cls.tmp, f"kswrite_{VERSION}_amd64.deb")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_file_list_is_the_programs_and_their_desktop_files(self):
        listing = run(["dpkg-deb", "-c", self.deb]).splitlines()
        files = {line.split()[5] for line in listing if not line.startswith("d")}
        self.assertEqual(files, EXPECTED)
        self.assertTrue(all(line.split()[1] == "root/root" for line in listing))
        link = [line for line in listing if " ./usr/bin/kswrite " in line + " "]
        self.assertTrue(link[0].startswith("l"), link)
        self.assertTrue(link[0].endswith("-> ../libexec/kswrite/kswrite"), link)

    def test_unpacked_symlink_reaches_the_bar(self):
        root = os.path.join(self.tmp, "root")
        run(["dpkg-deb", "-x", self.deb, root])
        self.assertEqual(os.path.realpath(os.path.join(root, "usr/bin/kswrite")),
                         os.path.realpath(os.path.join(root, "usr/libexec/kswrite/kswrite")))
        # Stripped: no debug sections left in what a user installs.
        sections = run(["readelf", "-S", os.path.join(root, "usr/libexec/kswrite/kswrite")])
        self.assertNotIn(".debug_info", sections)

    def test_control_fields(self):
        def field(name):
            return run(["dpkg-deb", "-f", self.deb, name]).strip()
        self.assertEqual(field("Package"), "kswrite")
        self.assertEqual(field("Version"), VERSION)
        self.assertEqual(field("Architecture"), "amd64")
        self.assertEqual(field("Maintainer"), MAINTAINER)
        self.assertTrue(field("Description").startswith("button bar that drives a word processor"))
        # Found from the binaries, not written down by hand.
        depends = field("Depends")
        for library in ("libqt6widgets6", "libqt6dbus6", "libxcb-xtest0", "libc6"):
            self.assertIn(library, depends)
        # The layout is measured with these fonts; without them captions are clipped.
        self.assertIn("fonts-liberation2", [d.split()[0] for d in depends.split(", ")])
        # No field is a placeholder: no homepage unless the build names one.
        control = run(["dpkg-deb", "-f", self.deb])
        self.assertNotIn("example.org", control)
        self.assertNotIn("Homepage:", control)

    def test_copyright_is_machine_readable_and_grants_the_licences(self):
        root = os.path.join(self.tmp, "copyright-root")
        run(["dpkg-deb", "-x", self.deb, root])
        with open(os.path.join(root, "usr/share/doc/kswrite/copyright"), encoding="utf-8") as f:
            paragraphs = [p for p in f.read().split("\n\n") if p.strip()]
        fields = [dict(line.split(": ", 1) for line in p.splitlines()
                       if ": " in line and not line.startswith(" ")) for p in paragraphs]
        self.assertTrue(fields[0]["Format"].startswith(
            "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0"))
        files = {f["Files"]: f["License"] for f in fields if "Files" in f}
        self.assertEqual(files["*"], "GPL-3.0-or-later")
        self.assertEqual(files["usr/share/metainfo/*"], "CC0-1.0")
        # Every licence named has its stand-alone paragraph.
        texts = {f["License"] for f in fields if "Files" not in f and "License" in f}
        self.assertEqual(texts, {"GPL-3.0-or-later", "CC0-1.0"})
        # The changelog names the same maintainer.
        with gzip.open(os.path.join(root, "usr/share/doc/kswrite/changelog.gz"), "rt") as f:
            self.assertIn(f" -- {MAINTAINER}  ", f.read())

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_reports_no_errors_or_warnings(self):
        res = subprocess.run(["lintian", "--fail-on", "error,warning", self.deb],
                             capture_output=True, text=True, timeout=300)
        self.assertEqual(res.returncode, 0, res.stdout + res.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
