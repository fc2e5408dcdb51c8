// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/window/ruler.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace ks::standin {

// Paints the page's text width as a scale, with triangles for the indents and small marks for the
// tab stops. setMarks stores copies of the values and asks for a repaint, and paintEvent draws
// from those copies alone. Positions stay in twips until painting, when each is converted to
// layout units and shifted by origin_.
Ruler::Ruler(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ruler"));
    setAccessibleName(QStringLiteral("Ruler"));
    setAutoFillBackground(true);
}

void Ruler::setMarks(const PageLayout& layout, const Indents& indents, const QList<TabStop>& stops,
                     int origin) {
    // Returning early on equal values spares a repaint when the marks are set again unchanged.
    if (layout == layout_ && indents == indents_ && stops == stops_ && origin == origin_) return;
    layout_ = layout;
    indents_ = indents;
    stops_ = stops;
    origin_ = origin;
    update();
}

QSize Ruler::sizeHint() const { return {200, fontMetrics().height() + 16}; }

void Ruler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto x = [this](int twips) { return origin_ + layoutFromTwips(twips); };
    const int width = layout_.pageWidth - layout_.leftMargin - layout_.rightMargin;
    const int base = height() - 6;
    p.fillRect(QRectF(QPointF(x(0), 2), QPointF(x(width), base)), palette().base());
    p.setPen(palette().text().color());
    // Marks every eighth of an inch or quarter centimetre, numbered at each whole unit.
    const bool inch = layout_.unit == LengthUnit::Inch;
    // Kept as a fraction: a quarter centimetre is 1440 / 2.54 / 4, about 141.73 twips, and
    // rounding that before multiplying by i would let the marks drift further off with each step.
    const double step = inch ? kTwipsPerInch / 8.0 : kTwipsPerInch / 2.54 / 4.0;
    const int perUnit = inch ? 8 : 4;
    for (int i = 0; i * step <= width; ++i) {
        const double at = x(static_cast<int>(std::lround(i * step)));
        // In inches, mark 8 is 6 high, mark 4 is 4 and mark 1 is 2.
        const int tall = i % perUnit == 0 ? 6 : i % (perUnit / 2) == 0 ? 4 : 2;
        p.drawLine(QPointF(at, base), QPointF(at, base - tall));
        if (i % perUnit == 0 && i > 0)
            p.drawText(QRectF(at - 20, 2, 40, base - 8), Qt::AlignCenter,
                       QString::number(i / perUnit));
    }
    p.drawLine(QPointF(x(0), base), QPointF(x(width), base));
    // Indents as triangles under the scale: first line and left pointing down, right up.
    const auto triangle = [&](double at, bool down) {
        QPainterPath path;
        const double tip = down ? base + 5 : base;
        const double foot = down ? base : base + 5;
        path.moveTo(at, tip);
        path.lineTo(at - 4, foot);
        path.lineTo(at + 4, foot);
        path.closeSubpath();
        p.fillPath(path, palette().text());
    };
    triangle(x(indents_.left), true);
    // firstLine counts from the left indent, so left 720 with firstLine -360 puts the mark at 360
    // twips.
    triangle(x(indents_.left + indents_.firstLine), false);
    triangle(x(width - indents_.right), true);
    // Tab stops: an L for a left stop, a dotted T for a decimal one.
    for (const TabStop& s : stops_) {
        const double at = x(s.position);
        p.drawLine(QPointF(at, base - 8), QPointF(at, base - 1));
        if (s.decimal) {
            p.drawLine(QPointF(at - 3, base - 1), QPointF(at + 3, base - 1));
            p.drawPoint(QPointF(at + 2, base - 4));
        } else {
            p.drawLine(QPointF(at, base - 1), QPointF(at + 4, base - 1));
        }
    }
}

}  // namespace ks::standin
