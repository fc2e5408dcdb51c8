// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/placement.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "platform/units.h"

namespace ks::dialogs {

namespace {
// The window manager's frame around a window: zero until it has framed it. Read from the
// window rather than from its frame geometry, which passes through other sizes while the
// window is being mapped.
QMargins frameOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}
}  // namespace

void whenFramed(QWidget& window, std::function<QPoint()> framePosition,
                std::function<bool()> framed) {
    // The frame may show late on a busy desktop, and a move sent while the window manager is
    // still taking the window on can land as a position of the window itself: check where it
    // stands and move it again until it has stood where it should for a moment.
    auto* poll = new QTimer(&window);
    poll->setInterval(20);
    auto ticks = std::make_shared<int>(0);
    auto settled = std::make_shared<int>(0);
    QObject::connect(
        poll, &QTimer::timeout, &window,
        [&window, poll, ticks, settled, framePosition = std::move(framePosition),
         framed = std::move(framed)] {
            if (++*ticks >= 250) poll->deleteLater();
            if (!window.isVisible()) return;
            const QMargins frame = frameOf(window);
            if (framed ? !framed() : frame.isNull()) return;
            const QPoint want = framePosition();
            if (window.geometry().topLeft() == want + QPoint(frame.left(), frame.top())) {
                // Where it belongs: from now on only the user moves it.
                if (++*settled >= 3) poll->deleteLater();
                return;
            }
            *settled = 0;
            window.move(want);
        });
    poll->start();
}

QSize outerSize(const QWidget& window) {
    const QMargins frame = frameOf(window);
    return window.size().grownBy(frame);
}

QPoint placeInPixels(const QWidget& dialog, int screenWidthTwips, int screenHeightTwips,
                     PlaceRule rule) {
    const QSize outer = outerSize(dialog);
    const QPoint at = rule(screenWidthTwips, screenHeightTwips, units::twips(outer.width()),
                           units::twips(outer.height()));
    return {units::px(at.x()), units::px(at.y())};
}

}  // namespace ks::dialogs
