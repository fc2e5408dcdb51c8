// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character palettes, smart quotes and time/date stamps: fills the bar's submenus mark, num,
// Alp, SmartQmen and Stamps and wires their items.

#include "form/wiring.h"

class QMenu;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::platform {
class Clock;
class MessageBoxes;
}  // namespace ks::platform

namespace ks::text_insertion {

// The bar's empty submenus this subsystem fills.
struct Menus {
    QMenu* marks;        // mark: Ansy
    QMenu* numeric;      // num: Ansya
    QMenu* alpha;        // Alp: Ansyb
    QMenu* smartQuotes;  // SmartQmen: SmartQ
    QMenu* stamps;       // Stamps: Td
};

struct Services {
    platform::MessageBoxes& msg;  // the smart quotes' help
    platform::Clock& clock;       // the stamps
};

// Returns the items it made and wired.
form::Wiring install(const Menus& menus, editor_link::EditorLink& editor, Services services);

}  // namespace ks::text_insertion
