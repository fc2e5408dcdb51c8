// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's event log (KSWRITE_EDITOR_LOG), for the tests: one line per key event the editor
// takes, command it carries out or character typed, flushed at once so a test reading the file
// sees every line that happened. The editor runs without it; attached, it listens to what the
// window, its key router and its text area report.

#include <QObject>
#include <QString>
#include <memory>

class QFile;
class QKeyEvent;

namespace ks::standin {

class EditorWindow;

class EditorLog : public QObject {
    Q_OBJECT
public:
    // Appends to path from now on, starting with the line that says the editor started; owned
    // by window. Nothing is attached when path is empty or cannot be opened.
    static void attach(EditorWindow& window, const QString& path);

    // "press F Alt+Shift U+0046"
    static QString keyLine(const QKeyEvent& event);
    static QString keyName(int qtKey, const QString& text);
    static QString codePoints(const QString& text);  // "U+0041,U+0042", "-" when empty

    ~EditorLog() override;

private:
    EditorLog(std::unique_ptr<QFile> file, EditorWindow& window);

    void line(const QString& text);
    void command(const QString& name, const QString& argument);
    void typed(const QString& text);

    std::unique_ptr<QFile> file_;
};

}  // namespace ks::standin
