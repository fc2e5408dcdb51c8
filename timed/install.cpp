// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QTimer>
#include <QWidget>

#include "editor_link/editor_link.h"
#include "timed/autosave.h"
#include "timed/clock.h"
#include "timed/clock_text.h"
#include "timed/timed.h"

namespace ks::timed {

namespace {

QString itemName(const char* array, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

}  // namespace

editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor,
                            const std::shared_ptr<ClockText>& clockText) {
    editor_link::Wiring wired;
    auto* autoSave = new AutoSave(bar, editor);  // owned by the bar
    for (int i = 0; i <= kOffItem; ++i)
        if (auto* item = bar.findChild<QAction*>(itemName("SvTime", i))) {
            QObject::connect(item, &QAction::triggered, autoSave,
                             [autoSave, i] { autoSave->choose(i); });
            wired.add(item);
        }
    for (int i = 0; i < 4; ++i)
        if (auto* timer = bar.findChild<QTimer*>(itemName("Savetimer", i))) {
            QObject::connect(timer, &QTimer::timeout, autoSave,
                             [autoSave, i] { autoSave->tick(i); });
            wired.add(timer);
        }

    if (!clockText) return wired;
    if (auto* clk = bar.findChild<QTimer*>(QStringLiteral("Clk"))) {
        QObject::connect(clk, &QTimer::timeout, &bar,
                         [&bar, clockText] { clockTick(bar, *clockText); });
        wired.add(clk);
    }
    if (auto* on = bar.findChild<QAction*>(QStringLiteral("Clktog(0)"))) {
        QObject::connect(on, &QAction::triggered, &bar,
                         [&bar, &editor, clockText] { switchClockOn(bar, editor, *clockText); });
        wired.add(on);
    }
    if (auto* off = bar.findChild<QAction*>(QStringLiteral("Clktogf(1)"))) {
        QObject::connect(off, &QAction::triggered, &bar,
                         [&bar, &editor] { switchClockOff(bar, editor); });
        wired.add(off);
    }
    return wired;
}

}  // namespace ks::timed
