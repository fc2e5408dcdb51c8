// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the bar names its controls, and how a group of menu items shows a state: the
// subsystems name the items they add, and mark their states, the same way.

#include <QString>
#include <initializer_list>

class QAction;

namespace ks::form {

// The object name of an element of a control or menu-item array: "Command1(2)".
inline QString arrayName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// One item of a group that shows a state, with its caption (cp1252) in that state.
struct StateCaption {
    QAction* item;
    const char* caption;
};

// Shows a state on a group of items: each takes its caption, and only `marked`, the item that
// names the state, carries the check mark.
void showState(std::initializer_list<StateCaption> items, const QAction* marked);

}  // namespace ks::form
