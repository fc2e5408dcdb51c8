// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's commands, one row each in one table (editor_menus.cpp): the menu that holds it,
// its caption, its shortcut and what carries it out. The menus are built from the rows, and
// the key router runs the row a shortcut names, so a caption or a shortcut is written once and
// a command that is not in the list does not compile.

#include <QKeyCombination>
#include <cstddef>

namespace ks::standin {

class EditorWindow;

enum class Command {
    // System menu
    Restore,
    Minimize,
    Maximize,
    Close,
    // File
    New,
    Open,
    Save,
    SaveAs,
    Print,
    PrintPreview,
    PrintSetup,
    Exit,
    // Edit
    Undo,
    Cut,
    Copy,
    Paste,
    // Find
    Find,
    Replace,
    FindNext,
    GoToPage,
    // Character
    Normal,
    Bold,
    Italic,
    Underline,
    Superscript,
    Subscript,
    ReduceFont,
    EnlargeFont,
    Fonts,
    // Paragraph
    ParagraphNormal,
    Left,
    Centered,
    Right,
    Justified,
    SingleSpace,
    OneAndHalfSpace,
    DoubleSpace,
    Indents,
    // Document
    Header,
    Footer,
    Ruler,
    Tabs,
    PageLayout,
    // Keys alone
    PageBreak,
    OptionalHyphen,
};
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::OptionalHyphen) + 1;

// The menus of the bar, in their order; None: a command reached by its keys alone.
enum class MenuId { None, System, File, Edit, Find, Character, Paragraph, Document };

struct CommandRow {
    Command command;
    MenuId menu;
    const char* caption;  // with its mnemonic; nullptr when it is in no menu
    const char* name;     // the object name of its menu item, which the tests look for
    // Shown beside the caption. The key router carries out Ctrl and bare-key shortcuts, with
    // or without Shift; Alt+F4 is the window manager's, shown as Write shows it.
    QKeyCombination keys = Qt::Key_unknown;
    bool separatorBefore = false;
    void (*run)(EditorWindow&) = nullptr;
};

}  // namespace ks::standin
