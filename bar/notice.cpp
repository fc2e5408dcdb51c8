// SPDX-License-Identifier: GPL-3.0-or-later
#include "bar/notice.h"

#include <QAccessible>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <ostream>

#include "platform/cp1252.h"
#include "platform/fonts.h"

namespace ks::bar {

namespace {
// Tells the user, in one small reused window beside the bar, why a command was not carried out.
// notCarriedOut sets the text, sizes the label to it and only then places it, since each step
// needs the result of the one before. A single-shot timer, a click or carriedOut hides it again.
constexpr int kMaxWidthPx = 280;
constexpr int kGapPx = 2;
}  // namespace

Notice::Notice(QWidget& bar, std::ostream& err)
    // A tool tip's kind of window: the window manager neither frames nor focuses it.
    : QLabel(&bar, Qt::ToolTip | Qt::FramelessWindowHint),
      bar_(bar),
      err_(err),
      expiry_(new QTimer(this)) {
    setObjectName(QStringLiteral("Notice"));
    setAccessibleName(QLatin1String(kNoticeName));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    // Left to detect the format, QLabel could take angle brackets in a message for markup.
    setTextFormat(Qt::PlainText);
    setFont(fonts::font("MS Sans Serif", 8.25));
    setFrameShape(QFrame::Box);
    setMargin(3);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    expiry_->setSingleShot(true);
    expiry_->setInterval(kNoticeMs);
    connect(expiry_, &QTimer::timeout, this, &QWidget::hide);
}

void Notice::notCarriedOut(const std::string& text) {
    const QString shown = cp1252::toQString(text);
    err_ << "kswrite: " << shown.toStdString() << std::endl;
    setText(shown);
    setWindowTitle(shown);
    setAccessibleDescription(shown);
    // The width on one line: 200 px of text with a margin of 3 and a frame of 1 gives 208, set as
    // 209 below. Longer text wraps at kMaxWidthPx.
    const int natural = fontMetrics().horizontalAdvance(shown) + 2 * (margin() + frameWidth());
    setFixedWidth(std::min(natural + 1, kMaxWidthPx));
    setFixedHeight(heightForWidth(width()));
    place();
    show();
    raise();
    // Starting a running timer begins the interval anew, so a second notice gets its full time
    // too.
    expiry_->start();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void Notice::carriedOut() {
    expiry_->stop();
    hide();
}

void Notice::mousePressEvent(QMouseEvent* /*event*/) { carriedOut(); }

void Notice::place() {
    const QRect bar = bar_.frameGeometry();
    const QScreen* screen = bar_.screen();
    // With no screen the room is just the notice's own size at the bar's corner, and the clamps
    // below put it there.
    const QRect room = screen ? screen->availableGeometry() : QRect(bar.topLeft(), size());
    QPoint at(bar.left() - kGapPx - width(), bar.top());
    // QRect::right() is the last pixel inside, hence the + 1: a bar 60 px wide at x 0 puts the
    // notice at 62.
    if (at.x() < room.left()) at.setX(bar.right() + 1 + kGapPx);
    // The inner max keeps the bounds in order, as std::clamp requires, when the notice is wider
    // than the room; its left edge then stays visible.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    move(at);
}

}  // namespace ks::bar
