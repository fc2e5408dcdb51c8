// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QWidget>
#include <array>

#include "editor_link/editor_link.h"
#include "launchers/launchers.h"
#include "launchers/run_box.h"

namespace ks::launchers {

namespace {

struct Runner {
    const char* item;
    const char* program;
    int showCode;
};

// The whole variation of the program items; each runs the same procedure.
constexpr std::array<Runner, 10> kRunners{{
    {"Writeapp", "write.exe", platform::SW_SHOWNORMAL},
    {"Notepad", "notepad.exe", platform::SW_SHOWNORMAL},
    {"Cardfile", "cardfile.exe", platform::SW_SHOWNORMAL},
    {"Charmap", "charmap.exe", platform::SW_SHOWNORMAL},
    {"Objectpackager", "packager.exe", platform::SW_SHOWNORMAL},
    {"Calcul", "calc.exe", platform::SW_SHOWNORMAL},
    {"Recorder", "recorder.exe", platform::SW_SHOWNORMAL},
    {"Clipb", "clipbrd.exe", platform::SW_SHOWNORMAL},
    {"winfiler", "winfile.exe", platform::SW_SHOWMAXIMIZED},
    {"Progman", "progman.exe", platform::SW_SHOWNORMAL},
}};

constexpr const char* kDosProgram = "command.com";

// Launchers work without the editor: no lookup, no activation, no keystrokes.
void runProgram(editor_link::EditorLink& editor, const char* program, int showCode) {
    if (!editor_link::started(editor.launch(program, showCode))) editor.cantStartMessage();
}

void dosSession(editor_link::EditorLink& editor) {
    // Through the platform's own program-start service, which falls back to a terminal
    // with the user's shell. When even that fails, say so rather than nothing at all.
    if (!editor_link::started(editor.os().shell.Shell(kDosProgram, platform::SW_SHOWMAXIMIZED)))
        editor.cantStartMessage();
}

QAction* item(QWidget& bar, const char* name) {
    return bar.findChild<QAction*>(QLatin1String(name));
}

}  // namespace

editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor) {
    editor_link::Wiring wired;
    for (const Runner& r : kRunners) {
        if (QAction* a = item(bar, r.item)) {
            QObject::connect(a, &QAction::triggered, &bar,
                             [&editor, r] { runProgram(editor, r.program, r.showCode); });
            wired.add(a);
        }
    }
    if (QAction* a = item(bar, "Runline")) {
        QObject::connect(a, &QAction::triggered, &bar,
                         [&bar, &editor] { openRunBox(&bar, editor); });
        wired.add(a);
    }
    if (QAction* a = item(bar, "Dossession")) {
        QObject::connect(a, &QAction::triggered, &bar, [&editor] { dosSession(editor); });
        wired.add(a);
    }
    return wired;
}

}  // namespace ks::launchers
