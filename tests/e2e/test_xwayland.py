# SPDX-License-Identifier: GPL-3.0-or-later
"""The text insertion and keyboard state tests again on GNOME's compositor: mutter headless,
its XWayland as the X server and mutter as the window manager, as on Debian's default desktop
session. XWayland takes keyboard map changes differently from Xvfb; every palette item, quote,
bullet and stamp must still arrive exact, whatever the lock and layout."""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import test_keyboard_states as states_on_xvfb  # noqa: E402
import test_text_insertion as on_xvfb  # noqa: E402
from harness import main, mutter_missing  # noqa: E402


class OnMutter:
    def desktop(self, **kw):
        missing = mutter_missing()
        if missing:
            self.skipTest(missing)
        return super().desktop(server="mutter", **kw)


class TextInsertionOnXWayland(OnMutter, on_xvfb.TextInsertion):
    pass


class KeyboardStatesOnXWayland(OnMutter, states_on_xvfb.KeyboardStates):
    pass


if __name__ == "__main__":
    main()
