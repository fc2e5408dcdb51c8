// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The File Finder and the Make Directory box: wires their two menu items.

#include "editor_link/wiring.h"

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::file_utils {

// Returns the items it wired.
editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::file_utils
