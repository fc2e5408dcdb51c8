// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character palettes, smart quotes and time/date stamps: fills the submenus mark, num, Alp,
// SmartQmen and Stamps of the bar and wires their items.

#include "editor_link/wiring.h"

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::text_insertion {

// Returns the items it made and wired.
editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::text_insertion
