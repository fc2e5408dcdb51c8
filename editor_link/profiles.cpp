// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/profiles.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ks::editor_link {

namespace {

// write.exe: every command types the bar's own script.
constexpr std::array<const char*, 0> kNoEnvironment{};

// AbiWord 3.0, as its menus show them: File (New Ctrl+N, Open Ctrl+O, Save Ctrl+S, Save As
// Shift+Ctrl+S, Page Setup, Print, Quit Ctrl+Q), Edit (Undo Ctrl+Z, Cut Ctrl+X, Copy Ctrl+C,
// Paste Ctrl+V, Select All Ctrl+A, Find Ctrl+F, Replace Ctrl+H, Go To Ctrl+G), View (Show
// Ruler), Format (Font Ctrl+D, Paragraph, Tabs, Align: Left Ctrl+L, Center Ctrl+E, Right
// Ctrl+R, Justify Ctrl+J), and its key bindings for the text (Ctrl+B, Ctrl+I, Ctrl+U, line
// spacing Ctrl+1, Ctrl+5, Ctrl+2, page break Ctrl+Enter).
constexpr ProfileCommand kAbiWord[] = {
    {"NewFile", "Ctrl+N"},
    {"OpenFile", "Ctrl+O"},
    {"Command1(42)", "Ctrl+O"},  // its Open dialog lists every file to begin with
    {"Command1(34)", nullptr},   // the file-type filters of GTK's chooser have no keys
    {"Command1(35)", nullptr},
    {"Command1(2)", "Ctrl+S"},
    {"Command1(3)", "Ctrl+Shift+S"},
    {"Command1(36)", nullptr},
    {"Command1(37)", nullptr},
    {"Command1(38)", nullptr},  // no drives
    {"Command1(39)", nullptr},
    {"Command1(4)", "Alt+F, P"},  // File, Print...
    {"Command1(5)", "Alt+F, U"},  // File, Page Setup...
    {"Command1(6)", "Ctrl+X"},
    {"Command1(7)", "Ctrl+C"},
    {"Command1(8)", "Ctrl+V"},
    {"Command1(9)", "Ctrl+Z"},
    {"Command1(40)", "Ctrl+A"},
    {"Command1(41)", "Ctrl+A, Ctrl+C"},
    {"Command1(10)", "Ctrl+F"},
    {"Command1(11)", nullptr},  // no Find Next outside its Find dialog
    {"Command1(13)", "Ctrl+H"},
    {"Command1(14)", "Ctrl+G"},
    {"Command1(15)", "Ctrl+D"},
    {"Command1(16)", "Ctrl+B"},
    {"Command1(17)", "Ctrl+I"},
    {"Command1(18)", "Ctrl+U"},
    {"Command1(19)", nullptr},  // no plain-characters command
    {"Command1(20)", nullptr},  // no larger or smaller font by a step
    {"Command1(21)", nullptr},
    {"Command1(22)", "Ctrl+L"},
    {"Command1(23)", "Ctrl+E"},
    {"Command1(24)", "Ctrl+R"},
    {"Command1(25)", "Ctrl+J"},
    {"Command1(26)", nullptr},     // no normal paragraph
    {"Command1(27)", "Alt+O, P"},  // Format, Paragraph...
    {"Command1(28)", "Alt+O, T"},  // Format, Tabs...
    {"Command1(29)", "Ctrl+1"},
    {"Command1(30)", "Ctrl+5"},
    {"Command1(31)", "Ctrl+2"},
    {"Command1(32)", "Ctrl+Enter"},
    {"Command1(33)", "Alt+V, R"},  // View, Show Ruler
    {"AutoSave", "Ctrl+S"},
    {"Exitboth", "Ctrl+Q"},
    {"Ansy(1)", "\"\xAE\""},   // the sign at the size of the text round it
    {"Ansy(10)", "\"\x95\""},  // the large bullet as a character: Ctrl+W closes the document
    // Window size and page orientation go through write.exe's system menu and page dialog;
    // the File Finder's load types a DOS path into write.exe's Open dialog.
    {"Maximize", nullptr},
    {"Minimize", nullptr},
    {"Minboth", nullptr},
    {"Restorewrite", nullptr},
    {"Port", nullptr},
    {"Land", nullptr},
    {"Filefind.Command2", nullptr},
    {"Filefind.Command3", nullptr},
};

constexpr std::array<const char*, 1> kGtkOnX11{"GDK_BACKEND=x11"};

// LibreOffice Writer 7.4, as its menus and its Writer key configuration have them: File
// (New Ctrl+N, Open Ctrl+O, Save Ctrl+S, Save As Ctrl+Shift+S, Print Ctrl+P, Exit Ctrl+Q),
// Edit (Undo Ctrl+Z, Cut Ctrl+X, Copy Ctrl+C, Paste Ctrl+V, Select All Ctrl+A, Find Ctrl+F,
// Find and Replace Ctrl+H, Find Next Ctrl+G, Go to Page Ctrl+Shift+F5), View (Rulers
// Ctrl+Shift+R), Format (Character: Alt+O, H; Paragraph: Alt+O, A; Clear Direct Character
// Formats Ctrl+Shift+X; Grow and Shrink Font Ctrl+] and Ctrl+[; Align Left Ctrl+L, Centered
// Ctrl+E, Right Ctrl+R, Justified Ctrl+J), Styles (Default Paragraph Style Ctrl+Shift+0),
// Insert (Page Break Ctrl+Enter). Ctrl+1, Ctrl+2 and Ctrl+5 are heading styles there, not
// line spacing.
constexpr ProfileCommand kLibreOffice[] = {
    {"NewFile", "Ctrl+N"},
    {"OpenFile", "Ctrl+O"},
    {"Command1(42)", "Ctrl+O"},
    {"Command1(34)", nullptr},  // its Open dialog's file types have no keys that land first
    {"Command1(35)", nullptr},
    {"Command1(2)", "Ctrl+S"},
    {"Command1(3)", "Ctrl+Shift+S"},
    {"Command1(36)", nullptr},
    {"Command1(37)", nullptr},
    {"Command1(38)", nullptr},  // no drives
    {"Command1(39)", nullptr},
    {"Command1(4)", "Ctrl+P"},
    {"Command1(5)", nullptr},  // the page style dialog opens on whichever tab was last
    {"Command1(6)", "Ctrl+X"},
    {"Command1(7)", "Ctrl+C"},
    {"Command1(8)", "Ctrl+V"},
    {"Command1(9)", "Ctrl+Z"},
    {"Command1(40)", "Ctrl+A"},
    {"Command1(41)", "Ctrl+A, Ctrl+C"},
    {"Command1(10)", "Ctrl+F"},
    {"Command1(11)", "Ctrl+G"},
    {"Command1(13)", "Ctrl+H"},
    {"Command1(14)", "Ctrl+Shift+F5"},
    {"Command1(15)", "Alt+O, H"},  // Format, Character...
    {"Command1(16)", "Ctrl+B"},
    {"Command1(17)", "Ctrl+I"},
    {"Command1(18)", "Ctrl+U"},
    {"Command1(19)", "Ctrl+Shift+X"},
    {"Command1(20)", "Ctrl+]"},
    {"Command1(21)", "Ctrl+["},
    {"Command1(22)", "Ctrl+L"},
    {"Command1(23)", "Ctrl+E"},
    {"Command1(24)", "Ctrl+R"},
    {"Command1(25)", "Ctrl+J"},
    {"Command1(26)", "Ctrl+Shift+0"},
    {"Command1(27)", "Alt+O, A"},  // Format, Paragraph...
    {"Command1(28)", nullptr},     // tabs are a page of the paragraph dialog
    {"Command1(29)", nullptr},
    {"Command1(30)", nullptr},
    {"Command1(31)", nullptr},
    {"Command1(32)", "Ctrl+Enter"},
    {"Command1(33)", "Ctrl+Shift+R"},
    {"AutoSave", "Ctrl+S"},
    {"Exitboth", "Ctrl+Q"},
    {"Ansy(1)", "\"\xAE\""},
    {"Ansy(10)", "\"\x95\""},  // Ctrl+W closes the window
    {"Maximize", nullptr},
    {"Minimize", nullptr},
    {"Minboth", nullptr},
    {"Restorewrite", nullptr},
    {"Port", nullptr},
    {"Land", nullptr},
    {"Filefind.Command2", nullptr},
    {"Filefind.Command3", nullptr},
};

// VCL's own X11 back end: its GTK one would follow the session onto Wayland.
constexpr std::array<const char*, 2> kVclOnX11{"SAL_USE_VCLPLUGIN=gen", "GDK_BACKEND=x11"};

const std::array<EditorProfile, 3> kProfiles{{
    {"write", "Write", "&Write", "MSWRITE_MENU", "write.exe", kNoEnvironment, {}, true},
    {"abiword", "AbiWord", "&AbiWord", "Abiword", "abiword", kGtkOnX11, kAbiWord, false},
    // The start centre is "libreoffice-startcenter"; a text document's window takes
    // "libreoffice-writer" once the document is loaded.
    {"libreoffice", "LibreOffice Writer", "&LibreOffice Writer", "libreoffice-writer", "lowriter",
     kVclOnX11, kLibreOffice, false},
}};

const ProfileCommand* rowOf(const EditorProfile& p, std::string_view command) {
    const auto it = std::find_if(p.commands.begin(), p.commands.end(),
                                 [&](const ProfileCommand& c) { return command == c.command; });
    return it == p.commands.end() ? nullptr : &*it;
}

// "Ctrl", "Alt", "Shift" as script modifiers.
std::optional<char> modifier(std::string_view name) {
    if (name == "Ctrl") return '^';
    if (name == "Alt") return '%';
    if (name == "Shift") return '+';
    return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kKeyNames{{
    {"Enter", "{ENTER}"},
    {"Tab", "{TAB}"},
    {"Home", "{HOME}"},
    {"End", "{END}"},
    {"Del", "{DEL}"},
    {"Down", "{DOWN}"},
    {"Left", "{LEFT}"},
    {"F3", "{F3}"},
    {"F4", "{F4}"},
    {"F5", "{F5}"},
    {"F10", "{F10}"},
}};

// The script of one key: a named key, or one character (a letter as its own key, in lower
// case, so that no Shift goes with it). Characters with a script meaning are not keys here.
std::optional<std::string> keyScript(std::string_view key) {
    for (const auto& [name, script] : kKeyNames)
        if (key == name) return std::string(script);
    if (key.size() != 1) return std::nullopt;
    const char c = key[0];
    if (c == '%' || c == '^' || c == '+' || c == '~' || c == '(' || c == ')' || c == '{' ||
        c == '}')
        return std::nullopt;
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
}

// "Ctrl+Shift+S": modifiers, then the key (which may itself be "+": "Ctrl++").
std::optional<std::string> chordScript(std::string_view chord) {
    std::string mods;
    for (;;) {
        const auto plus = chord.find('+');
        if (plus == std::string_view::npos || plus == 0) break;
        const auto m = modifier(chord.substr(0, plus));
        if (!m) return std::nullopt;
        mods += *m;
        chord.remove_prefix(plus + 1);
    }
    const auto key = keyScript(chord);
    if (!key) return std::nullopt;
    return mods + *key;
}

// Literal text between quotes, each character typed as itself: the script characters are
// spelt as keys of their own so that none is read as a modifier or a group.
std::optional<std::string> textScript(std::string_view quoted) {
    if (quoted.size() < 3 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
    std::string out;
    for (const char c : quoted.substr(1, quoted.size() - 2)) {
        if (c == '%' || c == '^' || c == '+' || c == '~' || c == '(' || c == ')' || c == '{' ||
            c == '}')
            return std::nullopt;  // no profile needs them; refused rather than mistyped
        out += c;
    }
    return out;
}

}  // namespace

std::span<const EditorProfile> profiles() { return kProfiles; }

const EditorProfile* profile(std::string_view name) {
    const auto it = std::find_if(kProfiles.begin(), kProfiles.end(),
                                 [&](const EditorProfile& p) { return name == p.name; });
    return it == kProfiles.end() ? nullptr : &*it;
}

const EditorProfile& defaultProfile() { return kProfiles[0]; }

Translation translateKeys(std::string_view notation) {
    Translation t;
    std::string piece;
    bool any = false;
    while (!notation.empty()) {
        const auto comma = notation.find(", ");
        const std::string_view item = notation.substr(0, comma);
        notation =
            comma == std::string_view::npos ? std::string_view{} : notation.substr(comma + 2);
        if (item == "[dialog]") {
            if (piece.empty()) return {};
            t.keys.pieces.push_back(piece);
            t.keys.waitAfter.push_back(true);
            piece.clear();
            continue;
        }
        const auto script = item.starts_with('"') ? textScript(item) : chordScript(item);
        if (!script) return {};
        piece += *script;
        any = true;
    }
    if (!any || piece.empty()) return {};
    t.keys.pieces.push_back(piece);
    t.keys.waitAfter.push_back(false);
    t.ok = true;
    return t;
}

std::optional<CommandKeys> keysOf(const EditorProfile& p, std::string_view command,
                                  const char* ownScript) {
    if (const ProfileCommand* row = rowOf(p, command)) {
        if (row->keys == nullptr) return std::nullopt;
        Translation t = translateKeys(row->keys);
        if (!t.ok) return std::nullopt;  // the table's test reads every row
        return std::move(t.keys);
    }
    if (!p.ownScripts || ownScript == nullptr) return std::nullopt;
    return CommandKeys{{ownScript}, {false}};
}

bool listed(const EditorProfile& p, std::string_view command) {
    return rowOf(p, command) != nullptr;
}

bool lacks(const EditorProfile& p, std::string_view command) {
    const ProfileCommand* row = rowOf(p, command);
    return row != nullptr && row->keys == nullptr;
}

std::string lackingText(const EditorProfile& p) {
    return std::string(p.title) + " has no such command: this does nothing there";
}

}  // namespace ks::editor_link
