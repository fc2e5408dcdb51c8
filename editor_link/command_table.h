// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bar's command buttons: Command1 (indexes 2-11, 13-42) and the New / Open buttons.

#include <optional>
#include <span>
#include <string>

#include "editor_link/editor_link.h"

namespace ks::editor_link {

struct FontSpec {
    const char* family;  // the face the bar was drawn with
    double points;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct CommandButton {
    int index;
    const char* caption;
    int left, top, width, height;  // twips
    const char* script;
    std::optional<FontSpec> font;  // none: the bar's standard button font
    const char* name = "";         // the command, as a notice names it
    const char* help = "";         // what it does, for its tooltip and accessible description
};

std::span<const CommandButton> command1Table();
const CommandButton* command1(int index);

// clang-format off
inline constexpr CommandButton kNewFile{-1, "New", 0, 150, 825, 255, "%(FN)", {}, "New",
    "New document (File, New); starts Write when it is not running"};
inline constexpr CommandButton kOpenFile{-1, "Open", 0, 390, 615, 255, "%(FO)", {}, "Open",
    "Open a document (File, Open); starts Write when it is not running"};
// clang-format on

// The command's name in the editor profiles: "Command1(16)".
std::string command1Name(int index);

// Click of Command1(index): the table's script through the standard sequence.
void onCommand1(EditorLink& editor, int index);
// New / Open: a missing editor is started at once, maximized, without asking.
void onNewFile(EditorLink& editor);
void onOpenFile(EditorLink& editor);

}  // namespace ks::editor_link
