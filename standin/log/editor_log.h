// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's event log (KSWRITE_EDITOR_LOG): one line per key event, command or typed
// character, flushed at once so a test reading the file sees every line that happened.

#include <QString>
#include <memory>

class QFile;
class QKeyEvent;

namespace ks::standin {

class EditorLog {
public:
    explicit EditorLog(const QString& path);  // empty: log nothing
    ~EditorLog();

    void line(const QString& text);
    void command(const QString& name, const QString& argument = {});
    void typed(const QString& text);

    // "press F Alt+Shift U+0046"
    static QString keyLine(const QKeyEvent& event);
    static QString keyName(int qtKey, const QString& text);
    static QString codePoints(const QString& text);  // "U+0041,U+0042", "-" when empty

private:
    std::unique_ptr<QFile> file_;
};

}  // namespace ks::standin
