// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/frame_painter.h"

#include <QPainter>
#include <QWidget>

namespace ks::dialogs {

// Works out coloured lines around a control and fills them as pixel rectangles on the parent's
// surface. Control geometry is in its parent's coordinates, so paintFrames suits only direct
// children of form. The frames it draws share frameDepth, and at 0 the ring loop makes no lines.
int frameDepth = 0;

namespace {

std::vector<FrameLine> ringLines(const QRect& c, int depth, QRgb topLeft, QRgb bottomRight) {
    std::vector<FrameLine> lines;
    for (int i = 1; i <= depth; ++i) {
        // Ring i lies i pixels out from the control's top left, so a control at (10, 10) gets its
        // second ring's corner at (8, 8).
        const int x = c.x() - i, y = c.y() - i;
        const int w = c.width() + 2 * i, h = c.height() + 2 * i;
        lines.push_back({x, y, w, 0, topLeft});
        lines.push_back({x, y, 0, h, topLeft});
        lines.push_back({x + w, y, 0, h, bottomRight});
        lines.push_back({x, y + h, w, 0, bottomRight});
    }
    return lines;
}

}  // namespace

std::vector<FrameLine> raisedLines(const QRect& control, int depth) {
    return ringLines(control, depth, kFrameLight, kFrameDark);
}

std::vector<FrameLine> sunkenLines(const QRect& control, int depth) {
    return ringLines(control, depth, kFrameDark, kFrameLight);
}

void drawLines(QPainter& painter, const std::vector<FrameLine>& lines) {
    // Filled one-pixel rectangles hit exactly the pixels meant, whatever the pen and
    // antialiasing settings of the painter.
    for (const FrameLine& l : lines)
        painter.fillRect(QRect(l.x, l.y, l.dx + 1, l.dy + 1), QColor::fromRgb(l.colour));
}

void raisedFrame(QPainter& painter, const QWidget& control) {
    drawLines(painter, raisedLines(control.geometry(), frameDepth));
}

void sunkenFrame(QPainter& painter, const QWidget& control) {
    drawLines(painter, sunkenLines(control.geometry(), frameDepth));
}

void paintFrames(QWidget& form, std::initializer_list<const QWidget*> raised,
                 std::initializer_list<const QWidget*> sunken) {
    // Qt lets a widget be painted only during its paint event, so call this from there.
    QPainter painter(&form);
    for (const QWidget* w : raised) raisedFrame(painter, *w);
    for (const QWidget* w : sunken) sunkenFrame(painter, *w);
}

}  // namespace ks::dialogs
