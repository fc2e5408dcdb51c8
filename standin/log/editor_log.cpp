// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/log/editor_log.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>

#include "standin/window/editor_window.h"
#include "standin/window/key_router.h"

namespace ks::standin {

// Appends a line of text to a file for what the editor window, its key router and its text area
// signal. The delegated constructor finishes first, so attach works on a window already set up.
// The static formatters build the text, and every write passes through line().
EditorWindow::EditorWindow(const QString& logPath, DriveMap drives, QWidget* parent)
    : EditorWindow(std::move(drives), parent) {
    EditorLog::attach(*this, logPath);
}

void EditorLog::attach(EditorWindow& window, const QString& path) {
    if (path.isEmpty()) return;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    // No pointer is kept: the window becomes the log's QObject parent and deletes it.
    new EditorLog(std::move(file), window);
}

EditorLog::EditorLog(std::unique_ptr<QFile> file, EditorWindow& window)
    : QObject(&window), file_(std::move(file)) {
    connect(&window, &EditorWindow::reported, this, &EditorLog::command);
    connect(&window.keyRouter(), &KeyRouter::keySeen, this,
            [this](const QKeyEvent& e) { line(keyLine(e)); });
    connect(window.textArea(), &TextArea::typed, this, &EditorLog::typed);
    command(QStringLiteral("started"), QString::number(QCoreApplication::applicationPid()));
}

// Defined here because unique_ptr needs the complete QFile to delete it, and the header only
// forward-declares it.
EditorLog::~EditorLog() = default;

void EditorLog::line(const QString& text) {
    file_->write((text + QLatin1Char('\n')).toUtf8());
    file_->flush();
}

void EditorLog::command(const QString& name, const QString& argument) {
    // One arg call fills both places, so a "%2" inside name is not taken for a placeholder.
    line(argument.isEmpty() ? QStringLiteral("cmd ") + name
                            : QStringLiteral("cmd %1 %2").arg(name, argument));
}

// The characters that show: control characters other than tab and Return are left out.
void EditorLog::typed(const QString& text) {
    // Goes by code points, so a character outside the basic plane gives one line, not two for its
    // surrogates.
    for (char32_t cp : text.toUcs4())
        if (cp >= 0x20 || cp == U'\t' || cp == U'\r')
            line(QStringLiteral("typed ") + codePoints(QString::fromUcs4(&cp, 1)));
}

static QString hex(char32_t cp) {
    return QStringLiteral("U+%1").arg(static_cast<uint>(cp), 4, 16, QLatin1Char('0')).toUpper();
}

QString EditorLog::codePoints(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("-");
    QStringList parts;
    for (char32_t cp : text.toUcs4()) parts << hex(cp);
    return parts.join(QLatin1Char(','));
}

// Qt's name is used only when it is printable ASCII without blanks, which keeps it one field of
// the line: Key_F gives "F", but 0xC9 gives "U+00C9".
QString EditorLog::keyName(int qtKey, const QString& text) {
    QString name = QKeySequence(qtKey).toString(QKeySequence::PortableText);
    bool plain = !name.isEmpty();
    for (QChar c : name) plain = plain && c.unicode() > 0x20 && c.unicode() < 0x7F;
    if (plain) return name;
    // Qt's special keys start at 0x01000000, past the last code point 0x10FFFF; they fall through
    // to the event's text, or to U+0000 without any.
    if (qtKey > 0 && qtKey < 0x110000) return hex(static_cast<char32_t>(qtKey));
    if (!text.isEmpty()) return hex(text.toUcs4().first());
    return hex(static_cast<char32_t>(0));
}

QString EditorLog::keyLine(const QKeyEvent& e) {
    QStringList mods;
    const auto m = e.modifiers();
    if (m & Qt::ControlModifier) mods << QStringLiteral("Ctrl");
    if (m & Qt::AltModifier) mods << QStringLiteral("Alt");
    if (m & Qt::ShiftModifier) mods << QStringLiteral("Shift");
    if (m & Qt::MetaModifier) mods << QStringLiteral("Meta");
    return QStringLiteral("%1 %2 %3 %4")
        .arg(e.type() == QEvent::KeyRelease ? QStringLiteral("release") : QStringLiteral("press"),
             keyName(e.key(), e.text()),
             mods.isEmpty() ? QStringLiteral("-") : mods.join(QLatin1Char('+')),
             codePoints(e.text()));
}

}  // namespace ks::standin
