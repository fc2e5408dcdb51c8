// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "platform/cp1252.h"
#include "platform/units.h"

namespace ks::platform::qt {

namespace {

// Answers message box, clock, event pump and screen calls through Qt. Both MsgBox overloads
// convert their text to a QString and meet here, where exec blocks until the box is closed. The
// clock and screen are read afresh on each call; only the pump keeps state, the time of its last
// run.
int showBox(const QString& text, MsgBoxStyle boxStyle, const std::string& title) {
    const int style = static_cast<int>(boxStyle);
    QMessageBox box;
    box.setWindowTitle(cp1252::toQString(title.empty() ? std::string(kProgramTitle) : title));
    box.setText(text);
    // The style packs two fields, the icon in bits 4 to 7 and the buttons in the low four: 36 is
    // 32 + 4, a question with Yes and No.
    switch (style & 0xF0) {
        case 16: box.setIcon(QMessageBox::Critical); break;
        case 32: box.setIcon(QMessageBox::Question); break;
        case 48: box.setIcon(QMessageBox::Warning); break;
        case 64: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    if ((style & 0xF) == 4) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
        box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
        // Any way out of the box other than Yes counts as IDNO.
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return IDOK;
}

}  // namespace

int QtMessageBoxes::MsgBox(const std::string& text, MsgBoxStyle style, const std::string& title) {
    return showBox(cp1252::toQString(text), style, title);
}

int QtMessageBoxes::MsgBox(const std::u32string& text, MsgBoxStyle style,
                           const std::string& title) {
    return showBox(QString::fromStdU32String(text), style, title);
}

std::string QtClock::TimeOfDay() {
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
}

DateTime QtClock::Now() {
    // Date and time come from one reading, so midnight can't fall between them.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0 and keeps the rest.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), d.dayOfWeek() % 7};
}

void QtEventPump::DoEvents() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kEvery) return;
    QApplication::processEvents();
    // Read again, so that the gap runs from the end of the events, however long they took.
    last_ = std::chrono::steady_clock::now();
}

int QtScreen::WidthTwips() {
    return units::twips(QGuiApplication::primaryScreen()->geometry().width());
}

int QtScreen::HeightTwips() {
    return units::twips(QGuiApplication::primaryScreen()->geometry().height());
}

}  // namespace ks::platform::qt
