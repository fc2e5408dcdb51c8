# SPDX-License-Identifier: GPL-3.0-or-later
"""From the bar: the File Finder finds a Write document (made by the project's own generator),
"Don't save current; load selected" opens it in the stand-in editor, its text reads back
through the editor's copy command (the bar's "Copy All" button), and after the bar's Sel All
and Bold its Save writes a Write document that the word-processor library's own tools read
back, bold throughout."""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(__file__)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from harness import BIN, E2ETest, commands, main, wait_until  # noqa: E402
import write_documents  # noqa: E402

FINDER = "Keystrip/Write File Finder"
SAVE = (0, 870, 525, 255)        # " Save ": "%(FS)"
COPY_ALL = (0, 3030, 828, 252)   # "^{END}^+{HOME}%(EC)"
SEL_ALL = (0, 2790, 828, 252)    # "^{END}^+{HOME}"
BOLD = (0, 4230, 288, 252)       # "^B"


def bold_text(path):
    """The text of the document's bold runs, as the library's HTML converter shows them."""
    html = subprocess.run(["wps2html", path], capture_output=True, text=True, check=True).stdout
    bold = {m.group(1) for m in re.finditer(r"\.(span\d+) \{[^}]*font-weight: bold", html)}
    return "".join(t for c, t in re.findall(r'<span class="(span\d+)">([^<]*)</span>', html)
                   if c in bold)


