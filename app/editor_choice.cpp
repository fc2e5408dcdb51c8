// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor_choice.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <cstring>

namespace ks::app {

namespace {

constexpr const char* kEditorKey = "editor";

}  // namespace

std::string settingsFile() {
    // Qt follows XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(dir).filePath(QStringLiteral("kswrite/settings.conf")).toStdString();
}

const editor_link::EditorProfile& chooseEditor(const std::string& fromCommandLine) {
    if (const auto* given = editor_link::profile(fromCommandLine)) {
        rememberEditor(*given);
        return *given;
    }
    const QSettings settings(QString::fromStdString(settingsFile()), QSettings::IniFormat);
    const QString kept = settings.value(QLatin1String(kEditorKey)).toString();
    // A name this version does not know (edited by hand, or from a later one) is not an error.
    if (const auto* p = editor_link::profile(kept.toStdString())) return *p;
    return editor_link::defaultProfile();
}

void rememberEditor(const editor_link::EditorProfile& profile) {
    QSettings settings(QString::fromStdString(settingsFile()), QSettings::IniFormat);
    settings.setValue(QLatin1String(kEditorKey), QLatin1String(profile.name));
    settings.sync();
}

void startOnX11(const editor_link::EditorProfile& profile) {
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return;
    for (const char* setting : profile.x11Environment) {
        const char* eq = std::strchr(setting, '=');
        if (!eq) continue;
        qputenv(QByteArray(setting, static_cast<int>(eq - setting)).constData(),
                QByteArray(eq + 1));
    }
}

}  // namespace ks::app
