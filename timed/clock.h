// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock in the title of the Options menu and its switch items Clktog(0) / Clktogf(1).

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::timed {

class ClockText;

inline constexpr const char* kClockOffTitle = "&Utility";
inline constexpr int kClockOnAgainInterval = 30000;

// Tick of Clk: build the clock text and show it.
void clockTick(QWidget& bar, ClockText& clockText);
// Click of Clktog: show the last clock text and run Clk at 30 s.
void switchClockOn(QWidget& bar, editor_link::EditorLink& editor, const ClockText& clockText);
// Click of Clktogf.
void switchClockOff(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::timed
