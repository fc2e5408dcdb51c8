// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the bar stands: its home at the top right, and its stacking.

#include <QPoint>
#include <QSize>
#include <functional>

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

// The outer size of a window is known only once the window manager has framed it. A window
// placed by its outer size before it was shown is moved to framePosition() (its frame's top
// left, in pixels) until it stands there (for at most five seconds). Call it from the first
// show.
void whenFramed(QWidget& window, std::function<QPoint()> framePosition);

// A window's size with the window manager's frame (just its size until it is framed).
QSize outerSize(const QWidget& window);

// A dialog's place by its rule in twips (from the screen's size and its own outer size), in
// pixels, for its outer size now.
using PlaceRule = QPoint (*)(int screenWidth, int screenHeight, int outerWidth, int outerHeight);
QPoint placeInPixels(const QWidget& dialog, int screenWidthTwips, int screenHeightTwips,
                     PlaceRule rule);

// Home in pixels, for the bar's outer width now.
QPoint homeInPixels(const QWidget& bar, int screenWidthTwips);

// Moves the bar home, reading the screen and the bar's outer width now. Size is kept.
void moveHome(QWidget& bar, int screenWidthTwips);

// Wires Float, Sink, Op, Tog and the title label's automatic menu; returns what it wired.
editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::bar
