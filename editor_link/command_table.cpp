// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_link/command_table.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace ks::editor_link {

namespace {

// Holds the fixed table of bar buttons and turns a click into keys for the editor. A Command1
// click finds its row by index and passes the row's script to runCommand, which deals with a
// missing editor by offering to start it. New and Open take their own path: they fetch their
// pieces first, type them into an editor that is already there, and otherwise launch one at once.
// The table is constant, and callers get views or pointers into it.
constexpr FontSpec kBold{"Times New Roman", 9, true};
// The flags run bold, italic, underline, so this face is bold as well as italic.
constexpr FontSpec kItalic{"MS Serif", 6.75, true, true};
constexpr FontSpec kUnderline{"MS Sans Serif", 8.25, true, false, true};
// With the three flags left at their defaults, this is plain type; kUnderline has the same family
// and size.
constexpr FontSpec kNormal{"MS Sans Serif", 8.25};
constexpr FontSpec kStar{"System", 9.75, true};

// Each row and, below it, what the button does.
// clang-format off
const std::array<CommandButton, 40> kTable{{
    {2, " Save ", 0, 870, 525, 255, "%(FS)", {}, "Save",
     "Save the document"},
    {3, " As", 495, 870, 330, 255, "%(FA)", {}, "Save As",
     "Save the document under another name (File, Save As)"},
    {4, " Print", 0, 1590, 825, 255, "%(FP)", {}, "Print",
     "Print the document"},
    {5, " Margins", 0, 1830, 825, 255, "%(DP)", {}, "Margins",
     "Page margins (Document, Page Layout)"},
    {6, "Cut", 0, 2070, 360, 255, "^X", {}, "Cut",
     "Cut the selection to the clipboard"},
    {7, "Copy", 330, 2070, 495, 255, "^C", {}, "Copy",
     "Copy the selection to the clipboard"},
    {8, "Paste", 0, 2310, 825, 255, "^V", {}, "Paste",
     "Paste from the clipboard"},
    {9, "Undo", 0, 2550, 825, 255, "^Z", {}, "Undo",
     "Undo the last change"},
    {10, "Fnd", 0, 3270, 408, 252, "%(NF)", {}, "Find",
     "Find text (Find, Find)"},
    {11, "Nxt", 384, 3270, 432, 252, "{F3}", {}, "Find Next",
     "Find the next one (Find, Repeat Last Find)"},
    {13, "Replace", 0, 3510, 828, 252, "%(NE)", {}, "Replace",
     "Find and replace text (Find, Replace)"},
    {14, "Go to...", 0, 3750, 825, 255, "{F4}", {}, "Go To Page",
     "Go to a page (Find, Go To Page)"},
    {15, "Fonts", 0, 3990, 828, 252, "%(CF)", {}, "Fonts",
     "Choose the font (Character, Fonts)"},
    {16, " B ", 0, 4230, 288, 252, "^B", kBold, "Bold",
     "Bold"},
    {17, "I", 264, 4230, 285, 252, "^I", kItalic, "Italic",
     "Italic"},
    {18, "U", 540, 4230, 285, 255, "^U", kUnderline, "Underline",
     "Underline"},
    {19, "N", 0, 4470, 288, 252, "{F5}", kNormal, "Normal characters",
     "Normal characters: no bold, italic or underline (Character, Regular)"},
    {20, "+2", 264, 4470, 288, 252, "%(CE)", {}, "Enlarge Font",
     "Larger type (Character, Enlarge Font)"},
    {21, "-2", 540, 4470, 288, 252, "%(CR)", {}, "Reduce Font",
     "Smaller type (Character, Reduce Font)"},
    {22, "L", 0, 4710, 285, 255, "%(PL)", {}, "Align Left",
     "Align the paragraph left"},
    {23, "C", 264, 4710, 288, 252, "%(PC)", {}, "Centre",
     "Centre the paragraph"},
    {24, "R", 540, 4710, 288, 252, "%(PR)", {}, "Align Right",
     "Align the paragraph right"},
    {25, "J", 0, 4950, 288, 252, "%(PJ)", {}, "Justify",
     "Justify the paragraph"},
    {26, "Norm", 264, 4950, 552, 252, "%(Pn)", {}, "Normal paragraph",
     "Normal paragraph format (Paragraph, Normal)"},
    {27, "Ind", 0, 5190, 432, 252, "%(PI)", {}, "Indents",
     "Paragraph indents (Paragraph, Indents)"},
    {28, "Tab", 420, 5190, 408, 252, "%(DT)", {}, "Tabs",
     "Tab stops (Document, Tabs)"},
    {29, " 1", 0, 5430, 252, 252, "%(PS)", {}, "Single Space",
     "Single line spacing"},
    {30, " 1.5 ", 240, 5430, 360, 252, "%(P1)", {}, "1.5 Space",
     "One and a half line spacing"},
    {31, " 2", 576, 5430, 252, 252, "%(PD)", {}, "Double Space",
     "Double line spacing"},
    {32, "PgBreak", 0, 5670, 828, 252, "^{ENTER}", {}, "Page Break",
     "Insert a page break"},
    {33, "Ruler", 0, 5910, 828, 252, "%(DR)", {}, "Ruler",
     "Show or hide the ruler (Document, Ruler)"},
    {34, ".txt", 0, 630, 405, 255, "%(FO)%(T){DOWN}{DOWN}{DOWN}%(N){HOME}{DEL}", {}, "Open .txt",
     "Open a text file: the Open dialog listing text files (*.TXT)"},
    {35, ".doc", 390, 630, 435, 255, "%(FO)%(T){DOWN}{DOWN}%(N){HOME}{DEL}", {}, "Open .doc",
     "Open a Word for DOS document: the Open dialog listing *.DOC files"},
    {36, ".txt", 0, 1110, 405, 255, "%(FA)%(T){DOWN}{DOWN}{DOWN}{DOWN}%(N)", {}, "Save As .txt",
     "Save as a text file (*.TXT): the Save As dialog"},
    {37, ".doc", 390, 1110, 435, 255, "%(FA)%(T){DOWN}{DOWN}%(N)", {}, "Save As .doc",
     "Save as a Word for DOS document (*.DOC): the Save As dialog"},
    {38, " A:", 0, 1350, 405, 255, "%(FA)%(N){HOME}A:~", {}, "Save on A:",
     "Save the document on drive A:"},
    {39, " B:", 390, 1350, 435, 255, "%(FA)%(N){HOME}B:~", {}, "Save on B:",
     "Save the document on drive B:"},
    {40, " Sel All", 0, 2790, 828, 252, "^{END}^+{HOME}", {}, "Select All",
     "Select the whole document"},
    {41, " Copy All", 0, 3030, 828, 252, "^{END}^+{HOME}%(EC)", {}, "Copy All",
     "Copy the whole document to the clipboard"},
    {42, "*", 600, 390, 225, 252, "%(FO)%(T){DOWN}{END}%(N){HOME}", kStar, "Open any file",
     "Open a document of any type: the Open dialog listing all files"},
}};
// clang-format on

}  // namespace

