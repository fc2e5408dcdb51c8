#pragma once
// Where the bar stands: its home at the top right, and its stacking.

#include <QPoint>
#include <functional>

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::bar {

// Home, in twips: screen width - outer width - 242 across, -15 down.
inline QPoint homePosition(int screenWidthTwips, int outerWidthTwips) {
    return {screenWidthTwips - outerWidthTwips - 242, -15};
}

// The outer size of a window is known only once the window manager has framed it; a window
// placed by its outer size before it was shown is placed again by calling place as soon as the
// frame shows (or after about a second when it never does). Call it from the first show.
void whenFramed(QWidget& window, std::function<void()> place);

// Moves the bar home, reading the screen and the bar's outer width now. Size is kept.
void moveHome(QWidget& bar, int screenWidthTwips);

// Wires Float, Sink, Op, Tog and the title label's automatic menu.
void install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::bar
