// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// KeystrokeScript: the single-byte text the bar types into the editor.
//   %  Alt, ^ Ctrl, + Shift for the next item (they stack)
//   ( items )  a group: the modifiers just before it stay held for all of it
//   {NAME}     a named key;  ~ Enter;  any other byte types itself

#include <string>
#include <string_view>

#include "platform/keys.h"

namespace ks::editor_link {

using KeystrokeScript = std::string;

struct ParsedScript {
    platform::KeyEvents events;
    std::string error;  // empty when the script is well formed
    bool ok() const { return error.empty(); }
};

// Pure: the key events of a script, or an error and no events at all.
ParsedScript parseScript(std::string_view script);

// Every byte of text typed as that character (a file path, say).
platform::KeyEvents literalEvents(std::string_view text);
// The same for text of any characters (a path whose names cp1252 cannot spell): cp1252
// characters as Key::Char, the others as Key::Unicode.
platform::KeyEvents literalEvents(std::u32string_view text);

}  // namespace ks::editor_link
