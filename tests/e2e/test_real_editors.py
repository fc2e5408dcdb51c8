# SPDX-License-Identifier: GPL-3.0-or-later
"""The bar driving the real AbiWord and LibreOffice Writer: each started by the bar with a
document, in a private HOME past its first start (no tip of the day, nothing corrected as it
is typed). The bar's buttons are clicked and the document the editor saved is read back."""

import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(__file__))
from harness import E2ETest, main, wait_until  # noqa: E402

FAKETIME_LIB = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
TEXT = "Hello world"

# The buttons, as their twips rectangles on the bar.
SAVE = (0, 870, 525, 255)
SEL_ALL = (0, 2790, 828, 252)
COPY_ALL = (0, 3030, 828, 252)
BOLD = (0, 4230, 288, 252)
UNDERLINE = (540, 4230, 285, 255)
BUTTONS = {
    "*": (600, 390, 225, 252), "open .txt": (0, 630, 405, 255), "open .doc": (390, 630, 435, 255),
    "as .txt": (0, 1110, 405, 255), "as .doc": (390, 1110, 435, 255), "A:": (0, 1350, 405, 255),
    "B:": (390, 1350, 435, 255), "Margins": (0, 1830, 825, 255), "Nxt": (384, 3270, 432, 252),
    "N": (0, 4470, 288, 252), "+2": (264, 4470, 288, 252), "-2": (540, 4470, 288, 252),
    "Norm": (264, 4950, 552, 252), "Tab": (420, 5190, 408, 252), "1": (0, 5430, 252, 252),
    "1.5": (240, 5430, 360, 252), "2": (576, 5430, 252, 252),
}
# Time/Date Stamps, item "October 21, 1957 (U.S.A.)": the third, past one separator.
STAMP_KEYS = ["Down", "Down", "Return"]
FAKED = "@2027-01-04 11:30:00"
STAMPED = "January 4, 2027"


# Reading the saved documents -------------------------------------------------------------

def _props(text):
    return dict(p.split(":", 1) for p in (s.strip() for s in (text or "").split(";")) if ":" in p)


def read_abw(path):
    """[(text, {property: value})] of the runs of an AbiWord document, in order."""
    root = ET.parse(path).getroot()
    ns = re.match(r"\{.*\}", root.tag)
    ns = ns.group(0) if ns else ""
    runs = []

    def walk(el, inherited):
        props = dict(inherited)
        props.update(_props(el.get("props")))
        if el.text and el.text.strip("\n"):
            runs.append((el.text, props))
        for child in el:
            walk(child, props)
            if child.tail and child.tail.strip("\n"):
                runs.append((child.tail, props))
    for section in root.iter(ns + "section"):
        walk(section, {})
    return [(t, {"bold": p.get("font-weight") == "bold",
                 "underline": "underline" in p.get("text-decoration", "")}) for t, p in runs]


ODF = {"text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
       "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
       "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
       "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0"}


def read_odt(path):
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    q = lambda ns, name: "{%s}%s" % (ODF[ns], name)
    styles = {}
    for st in root.iter(q("style", "style")):
        tp = st.find(q("style", "text-properties"))
        styles[st.get(q("style", "name"))] = {} if tp is None else {
            "bold": tp.get(q("fo", "font-weight")) == "bold",
            "underline": tp.get(q("style", "text-underline-style"), "none") != "none"}
    runs = []

    def walk(el, inherited):
        props = dict(inherited)
        props.update(styles.get(el.get(q("text", "style-name")), {}))
        if el.text:
            runs.append((el.text, props))
        for child in el:
            walk(child, props)
            if child.tail:
                runs.append((child.tail, props))
    for p in root.iter(q("text", "p")):
        walk(p, {"bold": False, "underline": False})
    return [(t, {"bold": p.get("bold", False), "underline": p.get("underline", False)})
            for t, p in runs]


def text_of(runs):
    return "".join(t for t, _ in runs).strip()


def everywhere(runs, prop):
    return bool(runs) and all(p[prop] for t, p in runs if t.strip())


# The editors -----------------------------------------------------------------------------

