# SPDX-License-Identifier: GPL-3.0-or-later
"""The stand-in editor on a real X server, typed the File Finder's load scripts through the
bar's own keystroke sender: a Write document at a path full of awkward characters opens, its
text reads back through the editor's copy command, and Save writes it back as a Write document."""

import os
import sys

HERE = os.path.dirname(__file__)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
from harness import BIN, E2ETest, commands, main, wait_until  # noqa: E402
import write_documents  # noqa: E402

TYPE_KEYS = os.path.join(BIN, "..", "tests", "ks_type_keys")
# Every character the script syntax would read otherwise, and some cp1252 has no byte for.
FOLDER = "Briefe ü€日Ω %^+~(){}"


class StandinDocuments(E2ETest):
    def start(self):
        d = self.desktop()
        root = os.path.join(d.tmp, "c")
        os.makedirs(os.path.join(root, FOLDER))
        self.editor = d.spawn([os.path.join(BIN, "write.exe")], name="write.exe",
                              env={"KSWRITE_DRIVES": "c=" + root}, cwd=root)
        d.wait_log(lambda log: "cmd focus-in" in log, what="the editor focused")
        self.wid = wait_until(d.editor_window, what="the editor window")
        return d, root

    def wait_log(self, d, predicate, what):
        try:
            return d.wait_log(predicate, what=what)
        except AssertionError:
            tail = [line for line in d.log() if not line.startswith("release")][-60:]
            raise AssertionError(f"timed out waiting for {what}; the editor's log ends: " +
                                 " | ".join(tail)) from None

    def type(self, d, *pieces):
        """Alternately a keystroke script and literal text, typed as the bar types them."""
        d.run([TYPE_KEYS, *pieces], check=True)

    def title(self, d):
        return d.run(["xdotool", "getwindowname", str(self.wid)]).strip()

    def clipboard(self, d):
        return d.run(["xclip", "-selection", "clipboard", "-o"])

    def test_load_script_opens_a_write_document_and_save_keeps_it_one(self):
        d, root = self.start()
        path = os.path.join(root, FOLDER, "LETTER.WRI")
        with open(path, "wb") as f:
            f.write(write_documents.FIXTURES["bold.wri"])
        before_save = open(path, "rb").read()
        dos = "C:\\" + FOLDER + "\\LETTER.WRI"

        # "Don't save current; load selected", with something typed first and so a question,
        # asked once the document is chosen and answered by the user.
        self.type(d, "unsaved")
        self.type(d, "%(FO)N%(TN){DEL}", dos, "~")
        self.wait_log(d, lambda log: "ask-save" in commands(log), what="the question")
        self.assertLess(commands(d.log()).index("open " + dos), commands(d.log()).index("ask-save"))
        self.assertNotIn("opened " + path, commands(d.log()))
        d.wait_editor_box()
        d.key("n")
        self.wait_log(d, lambda log: "opened " + path in commands(log), what="the document opened")
        self.assertIn("open " + dos, commands(d.log()))
        self.assertIn("answer no", commands(d.log()))
        wait_until(lambda: self.title(d) == "Write - LETTER.WRI", what="the title")

        # Its text reads back through the editor's own copy command.
        self.type(d, "^{END}^+{HOME}%(EC)")
        wait_until(lambda: self.clipboard(d) == "plain bold plain",
                   what="the document's text in the clipboard")
        d.screenshot(os.path.join(d.tmp, "write-document.png"))

        # Save writes it back as a Write document, which reads back with the change.
        start = len(d.log())
        self.type(d, "{END}!%(FS)")
        self.wait_log(d, lambda log: "save " + path in commands(log[start:]), what="the Write saved")
        self.assertNotIn("saveas-dialog", commands(d.log()[start:]))
        self.assertNotEqual(open(path, "rb").read(), before_save)
        self.type(d, "%(FO)", dos, "~")
        self.wait_log(d, lambda log: commands(log[start:]).count("opened " + path) == 1,
                      what="the document opened again")
        self.type(d, "^{END}^+{HOME}%(EC)")
        wait_until(lambda: self.clipboard(d) == "plain bold plain!",
                   what="the saved text in the clipboard")

    def test_save_current_answer_and_a_missing_file(self):
        d, root = self.start()
        doc = os.path.join(root, FOLDER, "notes.txt")
        with open(doc, "w", encoding="utf-8") as f:
            f.write("notes")
        self.type(d, "%(FO)N%(TN){DEL}", "C:\\" + FOLDER + "\\notes.txt", "~")
        self.wait_log(d, lambda log: "opened " + doc in commands(log), what="the notes opened")

        # "Save current; load selected" with a change: asked once the name is typed, the user's
        # Y saves it, then the missing file gets the editor's message and the saved document
        # stays.
        start = len(d.log())
        self.type(d, "^{END} more")
        self.type(d, "%(FO)Y%(TN){DEL}", "C:\\" + FOLDER + "\\gone.wri", "~")
        self.wait_log(d, lambda log: "ask-save" in commands(log[start:]), what="the question")
        self.assertNotIn("save " + doc, commands(d.log()[start:]))
        d.wait_editor_box()
        d.key("y")
        self.wait_log(d, lambda log: "open-failed C:\\" + FOLDER + "\\gone.wri" in commands(log[start:]),
                   what="the open failing")
        self.assertIn("save " + doc, commands(d.log()[start:]))
        with open(doc, encoding="utf-8") as f:
            self.assertEqual(f.read(), "notes more")
        box = wait_until(lambda: [w for w in d.visible_windows_of_pid(self.editor.pid)
                                  if w != self.wid], what="the message")
        self.assertEqual(d.run(["xdotool", "getwindowname", str(box[0])]).strip(), "Write")
        d.screenshot(os.path.join(d.tmp, "missing.png"))
        self.type(d, "~")
        wait_until(lambda: not [w for w in d.visible_windows_of_pid(self.editor.pid)
                                if w != self.wid], what="the message closed")
        self.assertEqual(self.title(d), "Write - notes.txt")


if __name__ == "__main__":
    main()
