// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The automenu switch (Tog, Label6), the title label's hot zone, and the bar's answer to F10.

#include "form/wiring.h"
#include "platform/platform.h"

class QLabel;
class QMenuBar;
class QPushButton;
class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::bar {

inline constexpr const char* kAutomenuOn = "Automenu on";
inline constexpr const char* kAutomenuOff = "Automenu off";
// Tog's caption for each state of the switch.
inline constexpr const char* kTogOn = " + ";
inline constexpr const char* kTogOff = " - ";

// The part of the title label that sees the pointer: Tog and the New button cover the rest.
inline bool inHotZone(int xTwips, int yTwips) { return xTwips < 625 && yTwips < 135; }

// The bar's own top-level window.
platform::Hwnd ownWindow(QWidget& bar);

// Selects the bar's menu bar for the keyboard, as a lone Alt tap does: its one entry
// highlighted and not yet open. A second call leaves it again.
void selectMenuBar(QWidget& bar, QMenuBar& menuBar);

struct AutomenuControls {
    QPushButton* toggle;  // Tog
    QLabel* title;        // Label5, whose press opens the menu
    QLabel* state;        // Label6, which says whether the automenu is on
    QMenuBar* menuBar;
};

// Wires Tog, Label5's mouse press, and F10 on the bar. The press activates the bar and types
// its menu keys through editor, as a command of its own. Returns what it wired (Tog, and
// Label5).
form::Wiring installAutomenu(QWidget& bar, const AutomenuControls& controls,
                             editor_link::EditorLink& editor);

}  // namespace ks::bar
