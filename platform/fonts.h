// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The faces the forms were drawn with, mapped to metric-compatible faces Debian installs
// (fonts-liberation2), so no lookup of a missing family ever runs. Sizes are points on the 96-dpi
// display the forms were laid out for.

#include <QFont>
#include <QStringList>
#include <cmath>
#include <string_view>

namespace ks::fonts {

inline QFont font(std::string_view family, double points, bool bold = false, bool italic = false,
                  bool underline = false) {
    const bool serif = family == "MS Serif" || family == "Times New Roman";
    QFont f(serif ? QStringLiteral("Liberation Serif") : QStringLiteral("Liberation Sans"));
    f.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// The face of menus, dialogs and tooltips: base at its size, in a proportional sans face the
// package depends on. Left to the system, fontconfig's sans-serif can be a monospace face
// (Liberation Mono, when Liberation is all there is).
inline QFont uiFont(QFont base) {
    base.setFamilies(QStringList{QStringLiteral("Liberation Sans")});
    base.setStyleHint(QFont::SansSerif);
    return base;
}

}  // namespace ks::fonts
