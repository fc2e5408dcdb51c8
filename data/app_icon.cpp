// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/app_icon.h"

namespace ks::data {

QIcon builtInIcon() {
    QIcon builtIn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/kswrite/icons/%1x%1/kswrite.png").arg(size),
                        QSize(size, size));
    return builtIn;
}

QIcon appIcon() { return QIcon::fromTheme(QStringLiteral("kswrite"), builtInIcon()); }

}  // namespace ks::data
