// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AutoSave and the clock: wires SvTime, Savetimer, Clk, Clktog and Clktogf of the bar.

#include <memory>

#include "editor_link/wiring.h"

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::timed {

class ClockText;

// Returns the items and timers it wired.
editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor,
                            const std::shared_ptr<ClockText>& clockText);

}  // namespace ks::timed
