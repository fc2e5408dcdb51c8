// SPDX-License-Identifier: GPL-3.0-or-later
#include "timed/clock.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "editor_link/editor_link.h"
#include "form/controls.h"
#include "platform/cp1252.h"
#include "timed/clock_text.h"

namespace ks::timed {

namespace {

void setTitle(QMenu& options, const std::string& title) {
    options.setTitle(cp1252::toQString(title));
}

// Which of the two items carries the mark, with the captions of that state.
void mark(const ClockControls& c, const ClockCaptions& captions, bool on) {
    form::showState({{&c.on, captions.on}, {&c.off, captions.off}}, on ? &c.on : &c.off);
}

}  // namespace

void clockTick(QMenu& options, ClockText& clockText) { setTitle(options, clockText.build()); }

void switchClockOn(const ClockControls& c, editor_link::EditorLink& editor,
                   const ClockText& clockText) {
    setTitle(c.options, clockText.last());
    mark(c, kClockShown, true);
    c.clk.start(kClockOnAgainInterval);
    editor.run();
}

void switchClockOff(const ClockControls& c, editor_link::EditorLink& editor) {
    c.clk.stop();
    mark(c, kClockHidden, false);
    setTitle(c.options, kClockOffTitle);
    editor.run();
}

}  // namespace ks::timed