// The span looks into static storage, so it stays valid for the whole run and nobody has to free
// it.
std::span<const CommandButton> command1Table() { return kTable; }

// Searches by the index field, since a row's position differs from it: the rows start at 2 and
// skip 12, so index 16 sits at position 13. An index without a row gives null, which callers must
// check.
const CommandButton* command1(int index) {
    const auto it = std::find_if(kTable.begin(), kTable.end(),
                                 [&](const CommandButton& b) { return b.index == index; });
    return it == kTable.end() ? nullptr : &*it;
}

// An index with no row, such as 12, is dropped silently, with no keys and no notice.
void onCommand1(EditorLink& editor, int index) {
    const CommandButton* button = command1(index);
    if (button == nullptr) return;
    // The first string is the wording for notices, the second the key under which the profile is
    // asked, and the third the button's own script. For index 16 they are "Bold", "Command1(16)"
    // and "^B".
    editor.runCommand(button->name, command1Name(index), button->script);
}

// The profiles look commands up by this exact text, so a change in its form would break the match.
std::string command1Name(int index) { return "Command1(" + std::to_string(index) + ")"; }

void onNewFile(EditorLink& editor) {
    // No pieces means the profile lacks the command. That stops the typing below but not the
    // launch, so a missing editor can still be started.
    const auto pieces = editor.piecesOf("NewFile", kNewFile.script);
    if (const auto hwnd = editor.lookUp(); hwnd != 0) {
        // Without pieces the click ends here with nothing typed and no notice; typeInto would
        // otherwise bring the window to the front itself.
        if (pieces) editor.typeInto(hwnd, kNewFile.name, *pieces);
        return;
    }
    // An editor started here gets no keys, unlike in onOpenFile.
    if (!started(editor.launch(editor.profile().program, platform::SW_SHOWMAXIMIZED)))
        editor.cantStartMessage();
}

void onOpenFile(EditorLink& editor) {
    // As in onNewFile, a missing command still lets the editor be started; pieces is tested again
    // before each typing.
    const auto pieces = editor.piecesOf("OpenFile", kOpenFile.script);
    if (const auto hwnd = editor.lookUp(); hwnd != 0) {
        if (pieces) editor.typeInto(hwnd, kOpenFile.name, *pieces);
        return;
    }
    if (!started(editor.launch(editor.profile().program, platform::SW_SHOWMAXIMIZED))) {
        // Nothing can be typed without an editor, so the message ends the click.
        editor.cantStartMessage();
        return;
    }
    // Straight away, but only into an editor window that holds the focus: typed blind, the
    // keys would reach whichever window is active, usually the bar, before the new editor
    // has come up.
    if (const auto hwnd = editor.lookUp(); pieces && hwnd != 0)
        editor.typeInto(hwnd, kOpenFile.name, *pieces);
}

}  // namespace ks::editor_link
