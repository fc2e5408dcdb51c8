// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clock in the title of the Options menu and its switch items Clktog(0) / Clktogf(1).

class QAction;
class QMenu;
class QTimer;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::timed {

class ClockText;

inline constexpr const char* kClockOffTitle = "&Utility";
inline constexpr int kClockIntervalMs = 20000;  // from the start
inline constexpr int kClockOnAgainInterval = 30000;

// The captions of the switch items, while the clock shows and while it is off.
struct ClockCaptions {
    const char* on;
    const char* off;
};
inline constexpr ClockCaptions kClockShown{"&Clock Is On", "&Turn Clock Off"};
inline constexpr ClockCaptions kClockHidden{"&Turn Clock On", "Clock Is Off"};

struct ClockControls {
    QMenu& options;  // the menu whose title shows the clock
    QTimer& clk;
    QAction& on;   // Clktog(0)
    QAction& off;  // Clktogf(1)
};

// Tick of Clk: build the clock text and show it.
void clockTick(QMenu& options, ClockText& clockText);
// Click of Clktog: show the last clock text and run Clk at 30 s.
void switchClockOn(const ClockControls& c, editor_link::EditorLink& editor,
                   const ClockText& clockText);
// Click of Clktogf.
void switchClockOff(const ClockControls& c, editor_link::EditorLink& editor);

}  // namespace ks::timed
