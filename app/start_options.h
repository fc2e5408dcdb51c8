// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What kswrite does with its command line before anything needs a display: --help and
// --version answer and end; every other argument names a document for the editor.

#include <string>
#include <vector>

namespace ks::editor_link {
class EditorLink;
}

namespace ks::app {

struct StartOptions {
    enum class Answer { None, Help, Version };
    Answer answer = Answer::None;
    // The arguments for the editor, unchanged, in order; "--" ends the options and is dropped.
    std::vector<std::string> documents;
    // --editor NAME (or --editor=NAME): the editor profile to drive; empty when not given.
    std::string editor;
    // What is wrong with the command line, for stderr; empty when nothing is.
    std::string error;
};

StartOptions parseStartOptions(const std::vector<std::string>& arguments);

std::string usageText();
std::string versionText();

// Prints the answer asked for on stdout. False when none was asked for.
bool answer(const StartOptions& options);

// The editors to start, one for each document (a single one without any), each as the
// command line that follows the editor's name; join is the inverse of the launch's split.
std::vector<std::string> editorCommandLines(const std::vector<std::string>& documents,
                                            std::string (*join)(const std::vector<std::string>&));

// Starts an editor, maximized, for each command line after the first one, which the load
// has already started: the chosen editor's program followed by the command line.
void openFurtherDocuments(editor_link::EditorLink& editor,
                          const std::vector<std::string>& commandLines);

// Without an X display: says why on stderr, and in a message box when Qt can open the
// Wayland platform, since a program started from a menu has nobody reading its stderr.
void tellNoDisplay(const std::string& reason, bool wayland);

}  // namespace ks::app
