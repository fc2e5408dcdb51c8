// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/window/menu_bar.h"

#include <QStyleOptionMenuItem>

namespace ks::standin {

// Remembers one title and repaints, so that initStyleOption draws that title selected and focused
// while no menu is open; null highlights nothing.
void MenuBar::arm(QAction* action) {
    armed_ = action;
    update();
}

void MenuBar::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenuBar::initStyleOption(option, action);
    if (action && action == armed_)
        option->state |= QStyle::State_Selected | QStyle::State_HasFocus;
}

}  // namespace ks::standin
