// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the bar shows itself to screen readers (through Qt's accessibility bridge, AT-SPI on
// X11): the client area without the controls kept out of sight, and menu items that say what
// they type.

class QWidget;

namespace ks::app {

// Qt's accessibility gets the bar's own interfaces from here on; once per program.
void installAccessibility();

// A control that only holds the focus or a value, out of sight: no screen reader lists it and
// Tab does not stop at it.
void keepOutOfSight(QWidget* w);
bool outOfSight(const QWidget* w);

}  // namespace ks::app
