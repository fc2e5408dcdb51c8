// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KeystrokeScript: the single-byte text the bar types into the editor.
//   %  Alt, ^ Ctrl, + Shift for the next item (they stack)
//   ( items )  a group: the modifiers just before it stay held for all of it
//   {NAME}     a named key;  ~ Enter;  any other byte types itself

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace ks::editor_link {

using KeystrokeScript = std::string;

enum class ScriptError {
    None,
    DanglingModifier,      // a modifier at the end, or just before a group's )
    NestedGroup,           // ( inside a group
    GroupWithoutModifier,  // ( with no modifier before it
    UnclosedGroup,         // ( without its )
    UnopenedGroup,         // ) outside a group
    UnclosedBrace,         // { without its }
    UnopenedBrace,         // } outside a key name
    UnknownKey,            // {NAME} that names no key
};

struct ParsedScript {
    platform::KeyEvents events;
    ScriptError error = ScriptError::None;
    std::size_t offset = 0;  // of the byte the error lies at (the script's size: at its end)
    bool ok() const { return error == ScriptError::None; }
};

// Pure: the key events of a script, or an error and no events at all.
ParsedScript parseScript(std::string_view script);

// A rejected script's error for a person to read: "unknown key {PGUP} at offset 0".
std::string describe(const ParsedScript& parsed, std::string_view script);

// Every byte of text typed as that character (a file path, say).
platform::KeyEvents literalEvents(std::string_view text);
// The same for text of any characters (a path whose names cp1252 cannot spell): cp1252
// characters as Key::Char, the others as Key::Unicode.
platform::KeyEvents literalEvents(std::u32string_view text);

}  // namespace ks::editor_link
