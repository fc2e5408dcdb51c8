# SPDX-License-Identifier: GPL-3.0-or-later
"""The text insertion tests again on GNOME's compositor: mutter headless, its XWayland as the X
server and mutter as the window manager, as on Debian's default desktop session. XWayland takes
keyboard map changes differently from Xvfb; every palette item, quote, bullet and stamp must
still arrive exact."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import test_text_insertion as on_xvfb  # noqa: E402
from harness import main, mutter_missing  # noqa: E402


class TextInsertionOnXWayland(on_xvfb.TextInsertion):
    def desktop(self, **kw):
        missing = mutter_missing()
        if missing:
            self.skipTest(missing)
        return super().desktop(server="mutter", **kw)


if __name__ == "__main__":
    main()
