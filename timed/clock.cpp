// SPDX-License-Identifier: GPL-3.0-or-later
#include "timed/clock.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "editor_link/editor_link.h"
#include "platform/cp1252.h"
#include "timed/clock_text.h"

namespace ks::timed {

namespace {

void setTitle(QWidget& bar, const std::string& title) {
    if (auto* options = bar.findChild<QMenu*>(QStringLiteral("Options")))
        options->setTitle(cp1252::toQString(title));
}

void setItem(QWidget& bar, const char* name, const char* caption, bool checked) {
    if (auto* item = bar.findChild<QAction*>(QLatin1String(name))) {
        item->setText(cp1252::toQString(caption));
        item->setChecked(checked);
    }
}

QTimer* clk(QWidget& bar) { return bar.findChild<QTimer*>(QStringLiteral("Clk")); }

}  // namespace

void clockTick(QWidget& bar, ClockText& clockText) { setTitle(bar, clockText.build()); }

void switchClockOn(QWidget& bar, editor_link::EditorLink& editor, const ClockText& clockText) {
    setTitle(bar, clockText.last());
    setItem(bar, "Clktog(0)", "&Clock Is On", true);
    setItem(bar, "Clktogf(1)", "&Turn Clock Off", false);
    if (QTimer* timer = clk(bar)) timer->start(kClockOnAgainInterval);
    editor.run();
}

void switchClockOff(QWidget& bar, editor_link::EditorLink& editor) {
    if (QTimer* timer = clk(bar)) timer->stop();
    setItem(bar, "Clktog(0)", "&Turn Clock On", false);
    setItem(bar, "Clktogf(1)", "Clock Is Off", true);
    setTitle(bar, kClockOffTitle);
    editor.run();
}

}  // namespace ks::timed
