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
    QAction* Controls::*item;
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
    {&Controls::write, "write.exe", platform::SW_SHOWNORMAL, {}},
    {&Controls::notepad, "notepad.exe", platform::SW_SHOWNORMAL, {"text/plain", {}, "TextEditor"}},
    {&Controls::cardfile,
     "cardfile.exe",
     platform::SW_SHOWNORMAL,
     {nullptr, {}, "ContactManagement"}},
    {&Controls::characterMap,
     "charmap.exe",
     platform::SW_SHOWNORMAL,
     {nullptr, kCharacterMaps, nullptr}},
    // Embedding files as objects in documents has no counterpart on this desktop.
    {&Controls::packager, "packager.exe", platform::SW_SHOWNORMAL, {}},
    {&Controls::calculator, "calc.exe", platform::SW_SHOWNORMAL, {nullptr, {}, "Calculator"}},
    // Nor has recording keyboard and mouse macros.
    {&Controls::recorder, "recorder.exe", platform::SW_SHOWNORMAL, {}},
    {&Controls::clipboard,
     "clipbrd.exe",
     platform::SW_SHOWNORMAL,
     {nullptr, kClipboardViewers, nullptr}},
    {&Controls::fileManager,
     "winfile.exe",
     platform::SW_SHOWMAXIMIZED,
     {"inode/directory", {}, "FileManager"}},
    {&Controls::programManager,
     "progman.exe",
     platform::SW_SHOWNORMAL,
     {nullptr, kProgramManagers, nullptr}},
}};

bool hasEquivalent(const platform::DesktopProgram& p) {
    return p.defaultFor != nullptr || !p.entries.empty() || p.category != nullptr;
}

// Not found, as against found but refusing to start.
bool notFound(int launchResult) { return launchResult == 2 || launchResult == 3; }

constexpr const char* kDosProgram = "command.com";

// Launchers work without the editor: no lookup, no activation, no keystrokes. A program of
// the item's name wins; without one, the desktop's own program for the job.
void runProgram(editor_link::EditorLink& editor, platform::Desktop& desktop, const Runner& r) {
    int result = editor.launch(r.program, r.showCode);
    if (notFound(result) && hasEquivalent(r.equivalent))
        result = desktop.StartProgramFor(r.equivalent, r.showCode);
    if (!editor_link::started(result)) editor.cantStartMessage();
}

void dosSession(editor_link::EditorLink& editor, platform::ShellService& shell) {
    // Through the platform's own program-start service, which falls back to a terminal
    // with the user's shell. When even that fails, say so rather than nothing at all.
    if (!editor_link::started(shell.Shell(kDosProgram, platform::SW_SHOWMAXIMIZED)))
        editor.cantStartMessage();
}

}  // namespace

form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     Services services) {
    form::Wiring wired;
    platform::Desktop& desktop = services.desktop;
    for (const Runner& r : kRunners) {
        QAction* a = controls.*r.item;
        QObject::connect(a, &QAction::triggered, &bar,
                         [&editor, &desktop, &r] { runProgram(editor, desktop, r); });
        wired.add(a);
    }
    const RunBoxServices box{services.msg, services.screen};
    QObject::connect(controls.run, &QAction::triggered, &bar,
                     [&bar, &editor, box] { openRunBox(&bar, editor, box); });
    wired.add(controls.run);
    platform::ShellService& shell = services.shell;
    QObject::connect(controls.dosSession, &QAction::triggered, &bar,
                     [&editor, &shell] { dosSession(editor, shell); });
    wired.add(controls.dosSession);
    return wired;
}

}  // namespace ks::launchers
