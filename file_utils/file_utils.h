// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The File Finder and the Make Directory box: wires their two menu items.

#include "file_utils/services.h"
#include "form/wiring.h"

class QAction;
class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::file_utils {

// The bar's controls this subsystem serves.
struct Controls {
    QAction* fileFinder;     // Filesearch
    QAction* makeDirectory;  // mkdirectory
};

// Returns the items it wired. The boxes open over bar.
form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     Services services);

}  // namespace ks::file_utils
