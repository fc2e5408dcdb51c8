// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Editor window size and page orientation, exits, clipboard and about: wires their items
// and the XBoth / Xpb buttons.

#include "editor_link/wiring.h"
#include "kswrite_version.h"

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::commands {

inline constexpr const char* kNotReadyToShutDown = "Another application is not ready to shut down.";
inline constexpr const char* kAboutText =
    "Keystrip/Write version " KS_VERSION
    " is a button bar for the Write word processor. "
    "It works the editor from its own keyboard, one keystroke script at a time.";

// Returns the items and buttons it wired.
editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::commands
