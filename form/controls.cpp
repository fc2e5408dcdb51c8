// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/controls.h"

#include <QAction>

#include "platform/cp1252.h"

namespace ks::form {

// Sets every listed item's caption and check in one pass; a null or unlisted marked item leaves
// them all unchecked.
void showState(std::initializer_list<StateCaption> items, const QAction* marked) {
    for (const StateCaption& s : items) {
        s.item->setText(cp1252::toQString(s.caption));
        s.item->setChecked(s.item == marked);
    }
}

}  // namespace ks::form
