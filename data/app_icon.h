// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon for its windows: the installed one from the icon theme, or the copy built
// into the program when the theme has none (a build run from its tree).

#include <QIcon>

namespace ks::data {

QIcon appIcon();
// The copy built into the program alone, in its sizes up to largest: no theme lookup (for the
// first frame, whose window list and title bar show the small sizes; appIcon follows).
QIcon builtInIcon(int largest = 256);

}  // namespace ks::data
