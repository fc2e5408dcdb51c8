#pragma once
// Where the bar stands: its home at the top right, and its stacking.

#include <QPoint>

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::bar {

// Home, in twips: screen width - outer width - 242 across, -15 down.
inline QPoint homePosition(int screenWidthTwips, int outerWidthTwips) {
    return {screenWidthTwips - outerWidthTwips - 242, -15};
}

// Moves the bar home, reading the screen and the bar's outer width now. Size is kept.
void moveHome(QWidget& bar, int screenWidthTwips);

// Wires Float, Sink, Op, Tog and the title label's automatic menu.
void install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::bar