class WriteDocuments(E2ETest):
    def test_finder_loads_a_write_document_and_save_keeps_it_one(self):
        d = self.desktop()
        root = os.path.join(d.tmp, "c")
        docs = os.path.join(root, "Briefe %^+~(){}")
        os.makedirs(docs)
        path = os.path.join(docs, "LETTER.WRI")
        with open(path, "wb") as f:
            f.write(write_documents.FIXTURES["bold.wri"])
        before_save = open(path, "rb").read()
        bar = d.start_bar(env={"KSWRITE_DRIVES": "c=" + root}, cwd=docs)
        d.wait_log(lambda log: "cmd focus-in" in log, what="the editor focused")
        editor = d.editor_window()

        # The finder opens filled, its only match selected; Alt+T loads it without saving.
        bar.choose("f")
        box, _ = bar.wait_box(FINDER)
        wait_until(lambda: d.active_window() == box, what="the finder active")
        start = len(d.log())
        d.key("alt+t")
        wait_until(lambda: box not in bar.popups(), what="the finder closed")
        try:
            d.wait_log(lambda log: "opened " + path in commands(log[start:]), what="the document opened")
        except AssertionError:
            raise AssertionError("the document never opened; the editor's log: " + " | ".join(
                line for line in d.log()[start:] if not line.startswith("release"))) from None
        self.assertIn("format Write 3.x", commands(d.log()[start:]))
        wait_until(lambda: d.run(["xdotool", "getwindowname", str(editor)]).strip() ==
                   "Write - LETTER.WRI", what="the title naming the document")

        # Its text as written, through the editor's own copy command.
        bar.click(*COPY_ALL)
        read = lambda: d.run(["xclip", "-selection", "clipboard", "-o"])
        wait_until(lambda: read() == "plain bold plain", what="the text in the clipboard")

        # Sel All, Bold, Save: written over in its own format, without a question.
        self.assertEqual(bold_text(path), "bold")
        start = len(d.log())
        bar.click(*SEL_ALL)
        bar.click(*BOLD)
        d.wait_log(lambda log: "cmd bold" in log[start:], what="bold")
        bar.click(*SAVE)
        d.wait_log(lambda log: "save " + path in commands(log[start:]), what="the document saved")
        self.assertNotIn("saveas-dialog", commands(d.log()[start:]))
        self.assertNotEqual(open(path, "rb").read(), before_save)
        self.assertEqual(sorted(os.listdir(docs)), ["LETTER.WRI"])
        text = subprocess.run(["wps2text", path], capture_output=True, text=True, check=True)
        self.assertEqual(text.stdout.strip(), "plain bold plain")
        self.assertEqual(bold_text(path), "plain bold plain")

    def test_save_current_and_load_saves_the_changed_document_first(self):
        d = self.desktop()
        root = os.path.join(d.tmp, "c")
        docs = os.path.join(root, "docs")
        os.makedirs(docs)
        notes = os.path.join(docs, "notes.txt")
        with open(notes, "w", encoding="utf-8") as f:
            f.write("notes")
        path = os.path.join(docs, "LETTER.WRI")
        with open(path, "wb") as f:
            f.write(write_documents.FIXTURES["paragraphs.wri"])
        bar = d.start_bar(args=[notes], env={"KSWRITE_DRIVES": "c=" + root}, cwd=docs)
        d.wait_log(lambda log: "opened " + notes in commands(log), what="the notes opened")
        d.run(["xdotool", "windowactivate", "--sync", str(d.editor_window())])
        d.run([os.path.join(BIN, "..", "tests", "ks_type_keys"), "^{END}!"], check=True)
        d.wait_log(lambda log: "typed U+0021" in log, what="the change typed")

        # "Save current; load selected": the question, asked once the document is chosen, is
        # answered Y by the user, the notes are saved, then the Write document opens.
        bar.choose("f")
        box, _ = bar.wait_box(FINDER)
        wait_until(lambda: d.active_window() == box, what="the finder active")
        start = len(d.log())
        d.key("alt+v")
        d.wait_log(lambda log: "ask-save" in commands(log[start:]), what="the question")
        cmds = commands(d.log()[start:])
        self.assertLess(cmds.index("open-dialog"), cmds.index("ask-save"))
        self.assertNotIn("save " + notes, cmds)
        d.wait_editor_box()
        d.key("y")
        d.wait_log(lambda log: "opened " + path in commands(log[start:]), what="the document opened")
        cmds = commands(d.log()[start:])
        self.assertIn("answer yes", cmds)
        self.assertLess(cmds.index("save " + notes), cmds.index("opened " + path))
        with open(notes, encoding="utf-8") as f:
            self.assertEqual(f.read(), "notes!")

    def test_save_writes_a_real_shaped_document_in_place_with_its_heads(self):
        # Running heads with a page number, a blank line in its own font, runs that end past
        # the text: the document opens whole, so the bar's Save writes it over in place.
        d = self.desktop()
        docs = os.path.join(d.tmp, "docs")
        os.makedirs(docs)
        path = os.path.join(docs, "RULES.WRI")
        with open(path, "wb") as f:
            f.write(write_documents.FIXTURES["rulebook.wri"])
        before = subprocess.run(["wps2text", path], capture_output=True, text=True,
                                check=True).stdout
        bar = d.start_bar(args=[path], cwd=docs)
        d.wait_log(lambda log: "opened " + path in commands(log), what="the document opened")
        self.assertFalse([c for c in commands(d.log()) if c.startswith("read-partly")])
        d.run(["xdotool", "windowactivate", "--sync", str(d.editor_window())])
        d.run([os.path.join(BIN, "..", "tests", "ks_type_keys"), "^{END}!"], check=True)
        d.wait_log(lambda log: "typed U+0021" in log, what="the change typed")
        start = len(d.log())
        bar.click(*SAVE)
        d.wait_log(lambda log: "save " + path in commands(log[start:]), what="the document saved")
        self.assertNotIn("saveas-dialog", commands(d.log()[start:]))
        after = subprocess.run(["wps2text", path], capture_output=True, text=True,
                               check=True).stdout
        # The heads are still there, and the body gained the one character.
        self.assertIn("Contest Rules - Page", after)
        self.assertIn("First Issue - Janurary 1997", after)
        self.assertEqual(after, before.replace("Second page.", "Second page.!"))


if __name__ == "__main__":
    main()
