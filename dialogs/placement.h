// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Placing a window by its outer size, which is known only once the window manager has framed it.

#include <QPoint>
#include <QSize>
#include <functional>

class QWidget;

namespace ks::dialogs {

// The outer size of a window is known only once the window manager has framed it. A window
// placed by its outer size before it was shown is moved to framePosition() (its frame's top
// left, in pixels) until it stands there (for at most five seconds). Call it from the first
// show. framed() says whether the window manager has taken the window on, which a frame of no
// width does not show; without it a window counts as framed once it has a frame.
void whenFramed(QWidget& window, std::function<QPoint()> framePosition,
                std::function<bool()> framed = {});

// A window's size with the window manager's frame (just its size until it is framed).
QSize outerSize(const QWidget& window);

// A dialog's place by its rule in twips (from the screen's size and its own outer size), in
// pixels, for its outer size now.
using PlaceRule = QPoint (*)(int screenWidth, int screenHeight, int outerWidth, int outerHeight);
QPoint placeInPixels(const QWidget& dialog, int screenWidthTwips, int screenHeightTwips,
                     PlaceRule rule);

}  // namespace ks::dialogs
