// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Raised and sunken one-pixel frames drawn on a dialog's own surface just outside a control's
// edges. The dialogs call it from their paint events; nothing is kept between calls.

#include <QColor>
#include <QRect>
#include <initializer_list>
#include <vector>

class QPainter;
class QWidget;

namespace ks::dialogs {

// How many one-pixel rings go around a control; one value for the whole program. It starts
// at 0 (nothing drawn) and each dialog's load sets it to 1.
extern int frameDepth;

inline constexpr QRgb kFrameLight = 0xFFFFFFFF;  // RGB(255, 255, 255)
inline constexpr QRgb kFrameDark = 0xFF404040;   // RGB(64, 64, 64), not the usual 128

// One straight line from (x, y) over dx pixels across or dy pixels down (one of them is 0).
// Both end points are drawn, so every ring is closed at its bottom-right corner.
struct FrameLine {
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    QRgb colour = 0;
    bool operator==(const FrameLine&) const = default;
};

// The lines of a frame around a control's pixel rectangle, in drawing order: for each ring
// from the inside out the top and left edges, then the right and bottom edges, so the top
// right and bottom left corners end in the colour of the right and bottom edges.
std::vector<FrameLine> raisedLines(const QRect& control, int depth);
std::vector<FrameLine> sunkenLines(const QRect& control, int depth);

void drawLines(QPainter& painter, const std::vector<FrameLine>& lines);

// Draw the frame around control, with the program's frame depth, on its form: painter paints
// on the control's parent widget.
void raisedFrame(QPainter& painter, const QWidget& control);
void sunkenFrame(QPainter& painter, const QWidget& control);

// A dialog's paint event: the raised frames, then the sunken ones, on form.
void paintFrames(QWidget& form, std::initializer_list<const QWidget*> raised,
                 std::initializer_list<const QWidget*> sunken);

}  // namespace ks::dialogs
