# SPDX-License-Identifier: GPL-3.0-or-later
"""The bar's stacking, its home position and the automatic menu on a real window manager."""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from harness import TWIPS, E2ETest, main, wait_until  # noqa: E402

SCREEN_W = 1024


def home_left(outer_width):
    return (SCREEN_W * TWIPS - outer_width * TWIPS - 242) / TWIPS


class Placement(E2ETest):
    def setUp(self):
        self.d = self.desktop(size=(SCREEN_W, 768))
        self.bar = self.d.start_bar()
        self.editor = wait_until(self.d.editor_window, what="the editor window")
        wait_until(lambda: "MAXIMIZED_VERT" in self.d.net_wm_state(self.editor),
                   what="the editor maximized")
        wait_until(lambda: self.floating(), what="the bar floating above the editor")
        self.d.wait_log(lambda log: "cmd focus-in" in log, what="the editor focused")

    def floating(self):
        state = self.d.net_wm_state(self.bar.wid)
        order = self.d.stacking()
        return ("_NET_WM_STATE_ABOVE" in state and "_NET_WM_STATE_BELOW" not in state
                and self.bar.wid in order and self.editor in order
                and order.index(self.bar.wid) > order.index(self.editor))

    def sunk(self):
        state = self.d.net_wm_state(self.bar.wid)
        order = self.d.stacking()
        return ("_NET_WM_STATE_BELOW" in state and "_NET_WM_STATE_ABOVE" not in state
                and order.index(self.bar.wid) < order.index(self.editor))

    def editor_active(self):
        return self.d.active_window() == self.editor

    def test_sink_and_float_change_the_stacking_and_nothing_else(self):
        d, bar = self.d, self.bar
        wait_until(lambda: abs(d.frame_geometry(bar.wid)[0] - home_left(
            d.frame_geometry(bar.wid)[2])) <= 1, what="the bar at home")
        home = d.frame_geometry(bar.wid)

        # The editor taking the keyboard does not cover a floating bar.
        d.run(["xdotool", "windowactivate", "--sync", str(self.editor)])
        wait_until(self.editor_active, what="the editor active")
        # The bar types the marker once it has handled losing the keyboard.
        bar.mark(len(d.log()))
        self.assertTrue(self.floating(), d.stacking())

        # Sink from the menu, float with Ctrl+F, sink again with Ctrl+S, float with Ctrl+F.
        steps = [("menu Sin&k Bar", lambda: bar.choose("o", "k"), self.sunk),
                 ("Ctrl+F", lambda: (bar.focus(), d.key("ctrl+f")), self.floating),
                 ("Ctrl+S", lambda: (bar.focus(), d.key("ctrl+s")), self.sunk),
                 ("Ctrl+F again", lambda: (bar.focus(), d.key("ctrl+f")), self.floating)]
        for name, act, reached in steps:
            with self.subTest(step=name):
                start = len(d.log())
                act()
                wait_until(reached, what=f"the stacking after {name}")
                # Each placement command hands the keyboard back to the editor.
                wait_until(self.editor_active, what=f"the editor active after {name}")
                self.assertEqual(d.frame_geometry(bar.wid), home)
                self.assertFalse([l for l in d.log()[start:] if l.startswith("press")],
                                 "a placement command typed into the editor")

    def test_f12_brings_a_moved_bar_home_and_keeps_it_sunk(self):
        d, bar = self.d, self.bar
        _, _, w, h = d.frame_geometry(bar.wid)
        for sink_first in (False, True):
            with self.subTest(sunk=sink_first):
                if sink_first:
                    bar.focus()
                    d.key("ctrl+s")
                    wait_until(self.sunk, what="the bar sunk")
                d.run(["xdotool", "windowmove", "--sync", str(bar.wid), "300", "200"])
                wait_until(lambda: d.frame_geometry(bar.wid)[:2] != (round(home_left(w)), -1),
                           what="the bar moved away")
                bar.focus()
                d.key("F12")

                def at_home():
                    x, y, fw, fh = d.frame_geometry(bar.wid)
                    return abs(x - home_left(fw)) <= 1 and y == -1 and (fw, fh) == (w, h)
                wait_until(at_home, what="the bar back home")
                wait_until(self.editor_active, what="the editor active after F12")
                self.assertTrue(self.sunk() if sink_first else self.floating())

    def test_title_label_opens_the_menu_only_with_the_automenu_on(self):
        d, bar = self.d, self.bar

        def press_title():
            x, y = bar.point(300, 60, 0, 0)
            d.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
            d.run(["xdotool", "mousedown", "1"], check=True)
            d.run(["xdotool", "mouseup", "1"], check=True)

        def toggle():
            # Tog starts 30 twips above the client area: click its visible lower part.
            bar.click(660, 0, 165, 165)

        def quiet(failure):
            """No menu open once the bar has typed two markers: the first comes after what the
            bar did on the click before, the second after any key it sent itself meanwhile.
            (A click while a menu is open only closes the menu, and no marker comes.)"""
            try:
                for _ in range(2):
                    bar.mark(len(d.log()))
            except AssertionError:
                self.fail(f"{failure}: no marker came, the bar shows {bar.popups()}")
            self.assertEqual(bar.popups(), [], failure)

        press_title()
        quiet("the menu opened with the automenu off")

        toggle()
        quiet("the Tog click itself opened something")
        press_title()
        menu = wait_until(bar.popups, what="the Options menu opened by the title label")
        # It is the clock menu: its Options item opens the Sizewrite submenu.
        d.key("o")
        wait_until(lambda: len(bar.popups()) > len(menu), what="the Sizewrite submenu")
        d.key("Escape")
        d.key("Escape")
        wait_until(lambda: not bar.popups(), what="the menus closed")

        toggle()  # off again
        quiet("the Tog click itself opened something")
        press_title()
        quiet("the menu opened after the automenu went off")


