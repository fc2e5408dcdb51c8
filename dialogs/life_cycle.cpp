// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/life_cycle.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "dialogs/form.h"
#include "dialogs/frame_painter.h"
#include "platform/fonts.h"
#include "platform/platform.h"
#include "platform/units.h"

namespace ks::dialogs {

// Gives a dialog its fixed form, then places it twice. load moves it by the size known so far, and
// the first shown passes position to whenFramed, which asks for it again as the frame arrives.
void setUpForm(QWidget& form, const char* objectName, const char* caption, int widthTwips,
               int heightTwips) {
    form.setObjectName(QLatin1String(objectName));
    form.setWindowTitle(q(caption));
    form.setFixedSize(units::px(widthTwips), units::px(heightTwips));
    form.setFont(fonts::font("MS Sans Serif", 8.25));
    lightGrey(&form);
}

LifeCycle::LifeCycle(QWidget& dialog, platform::Screen& screen, PlaceRule rule)
    : dialog_(dialog), screen_(screen), rule_(rule) {}

void LifeCycle::load() {
    dialog_.move(position());
    frameDepth = 1;
}

void LifeCycle::shown() {
    if (frameSettled_) return;
    frameSettled_ = true;
    // The lambda keeps this, so the LifeCycle must outlive the polling, which ends at the latest
    // with dialog_.
    whenFramed(dialog_, [this] { return position(); });
}

QPoint LifeCycle::position() const {
    return placeInPixels(dialog_, screen_.WidthTwips(), screen_.HeightTwips(), rule_);
}

bool escapeClicks(const QKeyEvent& event, QPushButton& exit) {
    // Esc with a modifier is refused and left to the caller.
    if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier) return false;
    exit.click();
    return true;
}

}  // namespace ks::dialogs
