// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up bench: the least a Qt Widgets program does to show a window
// with a line of text in it. The text is laid out and drawn once before the window is shown,
// as the bar lays out its captions before its first frame, so that both pay for loading the
// fonts before it.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("minimal"));
    window.resize(54, 425);
    {
        QImage page(window.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&page);
        p.setFont(window.font());
        p.drawText(page.rect(), window.text());
    }
    window.show();
    return app.exec();
}
