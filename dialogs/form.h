// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the dialogs share in building their forms: cp1252 captions, controls laid out in twips.

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include "platform/cp1252.h"
#include "platform/units.h"

namespace ks::dialogs {

inline QString q(const char* cp1252) { return cp1252::toQString(cp1252); }

inline void setTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(units::rect(left, top, width, height));
}

// A caption without its access-key marker: "E&xit File Search" -> "Exit File Search".
inline QString plain(const char* caption) {
    QString s = q(caption);
    s.remove(QLatin1Char('&'));
    return s.trimmed();
}

inline void lightGrey(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    w->setPalette(p);
}

}  // namespace ks::dialogs
