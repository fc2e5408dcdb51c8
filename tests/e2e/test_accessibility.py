# SPDX-License-Identifier: GPL-3.0-or-later
"""The bar as a screen reader reads it: through AT-SPI, on a session bus and an accessibility
bus of the test's own, with Debian's pyatspi (run by the system's python3, which has it)."""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import E2ETest, main, wait_until  # noqa: E402

SYSTEM_PYTHON = "/usr/bin/python3"

# Prints the accessible tree of the application named argv[1] as JSON, one node a line with
# its depth; with "focused", only the name of the object that has the focus.
READER = r"""
import json, sys, time
import pyatspi

def app_named(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None

def walk(acc, depth, out):
    states = acc.getState()
    out.append({"role": acc.getRoleName(), "name": acc.name, "description": acc.description,
                "depth": depth, "showing": states.contains(pyatspi.STATE_SHOWING),
                "focused": states.contains(pyatspi.STATE_FOCUSED)})
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)
    return out

deadline = time.monotonic() + 20
app = app_named(sys.argv[1])
while app is None and time.monotonic() < deadline:
    time.sleep(0.1)
    app = app_named(sys.argv[1])
nodes = walk(app, 0, []) if app is not None else []
if sys.argv[2:] == ["focused"]:
    print(json.dumps([n["name"] for n in nodes if n["focused"] and n["role"] == "push button"]))
else:
    print(json.dumps(nodes))
"""


class ScreenReader(E2ETest):
    def setUp(self):
        d = self.d = self.desktop()
        bus = d.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                      stdout=subprocess.PIPE, name="dbus-daemon")
        self.bus = bus.stdout.readline().decode().strip()
        self.assertTrue(self.bus, "no session bus")
        env = {"DBUS_SESSION_BUS_ADDRESS": self.bus, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        d.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                name="at-spi-bus-launcher")
        self.bar = d.start_bar(env=env)

    def read(self, *mode):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus, DISPLAY=self.d.display)
        res = subprocess.run([SYSTEM_PYTHON, "-c", READER, "kswrite", *mode], env=env,
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(res.returncode, 0, res.stderr)
        return json.loads(res.stdout)

    def test_the_tree_names_the_window_and_leaves_out_what_is_out_of_sight(self):
        nodes = self.read()
        self.assertTrue(nodes, "kswrite is not on the accessibility bus")
        frames = [n for n in nodes if n["role"] == "frame"]
        self.assertEqual([f["name"] for f in frames], ["Keystrip/Write"])
        names = [n["name"] for n in nodes]
        for hidden in ("MSWRITE_MENU", "Automenu off", "Text1"):
            self.assertNotIn(hidden, names)
        # No text field at all: the focus holder was the only one.
        self.assertEqual([n for n in nodes if n["role"] == "text"], [])
        buttons = [n["name"] for n in nodes if n["role"] == "push button"]
        self.assertEqual(len(buttons), 45)
        # Listed as they stand: the title row, then New, Open, *, .txt, .doc, Save ...
        self.assertEqual(buttons[:7], ["-", "New", "Open", "*", ".txt", ".doc", "Save"])
        self.assertEqual(buttons[-3:], ["Ruler", "XBoth", "Xpb"])
        menu_bar = next(n for n in nodes if n["role"] == "menu bar")
        self.assertEqual(menu_bar["name"], "Menu")
        entry = nodes[nodes.index(menu_bar) + 1]
        self.assertTrue(entry["description"].startswith("The bar's menu:"), entry)
        described = {n["name"]: n["description"] for n in nodes if n["role"] == "menu item"}
        self.assertEqual(described["\u00a9"], "Types the copyright sign \u00a9")
        self.assertEqual(described["'Single Set'"], "Types a pair of single quotation marks "
                         "\u2018\u2019 and puts the insertion point between them")
        self.assertEqual(described["Mon."], "Types today's day of the week, short")

    def test_tab_takes_the_buttons_as_they_stand(self):
        d, bar = self.d, self.bar
        bar.focus()
        seen = []
        for expected in ("-", "New", "Open", "*", ".txt"):
            d.key("Tab")
            wait_until(lambda: self.read("focused") == [expected], timeout=10,
                       what=f"{expected} focused (after {seen})")
            seen.append(expected)


if __name__ == "__main__":
    main()
