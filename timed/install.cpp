// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "editor_link/editor_link.h"
#include "platform/cp1252.h"
#include "timed/autosave.h"
#include "timed/clock.h"
#include "timed/clock_text.h"
#include "timed/timed.h"

namespace ks::timed {

form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     const std::shared_ptr<ClockText>& clockText) {
    form::Wiring wired;
    auto* autoSave = new AutoSave(bar, *controls.autoSave, controls.intervals, controls.saveTimers,
                                  editor);  // owned by the bar
    for (int i = 0; i <= kOffItem; ++i) {
        QObject::connect(controls.intervals[i], &QAction::triggered, autoSave,
                         [autoSave, i] { autoSave->choose(i); });
        wired.add(controls.intervals[i]);
    }
    for (int i = 0; i < kSaveTimers; ++i) {
        QObject::connect(controls.saveTimers[i], &QTimer::timeout, autoSave,
                         [autoSave, i] { autoSave->tick(i); });
        wired.add(controls.saveTimers[i]);
    }

    if (!clockText) return wired;
    const ClockControls clock{*controls.options, *controls.clock, *controls.clockOn,
                              *controls.clockOff};
    QObject::connect(controls.clock, &QTimer::timeout, &bar,
                     [clock, clockText] { clockTick(clock.options, *clockText); });
    QObject::connect(controls.clockOn, &QAction::triggered, &bar,
                     [clock, &editor, clockText] { switchClockOn(clock, editor, *clockText); });
    QObject::connect(controls.clockOff, &QAction::triggered, &bar,
                     [clock, &editor] { switchClockOff(clock, editor); });
    wired.add(controls.clock);
    wired.add(controls.clockOn);
    wired.add(controls.clockOff);
    return wired;
}

void start(const Controls& controls, ClockText& clockText) {
    for (int i = 0; i < kSaveTimers; ++i)
        if (controls.intervals[i]->isChecked()) controls.saveTimers[i]->start();
    controls.options->setTitle(cp1252::toQString(clockText.build()));
    controls.clock->start();
}

}  // namespace ks::timed
