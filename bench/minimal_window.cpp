// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up bench: the least a Qt Widgets program does to show a window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("minimal"));
    window.resize(54, 425);
    window.show();
    return app.exec();
}
