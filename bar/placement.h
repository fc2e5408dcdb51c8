// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the bar stands: its home at the top right, and its stacking.

#include <QPoint>

#include "bar/automenu.h"
#include "form/wiring.h"

class QAction;
class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::platform {
class Screen;
class User;
}  // namespace ks::platform

namespace ks::bar {

// Home, in twips: screen width - outer width - 242 across, -15 down.
inline QPoint homePosition(int screenWidthTwips, int outerWidthTwips) {
    return {screenWidthTwips - outerWidthTwips - 242, -15};
}

// Home in pixels, for the bar's outer width now.
QPoint homeInPixels(const QWidget& bar, int screenWidthTwips);

// Moves the bar home, reading the screen and the bar's outer width now. Size is kept.
void moveHome(QWidget& bar, int screenWidthTwips);

// The captions of Float and Sink, while the bar floats and while it is sunk.
struct StackCaptions {
    const char* floating;
    const char* sink;
};
inline constexpr StackCaptions kFloating{"&Floating Bar", "&Sink Bar"};
inline constexpr StackCaptions kSunk{"&Float Bar", "&Sunk Bar"};

// The bar's controls this subsystem serves.
struct Controls {
    QAction* floating;  // Float
    QAction* sink;      // Sink
    QAction* home;      // Op
    AutomenuControls automenu;
};

struct Services {
    platform::User& user;      // the bar's stacking
    platform::Screen& screen;  // where home is
};

// Wires Float, Sink, Op, Tog and the title label's automatic menu; returns what it wired.
form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     Services services);

}  // namespace ks::bar
