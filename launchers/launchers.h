// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Accessory launchers and the Run box: wires the Runners submenu.

#include "editor_link/wiring.h"

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::launchers {

// Returns the items it wired.
editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::launchers
