// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/app_icon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <utility>

namespace ks::data {

QIcon builtInIcon(int largest) {
    QIcon builtIn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (size > largest) break;
        // Read as PNG, told so: a reader left to find the format loads every image plugin to
        // ask it.
        QImageReader reader(QStringLiteral(":/kswrite/icons/%1x%1/kswrite.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        QImage image;
        if (reader.read(&image)) builtIn.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return builtIn;
}

QIcon appIcon() { return QIcon::fromTheme(QStringLiteral("kswrite"), builtInIcon()); }

}  // namespace ks::data