def frameless_openbox(test):
    """openbox's own configuration with a theme of no border and the bar undecorated, so the
    window manager gives the bar no frame at all. Returns (args, env) for the desktop."""
    root = tempfile.mkdtemp(prefix="ks-frameless-")
    test.addCleanup(shutil.rmtree, root, ignore_errors=True)
    theme = os.path.join(root, "themes", "Frameless", "openbox-3")
    os.makedirs(theme)
    with open(os.path.join(theme, "themerc"), "w", encoding="utf-8") as f:
        f.write("border.width: 0\npadding.width: 0\nwindow.handle.width: 0\n")
    with open("/etc/xdg/openbox/rc.xml", encoding="utf-8") as f:
        rc = f.read()
    rc, themes = re.subn(r"(<theme>\s*<name>)[^<]*(</name>)", r"\1Frameless\2", rc, count=1)
    rc, apps = re.subn(r"<applications>.*</applications>",
                       "<applications><application class=\"kswrite\"><decor>no</decor>"
                       "</application></applications>", rc, count=1, flags=re.S)
    if not (themes and apps):
        test.fail("openbox's rc.xml has no theme name or applications section to replace")
    config = os.path.join(root, "rc.xml")
    with open(config, "w", encoding="utf-8") as f:
        f.write(rc)
    return ["--config-file", config], {"XDG_DATA_HOME": root}


class FramelessPlacement(E2ETest):
    def test_a_bar_the_window_manager_gives_no_frame_starts_at_home(self):
        args, env = frameless_openbox(self)
        d = self.desktop(size=(SCREEN_W, 768), wm_args=args, wm_env=env)
        bar = d.start_bar()
        wait_until(lambda: "= 0, 0, 0, 0" in d.run(["xprop", "-id", str(bar.wid),
                                                     "_NET_FRAME_EXTENTS"]),
                   what="openbox telling the bar's frame of no width")
        x, y, w, h = d.geometry(bar.wid)
        self.assertEqual(d.frame_geometry(bar.wid), (x, y, w, h))

        def at_home():
            x, y, w, _ = d.geometry(bar.wid)
            return abs(x - home_left(w)) <= 1 and y == -1
        wait_until(at_home, what="the frameless bar at home, top right")
        # The editor has the keyboard once the bar has handed it on: the bar's placement is
        # done by then, and it stays.
        editor = wait_until(d.editor_window, what="the editor window")
        wait_until(lambda: d.active_window() == editor, what="the editor active")
        bar.mark(len(d.log()))
        self.assertTrue(at_home(), d.geometry(bar.wid))


if __name__ == "__main__":
    main()
