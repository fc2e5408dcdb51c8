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
    // The desktop's own program for the same job, when no program of that name is found.
    platform::DesktopProgram equivalent;
};

constexpr const char* kCharacterMaps[] = {"org.gnome.Characters.desktop", "gucharmap.desktop",
                                          "org.kde.kcharselect.desktop"};
constexpr const char* kClipboardViewers[] = {"com.github.hluk.copyq.desktop",
                                             "org.kde.klipper.desktop",
                                             "xfce4-clipman.desktop",
                                             "parcellite.desktop",
                                             "clipit.desktop",
                                             "diodon.desktop"};
constexpr const char* kProgramManagers[] = {"xfce4-appfinder.desktop", "alacarte.desktop",
                                            "menulibre.desktop", "org.kde.kmenuedit.desktop"};

// The whole variation of the program items; each runs the same procedure.
constexpr std::array<Runner, 10> kRunners{{
    // Beside the bar, so always found.
    {"Writeapp", "write.exe", platform::SW_SHOWNORMAL, {}},
    {"Notepad", "notepad.exe", platform::SW_SHOWNORMAL, {"text/plain", {}, "TextEditor"}},
    {"Cardfile", "cardfile.exe", platform::SW_SHOWNORMAL, {nullptr, {}, "ContactManagement"}},
    {"Charmap", "charmap.exe", platform::SW_SHOWNORMAL, {nullptr, kCharacterMaps, nullptr}},
    // Embedding files as objects in documents has no counterpart on this desktop.
    {"Objectpackager", "packager.exe", platform::SW_SHOWNORMAL, {}},
    {"Calcul", "calc.exe", platform::SW_SHOWNORMAL, {nullptr, {}, "Calculator"}},
    // Nor has recording keyboard and mouse macros.
    {"Recorder", "recorder.exe", platform::SW_SHOWNORMAL, {}},
    {"Clipb", "clipbrd.exe", platform::SW_SHOWNORMAL, {nullptr, kClipboardViewers, nullptr}},
    {"winfiler", "winfile.exe", platform::SW_SHOWMAXIMIZED, {"inode/directory", {}, "FileManager"}},
    {"Progman", "progman.exe", platform::SW_SHOWNORMAL, {nullptr, kProgramManagers, nullptr}},
}};

bool hasEquivalent(const platform::DesktopProgram& p) {
    return p.defaultFor != nullptr || !p.entries.empty() || p.category != nullptr;
}

// Not found, as against found but refusing to start.
bool notFound(int launchResult) { return launchResult == 2 || launchResult == 3; }

constexpr const char* kDosProgram = "command.com";

// Launchers work without the editor: no lookup, no activation, no keystrokes. A program of
// the item's name wins; without one, the desktop's own program for the job.
void runProgram(editor_link::EditorLink& editor, const Runner& r) {
    int result = editor.launch(r.program, r.showCode);
    if (notFound(result) && hasEquivalent(r.equivalent))
        result = editor.os().desktop.StartProgramFor(r.equivalent, r.showCode);
    if (!editor_link::started(result)) editor.cantStartMessage();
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
                             [&editor, &r] { runProgram(editor, r); });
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
