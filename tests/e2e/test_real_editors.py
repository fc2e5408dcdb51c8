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


class Pick:
    """A menu pick: the submenus' letters, then the keys inside."""
    def __init__(self, letters, *keys):
        self.letters, self.keys = letters, keys


ITALIC = (264, 4230, 285, 252)
UNDO = (0, 2550, 825, 255)
CUT = (0, 2070, 360, 255)
PASTE = (0, 2310, 825, 255)
LEFT, CENTRE, RIGHT, JUSTIFY = ((0, 4710, 285, 255), (264, 4710, 288, 252),
                                (540, 4710, 288, 252), (0, 4950, 288, 252))
LARGER = BUTTONS["+2"]
MARKS_COPYRIGHT = Pick(["m"], "Return")
MARKS_LARGE_BULLET = Pick(["m"], "Up", "Up", "Return")  # the last but one item
STAMP = Pick(["s"], *STAMP_KEYS)


def _all(prop, value=True):
    return lambda runs, before: bool(runs) and all(p[prop] == value for t, p in runs if t.strip())


def _text(want, also=lambda runs, before: True):
    return lambda runs, before: text_of(runs) == want and also(runs, before)


def _larger(runs, before):
    """Every run is larger than the text was: a size where there was none (the style's)."""
    was = [p["size"] for t, p in before if t.strip()]
    return all(p["size"] is not None and (not was or was[0] is None or p["size"] > was[0])
               for t, p in runs if t.strip())



# What each button does, read from the saved document: (row, what is clicked, check). Each
# row ends with Save. Rows of a command an editor lacks are left out for it; the text stays
# TEXT until the stamp replaces it.
TABLE = [
    ("Bold", [SEL_ALL, BOLD], _text(TEXT, _all("bold"))),
    ("Italic", [SEL_ALL, ITALIC], _text(TEXT, _all("italic"))),
    ("Underline", [SEL_ALL, UNDERLINE], _text(TEXT, _all("underline"))),
    ("Undo", [UNDO], _text(TEXT, _all("underline", False))),
    ("C", [SEL_ALL, CENTRE], _all("align", "center")),
    ("R", [SEL_ALL, RIGHT], _all("align", "right")),
    ("J", [SEL_ALL, JUSTIFY], _all("align", "justify")),
    ("L", [SEL_ALL, LEFT], _all("align", "left")),
    ("+2", [SEL_ALL, LARGER], _text(TEXT, _larger)),
    ("Cut", [SEL_ALL, CUT], _text("")),
    ("Paste", [PASTE], _text(TEXT)),
    ("stamp", [SEL_ALL, STAMP], _text(STAMPED)),
    ("palette", [SEL_ALL, MARKS_COPYRIGHT, MARKS_LARGE_BULLET], _text("\u00a9\u2022")),
    # Smart Quotes, "&Double Set": both marks, and the insertion point between them.
    ("quotes", [Pick(["q"], "d"), Pick(["q"], "d")], _text("\u00a9\u2022\u201c\u201c\u201d\u201d")),
]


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
    align = {"left": "left", "center": "center", "right": "right", "justify": "justify"}
    return [(t, {"bold": p.get("font-weight") == "bold",
                 "italic": p.get("font-style") == "italic",
                 "underline": "underline" in p.get("text-decoration", ""),
                 "align": align.get(p.get("text-align", "left"), p.get("text-align")),
                 "size": float(p["font-size"].rstrip("pt")) if "font-size" in p else None})
            for t, p in runs]


ODF = {"text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
       "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
       "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
       "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0"}


def read_odt(path):
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("content.xml"))
    q = lambda ns, name: "{%s}%s" % (ODF[ns], name)
    styles = {}
    align = {"start": "left", "left": "left", "center": "center", "end": "right",
             "right": "right", "justify": "justify"}
    for st in root.iter(q("style", "style")):
        props = {}
        tp = st.find(q("style", "text-properties"))
        if tp is not None:
            if tp.get(q("fo", "font-weight")):
                props["bold"] = tp.get(q("fo", "font-weight")) == "bold"
            if tp.get(q("fo", "font-style")):
                props["italic"] = tp.get(q("fo", "font-style")) == "italic"
            if tp.get(q("style", "text-underline-style")):
                props["underline"] = tp.get(q("style", "text-underline-style")) != "none"
            if tp.get(q("fo", "font-size"), "").endswith("pt"):
                props["size"] = float(tp.get(q("fo", "font-size"))[:-2])
        pp = st.find(q("style", "paragraph-properties"))
        if pp is not None and pp.get(q("fo", "text-align")):
            props["align"] = align.get(pp.get(q("fo", "text-align")))
        styles[st.get(q("style", "name"))] = props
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
        walk(p, {"bold": False, "italic": False, "underline": False, "align": "left",
                 "size": None})
    return runs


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
            return (runs,) if check(runs) else None  # an empty document is a result too
        try:
            return wait_until(done, timeout=20, what=what)[0]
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
        for row, steps, check in TABLE:
            if row in e["lacking"]:
                continue
            with self.subTest(row):
                before = read(doc)
                for step in steps:
                    if isinstance(step, Pick):
                        bar.pick(*step.letters, keys=step.keys)
                    else:
                        bar.click(*step)
                runs = self.saved(bar, doc, read, lambda r: check(r, before),
                                  f"the document saved after {row}")
                self.assertTrue(check(runs, before))

    def test_abiword(self):
        self.run_table("abiword")

    def test_libreoffice_writer(self):
        self.run_table("libreoffice")


if __name__ == "__main__":
    main()
