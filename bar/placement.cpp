// SPDX-License-Identifier: GPL-3.0-or-later
#include "bar/placement.h"

#include <QAction>
#include <QWidget>

#include "bar/automenu.h"
#include "dialogs/placement.h"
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

QPoint homeInPixels(const QWidget& bar, int screenWidthTwips) {
    const QPoint home =
        homePosition(screenWidthTwips, units::twips(dialogs::outerSize(bar).width()));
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
