# SPDX-License-Identifier: GPL-3.0-or-later
"""What a keystroke script should look like in the stand-in editor's log: the non-modifier
key presses, each with the Ctrl/Alt held and, for letters, Shift exactly when written as a
capital."""

NAMED = {"F3": "F3", "F4": "F4", "F5": "F5", "F10": "F10", "DOWN": "Down", "LEFT": "Left",
         "HOME": "Home", "END": "End", "DEL": "Del", "ENTER": "Return", "TAB": "Tab"}
MODS = {"%": "Alt", "^": "Ctrl", "+": "Shift"}


def expected_presses(script):
    """[(key, frozenset(mods))] of the keys the script types, in order."""
    out = []
    i = 0

    def single(held):
        nonlocal i
        c = script[i]
        if c == "{":
            end = script.index("}", i)
            out.append((NAMED[script[i + 1:end].upper()], frozenset(held)))
            i = end + 1
        elif c == "~":
            out.append(("Return", frozenset(held)))
            i += 1
        else:
            mods = set(held)
            if c.isalpha() and c.isupper():
                mods.add("Shift")
            out.append((c.upper() if c.isalpha() else c, frozenset(mods)))
            i += 1

    while i < len(script):
        held = []
        while script[i] in MODS:
            held.append(MODS[script[i]])
            i += 1
        if script[i] == "(":
            i += 1
            while script[i] != ")":
                single(held)
            i += 1
        else:
            single(held)
    return out


def logged_presses(presses):
    """The log's non-modifier presses as (key, frozenset of Ctrl/Alt/Shift) — Shift kept only
    for letters, where it tells the case."""
    out = []
    for key, mods, _text in presses:
        if key in ("Alt", "Control", "Ctrl", "Shift", "Meta"):
            continue
        held = set() if mods == "-" else set(mods.split("+"))
        held.discard("Meta")
        if not (len(key) == 1 and key.isalpha()):
            held.discard("Shift")
        out.append((key, frozenset(held)))
    return out


def comparable(expected):
    return [(k, frozenset(m - {"Shift"}) if not (len(k) == 1 and k.isalpha()) else m)
            for k, m in expected]


# The marker the bar types from its bold button, as logged_presses() gives it.
MARK = [("B", frozenset({"Ctrl", "Shift"}))]
