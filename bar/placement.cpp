// SPDX-License-Identifier: GPL-3.0-or-later
#include "bar/placement.h"

#include <QAction>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "bar/automenu.h"
#include "editor_link/editor_link.h"
#include "platform/units.h"

namespace ks::bar {

namespace {

void setItem(QAction* item, const char* caption, bool checked) {
    item->setText(QString::fromLatin1(caption));
    item->setChecked(checked);
}

// The float/sink state lives only in these two items' marks and captions.
void floatBar(QWidget& bar, editor_link::EditorLink& editor, QAction* flt, QAction* sink) {
    setItem(flt, "&Floating Bar", true);
    setItem(sink, "&Sink Bar", false);
    editor.os().user.setWindowPos(ownWindow(bar), platform::HWND_TOPMOST, 0, 0, 0, 0,
                                  platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    editor.run();
}

void sinkBar(QWidget& bar, editor_link::EditorLink& editor, QAction* flt, QAction* sink) {
    setItem(flt, "&Float Bar", false);
    setItem(sink, "&Sunk Bar", true);
    editor.os().user.setWindowPos(
        ownWindow(bar), platform::HWND_BOTTOM, 0, 0, 0, 0,
        platform::SWP_SHOWWINDOW | platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    editor.run();
}

}  // namespace

namespace {
// The window manager's frame around a window: zero until it has framed it. Read from the
// window rather than from its frame geometry, which passes through other sizes while the
// window is being mapped.
QMargins frameOf(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}
}  // namespace

void whenFramed(QWidget& window, std::function<QPoint()> framePosition) {
    // The frame may show late on a busy desktop, and a move sent while the window manager is
    // still taking the window on can land as a position of the window itself: check where it
    // stands and move it again until it has stood where it should for a moment.
    auto* poll = new QTimer(&window);
    poll->setInterval(20);
    auto ticks = std::make_shared<int>(0);
    auto settled = std::make_shared<int>(0);
    QObject::connect(
        poll, &QTimer::timeout, &window,
        [&window, poll, ticks, settled, framePosition = std::move(framePosition)] {
            if (++*ticks >= 250) poll->deleteLater();
            const QMargins frame = frameOf(window);
            if (frame.isNull() || !window.isVisible()) return;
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

QPoint homeInPixels(const QWidget& bar, int screenWidthTwips) {
    const QPoint home = homePosition(screenWidthTwips, units::twips(outerSize(bar).width()));
    return {units::px(home.x()), units::px(home.y())};
}

void moveHome(QWidget& bar, int screenWidthTwips) { bar.move(homeInPixels(bar, screenWidthTwips)); }

editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor) {
    editor_link::Wiring wired;
    QAction* flt = bar.findChild<QAction*>(QStringLiteral("Float"));
    QAction* sink = bar.findChild<QAction*>(QStringLiteral("Sink"));
    if (flt && sink) {
        wired.add(flt);
        wired.add(sink);
        QObject::connect(flt, &QAction::triggered, &bar,
                         [&bar, &editor, flt, sink] { floatBar(bar, editor, flt, sink); });
        QObject::connect(sink, &QAction::triggered, &bar,
                         [&bar, &editor, flt, sink] { sinkBar(bar, editor, flt, sink); });
    }
    if (QAction* op = bar.findChild<QAction*>(QStringLiteral("Op"))) {
        QObject::connect(op, &QAction::triggered, &bar, [&bar, &editor, op] {
            op->setChecked(false);  // every item is checkable; this one carries no state
            moveHome(bar, editor.os().screen.WidthTwips());
            editor.run();
        });
        wired.add(op);
    }
    wired.add(installAutomenu(bar, editor));
    return wired;
}

}  // namespace ks::bar
