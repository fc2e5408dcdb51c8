// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Editor window size and page orientation, exits, clipboard and about: wires their items
// and the XBoth / Xpb buttons.

#include "form/wiring.h"
#include "kswrite_version.h"

class QAction;
class QPushButton;
class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::platform {
class Clipboard;
class MessageBoxes;
class Program;
class Session;
}  // namespace ks::platform

namespace ks::commands {

inline constexpr const char* kNotReadyToShutDown = "Another application is not ready to shut down.";
inline constexpr const char* kAboutText =
    "Keystrip/Write version " KS_VERSION
    " is a button bar for the Write word processor. "
    "It works the editor from its own keyboard, one keystroke script at a time.";

// The captions of the window-size items for each state of the editor's window; the item of
// the state carries the mark.
struct SizeCaptions {
    const char* minimize;
    const char* maximize;
    const char* restore;
};
inline constexpr SizeCaptions kMaximized{"Ico&nize Write", "Write Is Ma&ximized",
                                         "&Restore Write (Window)"};
inline constexpr SizeCaptions kIconized{"Write Is Ico&nized", "Ma&ximize Write",
                                        "&Restore Write (Window)"};
inline constexpr SizeCaptions kWindowed{"Ico&nize Write", "Ma&ximize Write", "W&rite Is &Windowed"};

// The bar's controls this subsystem serves.
struct Controls {
    QAction* maximize;            // Maximize
    QAction* minimize;            // Minimize
    QAction* restore;             // Restorewrite
    QAction* minimizeBoth;        // Minboth
    QAction* portrait;            // Port
    QAction* landscape;           // Land
    QAction* exitBoth;            // Exitboth
    QAction* exitWindows;         // Exwin
    QAction* clearClipboard;      // ClrClp
    QAction* about;               // Aboutdialog
    QPushButton* exitBar;         // Command2 (Xpb)
    QPushButton* exitBothButton;  // Xboth
};

struct Services {
    platform::Program& program;
    platform::Session& session;
    platform::MessageBoxes& msg;
    platform::Clipboard& clipboard;
};

// Returns the items and buttons it wired. bar is the window Minboth minimizes.
form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     Services services);

}  // namespace ks::commands
