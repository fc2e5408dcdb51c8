// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the bar names its controls: the subsystems name the items they add the same way.

#include <QString>

namespace ks::editor_link {

// The object name of an element of a control or menu-item array: "Command1(2)".
inline QString arrayName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

}  // namespace ks::editor_link
