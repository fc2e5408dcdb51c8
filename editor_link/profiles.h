// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Editor profiles: what the bar needs to know to drive one word processor. Each is data, a
// table that can be held against that editor's own menus and shortcuts.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor_link/keystroke_script.h"

namespace ks::editor_link {

// One command of the bar in one editor. `command` is the object name of the bar's control
// that gives it ("Command1(16)", "NewFile", "Ansy(10)"), after its dialog's name and a dot for
// a dialog's control ("Filefind.Command2"), or the name of a service ("AutoSave").
// `keys` is written as the editor's user presses them: chords separated by ", "
// ("Ctrl+B", "Alt+O, P", "Ctrl+Shift+F5"); a letter is the key of that letter, never its
// capital; `"text"` types the characters themselves; `[dialog]` waits, bounded, for the
// dialog the keys before it open, and types the rest only into it. Null: the editor has no
// such command, and nothing is ever typed for it.
struct ProfileCommand {
    const char* command;
    const char* keys;
};

struct EditorProfile {
    const char* name;   // as given to --editor and kept in the settings
    const char* title;  // what the user calls it: "Write is not running. ..."
    const char* menuCaption;
    // The document window: WM_CLASS class (the lookup takes no transient window, so never
    // one of the editor's dialogs, which carry the same class).
    const char* windowClass;
    // The program started with the documents after it ("write.exe letter.wri").
    const char* program;
    // Set for the editor's start under a Wayland session, so that it runs on XWayland
    // where the bar can find it and type into it.
    std::span<const char* const> x11Environment;
    // Commands whose keys differ from the bar's own scripts. With `ownScripts`, a command
    // not listed types the bar's own script; without, a command not listed is lacking.
    std::span<const ProfileCommand> commands;
    bool ownScripts;
};

std::span<const EditorProfile> profiles();
// The profile of that name, or null.
const EditorProfile* profile(std::string_view name);
// The default: write.exe, with the bar's own scripts.
const EditorProfile& defaultProfile();

// What one command types in a profile, as pieces: each `[dialog]` ends a piece that must
// open a dialog before the next is typed.
struct CommandKeys {
    std::vector<KeystrokeScript> pieces;
    // Piece i is followed by a wait for a dialog: waitAfter[i].
    std::vector<bool> waitAfter;
};

// The keys of `command` in the profile: its row, else the bar's own script when the profile
// keeps those. None when the editor lacks the command.
std::optional<CommandKeys> keysOf(const EditorProfile& profile, std::string_view command,
                                  const char* ownScript);
// Whether the profile has a row of its own for the command.
bool listed(const EditorProfile& profile, std::string_view command);
// Whether the profile says that the editor has no such command: its control is disabled.
bool lacks(const EditorProfile& profile, std::string_view command);
// The tooltip of a control whose command the editor lacks.
std::string lackingText(const EditorProfile& profile);

// The keystroke script of a profile's key notation: "Ctrl+Shift+S" is "^+s", "Alt+F, U" is
// "%fu", "\"\x95\"" is "\x95". Empty and false when the notation is broken.
struct Translation {
    CommandKeys keys;
    bool ok = false;
};
Translation translateKeys(std::string_view notation);

}  // namespace ks::editor_link
