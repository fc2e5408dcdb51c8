// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the bar stands: its home at the top right, and its stacking.

#include <QPoint>

#include "editor_link/wiring.h"

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::bar {

// Home, in twips: screen width - outer width - 242 across, -15 down.
inline QPoint homePosition(int screenWidthTwips, int outerWidthTwips) {
    return {screenWidthTwips - outerWidthTwips - 242, -15};
}

// Home in pixels, for the bar's outer width now.
QPoint homeInPixels(const QWidget& bar, int screenWidthTwips);

// Moves the bar home, reading the screen and the bar's outer width now. Size is kept.
void moveHome(QWidget& bar, int screenWidthTwips);

// Wires Float, Sink, Op, Tog and the title label's automatic menu; returns what it wired.
editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::bar