def abiword_home(home):
    """AbiWord's profile: smart quotes and the spelling check off."""
    os.makedirs(os.path.join(home, ".config", "abiword"), exist_ok=True)
    with open(os.path.join(home, ".config", "abiword", "profile"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<AbiWord app="AbiWord">\n'
                '<Scheme name="_custom_" SmartQuotesEnable="0" AutoSpellCheck="0" '
                'AutoSaveFile="0"/>\n<Select scheme="_custom_" autosaveprefs="1"/>\n'
                '</AbiWord>\n')


LO_SETTINGS = [
    # Past the first start: no tip of the day, no "what's new", no recovery of an earlier run.
    ("/org.openoffice.Setup/Office", "ooSetupInstCompleted", "true"),
    ("/org.openoffice.Setup/Product", "ooSetupLastVersion", "7.4"),
    ("/org.openoffice.Office.Common/Misc", "FirstRun", "false"),
    ("/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", "false"),
    ("/org.openoffice.Office.Recovery/AutoSave", "Enabled", "false"),
    # AutoCorrect while typing and word completion off.
    ("/org.openoffice.Office.Writer/AutoFunction/Format/ByInput", "Enable", "false"),
    ("/org.openoffice.Office.Writer/AutoFunction/Completion", "Enable", "false"),
]


def libreoffice_home(home):
    user = os.path.join(home, ".config", "libreoffice", "4", "user")
    os.makedirs(user, exist_ok=True)
    items = "".join(f'<item oor:path="{path}"><prop oor:name="{name}" oor:op="fuse">'
                    f'<value>{value}</value></prop></item>\n' for path, name, value in LO_SETTINGS)
    with open(os.path.join(user, "registrymodifications.xcu"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n' + items +
                '</oor:items>\n')


def make_document(d, program, suffix):
    """A document holding TEXT, made by the editor's own converter in a HOME of its own."""
    src = os.path.join(d.tmp, "letter.txt")
    with open(src, "w") as f:
        f.write(TEXT + "\n")
    home = os.path.join(d.tmp, "convert")
    os.makedirs(home, exist_ok=True)
    out = os.path.join(d.tmp, "letter" + suffix)
    env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
    if program == "abiword":
        argv = ["abiword", "--to=abw", "-o", out, src]
    else:
        argv = ["soffice", "--headless", "--norestore", "--convert-to", "odt", "--outdir",
                d.tmp, src]
    subprocess.run(argv, env=d.env(env), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=180, check=True)
    shutil.rmtree(home, ignore_errors=True)
    return out


EDITORS = {
    "abiword": dict(program="abiword", window_class="Abiword", suffix=".abw", read=read_abw,
                    home=abiword_home,
                    lacking=["open .txt", "open .doc", "as .txt", "as .doc", "A:", "B:", "Nxt",
                             "N", "+2", "-2", "Norm"]),
    "libreoffice": dict(program="lowriter", window_class="libreoffice-writer", suffix=".odt",
                        read=read_odt, home=libreoffice_home,
                        lacking=["open .txt", "open .doc", "as .txt", "as .doc", "A:", "B:",
                                 "Margins", "Tab", "1", "1.5", "2"]),
}


class RealEditors(E2ETest):
    def drive(self, name):
        e = EDITORS[name]
        if shutil.which(e["program"]) is None:
            self.skipTest(f"{e['program']} is not installed")
        if not os.path.exists(FAKETIME_LIB):
            self.skipTest("libfaketime is not installed (Debian package faketime)")
        d = self.desktop(size=(1280, 1024))
        doc = make_document(d, e["program"], e["suffix"])
        e["home"](d.tmp)
        # The bar and the editor it starts see the clock at this moment, running on;
        # monotonic time stays real, so timers and waits are unaffected.
        env = {"LD_PRELOAD": FAKETIME_LIB, "FAKETIME": FAKED,
               "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC"}
        bar = d.start_bar(args=["--editor", name, doc], env=env, wait_editor=False)
        visible = ["xdotool", "search", "--onlyvisible", "--class", f"^{e['window_class']}$"]
        wait_until(lambda: d.run(visible).split(), timeout=45, what=f"{name}'s document window")
        d.adopt_windows_of_class(e["window_class"])
        return d, bar, doc, e["read"], e

    def saved(self, bar, doc, read, check, what):
        """Clicks Save, then waits for the file to hold what check wants."""
        before = os.stat(doc).st_mtime_ns
        bar.click(*SAVE)

        def done():
            if os.stat(doc).st_mtime_ns == before:
                return None
            try:
                runs = read(doc)
            except (ET.ParseError, zipfile.BadZipFile, KeyError, OSError):
                return None  # still being written
            return runs if check(runs) else None
        try:
            return wait_until(done, timeout=20, what=what)
        except AssertionError:
            self.fail(f"{what}: the saved document holds {read(doc)!r}")

    def run_table(self, name):
        d, bar, doc, read, e = self.drive(name)
        # Buttons of commands the editor lacks type nothing: the document stays as it was.
        for button in e["lacking"]:
            bar.click(*BUTTONS[button])
        with self.subTest("Copy All"):
            bar.click(*COPY_ALL)
            self.assertEqual(wait_until(
                # AbiWord ends its text with the paragraph's break and a NUL.
                lambda: d.run(["xclip", "-o", "-selection", "clipboard"]).strip("\n\x00"),
                what="the text on the clipboard"), TEXT)
        with self.subTest("Bold"):
            bar.click(*SEL_ALL)
            bar.click(*BOLD)
            runs = self.saved(bar, doc, read, lambda r: everywhere(r, "bold"), "a bold save")
            # Nothing the lacking buttons or Copy All did reached the text.
            self.assertEqual(text_of(runs), TEXT)
        with self.subTest("Underline"):
            bar.click(*SEL_ALL)
            bar.click(*UNDERLINE)
            runs = self.saved(bar, doc, read, lambda r: everywhere(r, "underline"),
                              "an underlined save")
            self.assertEqual(text_of(runs), TEXT)
            self.assertTrue(everywhere(runs, "bold"))
        with self.subTest("stamp"):
            bar.click(*SEL_ALL)
            bar.pick("s", keys=STAMP_KEYS)
            runs = self.saved(bar, doc, read, lambda r: text_of(r) == STAMPED, "the stamp saved")
            self.assertEqual(text_of(runs), STAMPED)

    def test_abiword(self):
        self.run_table("abiword")

    def test_libreoffice_writer(self):
        self.run_table("libreoffice")


if __name__ == "__main__":
    main()
