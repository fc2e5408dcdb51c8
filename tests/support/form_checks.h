// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers for checking forms.

#include <QWidget>

namespace ks::test {

// The next control of the same form that Tab stops at (inner parts of a control skipped).
inline QWidget* nextTabStop(QWidget* w) {
    QWidget* form = w->parentWidget();
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if (n->parentWidget() == form && n->isVisibleTo(form) && (n->focusPolicy() & Qt::TabFocus))
            return n;
    return nullptr;
}

}  // namespace ks::test
