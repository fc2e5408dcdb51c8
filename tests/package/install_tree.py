# SPDX-License-Identifier: GPL-3.0-or-later
"""An install tree of the build (cmake --install into a private DESTDIR, prefix /usr), shared by
the package and installed-program tests."""

import os
import subprocess
import tempfile

BUILD = os.path.abspath(os.environ.get("KS_BUILD_DIR") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build"))
VERSION = os.environ.get("KS_VERSION", "")
APP_ID = os.environ.get("KS_APP_ID", "")
PREFIX = "/usr"


def install(into=None):
    """Installs the build under into (a new temporary directory when None); returns the
    directory that stands for the root."""
    root = into or tempfile.mkdtemp(prefix="ks-install-")
    subprocess.run(["cmake", "--install", BUILD, "--prefix", PREFIX], check=True,
                   env={**os.environ, "DESTDIR": root}, stdout=subprocess.DEVNULL)
    return root
