// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accessory launchers and the Run box: wires the Runners submenu.

#include "form/wiring.h"

class QAction;
class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::platform {
class Desktop;
class MessageBoxes;
class Screen;
class ShellService;
}  // namespace ks::platform

namespace ks::launchers {

// The items of the Runners submenu.
struct Controls {
    QAction* write;           // Writeapp
    QAction* notepad;         // Notepad
    QAction* cardfile;        // Cardfile
    QAction* characterMap;    // Charmap
    QAction* packager;        // Objectpackager
    QAction* calculator;      // Calcul
    QAction* recorder;        // Recorder
    QAction* clipboard;       // Clipb
    QAction* fileManager;     // winfiler
    QAction* programManager;  // Progman
    QAction* run;             // Runline
    QAction* dosSession;      // Dossession
};

struct Services {
    platform::Desktop& desktop;  // the desktop's own program for a job
    platform::ShellService& shell;
    platform::MessageBoxes& msg;  // the Run box's complaint
    platform::Screen& screen;     // where the Run box stands
};

// Returns the items it wired. The Run box opens over bar.
form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     Services services);

}  // namespace ks::launchers
