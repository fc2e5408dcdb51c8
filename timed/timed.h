// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// AutoSave and the clock: wires SvTime, Savetimer, Clk, Clktog and Clktogf of the bar.

#include <array>
#include <memory>

#include "form/wiring.h"
#include "timed/autosave.h"

class QAction;
class QMenu;
class QTimer;
class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::timed {

class ClockText;

// The bar's controls this subsystem serves.
struct Controls {
    QMenu* autoSave;                                  // asvn: its title names the choice
    std::array<QAction*, kSaveTimers + 1> intervals;  // SvTime: one a timer, then Off
    std::array<QTimer*, kSaveTimers> saveTimers;      // Savetimer: one a choice, minute ticks
    QMenu* options;                                   // the bar's menu: its title is the clock
    QTimer* clock;                                    // Clk
    QAction* clockOn;                                 // Clktog(0)
    QAction* clockOff;                                // Clktogf(1)
};

// Returns the items and timers it wired. bar is the window whose state the saves heed.
form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     const std::shared_ptr<ClockText>& clockText);

// At the bar's load: the timer of the checked choice runs, and the clock shows and runs.
void start(const Controls& controls, ClockText& clockText);

}  // namespace ks::timed
