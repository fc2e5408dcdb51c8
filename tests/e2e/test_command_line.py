# SPDX-License-Identifier: GPL-3.0-or-later
"""What a user meets first: --help and --version without a display, "--" before a document
named like an option, several documents, the buttons' tooltips, and a Runners item that
starts the desktop's own program when no program of its name is there."""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from harness import BIN, E2ETest, commands, main, wait_until  # noqa: E402

RECORDER = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["KS_TEST_RECORD"], "a") as f:
    f.write(json.dumps({"argv": sys.argv[1:], "pid": os.getpid()}) + "\\n")
"""


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (FileNotFoundError, ProcessLookupError):
        return None


class Answers(E2ETest):
    def answer(self, option):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        return subprocess.run([os.path.join(BIN, "kswrite"), option], env=env,
                              capture_output=True, text=True, timeout=20)

    def test_help_and_version_answer_without_a_display(self):
        res = self.answer("--help")
        self.assertEqual((res.returncode, res.stderr), (0, ""))
        self.assertTrue(res.stdout.startswith("Usage: kswrite [--] [document...]\n"), res.stdout)
        for needle in ("KSWRITE_DRIVES", "KSWRITE_TERMINAL", "KSWRITE_EDITOR_LOG", "DISPLAY",
                       "man kswrite"):
            self.assertIn(needle, res.stdout)
        res = self.answer("--version")
        self.assertEqual((res.returncode, res.stderr), (0, ""))
        self.assertRegex(res.stdout, r"^kswrite \(Keystrip/Write for X11\) \d+\.\d+\n")
        self.assertIn("GPL-3.0-or-later", res.stdout)


class Documents(E2ETest):
    def test_double_dash_lets_a_document_be_named_like_an_option(self):
        d = self.desktop()
        d.start_bar(args=["--", "--help"])
        d.wait_log(lambda log: "open --help" in commands(log), what="the editor given --help")

    def test_each_document_opens_in_an_editor_of_its_own(self):
        d = self.desktop()
        docs = []
        for name in ("first letter.txt", "second.txt"):
            docs.append(os.path.join(d.tmp, name))
            with open(docs[-1], "w") as f:
                f.write(name)
        d.start_bar(args=docs)
        wait_until(lambda: len(d.windows_of_class("MSWRITE_MENU")) == 2, what="two editors")
        d.adopt_windows_of_class("MSWRITE_MENU")
        for doc in docs:
            d.wait_log(lambda log: any(c.startswith("opened") and c.endswith(doc)
                                       for c in commands(log)), what="opened " + doc)


class Help(E2ETest):
    def test_windows_carry_the_icon_and_a_button_its_tooltip_though_the_editor_is_active(self):
        d = self.desktop()
        bar = d.start_bar()
        d.wait_log(lambda log: "cmd focus-in" in log, what="the editor focused")
        # The built-in icon (no theme has one here), in the sizes it is drawn in.
        for wid in (bar.wid, d.editor_window()):
            icon = d.run(["xprop", "-id", str(wid), "_NET_WM_ICON"])
            sizes = {int(n) for n in re.findall(r"Icon \((\d+) x \d+\)", icon)}
            self.assertLessEqual({16, 32, 48}, sizes, wid)
        x, y = bar.point(0, 870, 525, 255)  # " Save "
        tip = bar.hover(x, y)[0]
        tx, ty, _, _ = d.geometry(tip)
        self.assertLess(abs(ty - y), 60)  # beside the pointer, not somewhere else


class DesktopPrograms(E2ETest):
    def test_notepad_starts_the_default_application_for_plain_text(self):
        d = self.desktop()
        progs = os.path.join(d.tmp, "progs")
        apps = os.path.join(d.tmp, "data", "applications")
        config = os.path.join(d.tmp, "config")
        no_entries = os.path.join(d.tmp, "no-entries")
        for directory in (progs, apps, config, no_entries):
            os.makedirs(directory, exist_ok=True)
        record = os.path.join(d.tmp, "record.jsonl")
        editor = os.path.join(progs, "text-editor")
        with open(editor, "w") as f:
            f.write(RECORDER)
        os.chmod(editor, 0o755)
        with open(os.path.join(apps, "ks-test-editor.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Test Editor\n"
                    f"Exec={editor} %F\nMimeType=text/plain;\n")
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=ks-test-editor.desktop\n")
        # No notepad.exe anywhere, and only the test's own menu entries.
        bar = d.start_bar(env={"PATH": "/usr/bin:/bin", "KS_TEST_RECORD": record,
                               "XDG_DATA_DIRS": no_entries})

        def recorded():
            try:
                with open(record) as f:
                    return [json.loads(line) for line in f]
            except FileNotFoundError:
                return []
        bar.pick("r", keys=["n"])  # "&Notepad"
        run = wait_until(recorded, what="the default text editor started")[0]
        self.assertEqual(run["argv"], [])
        # Started on its own, and nothing of it is left as the bar's zombie.
        wait_until(lambda: not os.path.exists(f"/proc/{run['pid']}") or
                   parent_of(run["pid"]) != bar.proc.pid, what="the editor not the bar's child")
        # Sentinel: the Calculator has neither calc.exe nor an equivalent, so its box is the
        # first and only one; the Notepad item brought none.
        bar.pick("r", keys=["a"])
        box, title = bar.wait_box()
        self.assertEqual(title, "Keystrip/Write 4.2")
        self.assertEqual(len([w for w in bar.popups()
                              if d.run(["xdotool", "getwindowname", str(w)]).strip()]), 1)
        self.assertEqual(len(recorded()), 1)


if __name__ == "__main__":
    main()
