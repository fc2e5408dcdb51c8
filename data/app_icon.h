// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon for its windows: the installed one from the icon theme, or the copy built
// into the program when the theme has none (a build run from its tree).

#include <QIcon>

namespace ks::data {

QIcon appIcon();
// The copy built into the program alone: no theme lookup, no image plugin (for the first
// frame; appIcon may follow).
QIcon builtInIcon();
// The icon theme's alone; null when the theme has none.
QIcon themeIcon();

}  // namespace ks::data
