// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window class of its own for one of the program's top-level windows. The toolkit gives
// every window of a program the program's WM_CLASS; a window that is looked up by its class
// must be the only one carrying it.

#include <QString>

class QWindow;

namespace ks::platform::x11 {

// Sets WM_CLASS of window, created and not yet mapped, on the toolkit's own connection so the
// window manager reads it when the window maps. Does nothing off X11.
void setWindowClass(QWindow& window, const QString& instance, const QString& className);

}  // namespace ks::platform::x11
