// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QPushButton>
#include <QWidget>
#include <utility>

#include "commands/commands.h"
#include "editor_link/editor_link.h"

namespace ks::commands {

namespace {

QString q(const char* caption) { return QString::fromLatin1(caption); }

struct SizeItems {
    QAction* minimize;
    QAction* maximize;
    QAction* restore;

    void mark(QAction* checked, const char* minimizeCaption, const char* maximizeCaption,
              const char* restoreCaption) const {
        minimize->setChecked(checked == minimize);
        maximize->setChecked(checked == maximize);
        restore->setChecked(checked == restore);
        minimize->setText(q(minimizeCaption));
        maximize->setText(q(maximizeCaption));
        restore->setText(q(restoreCaption));
    }
    void maximized() const {
        mark(maximize, "Ico&nize Write", "Write Is Ma&ximized", "&Restore Write (Window)");
    }
    void iconized() const {
        mark(minimize, "Write Is Ico&nized", "Ma&ximize Write", "&Restore Write (Window)");
    }
    void windowed() const {
        mark(restore, "Ico&nize Write", "Ma&ximize Write", "W&rite Is &Windowed");
    }
};

// F10 enters the editor's menu bar, Left moves to its system menu, Down opens it; the letter
// that follows picks the command. Each piece is sent on its own.
void systemMenu(editor_link::EditorLink& editor, const char* letter) {
    for (const char* step : {"{F10}", "{LEFT}", "{DOWN}", letter}) editor.send(step);
}

void endBoth(editor_link::EditorLink& editor, bool offer) {
    if (offer) {
        editor.run({"%(FX)"});
    } else if (const platform::Hwnd window = editor.lookUp()) {
        if (editor.activate(window)) editor.send("%(FX)");
    }
    // The sender has handed "%(FX)" over already; it is delivered though the bar ends now.
    editor.os().program.End();
}

template <typename F>
void onItem(QWidget& bar, editor_link::Wiring& wired, const char* name, F&& handler) {
    if (QAction* item = bar.findChild<QAction*>(QLatin1String(name))) {
        QObject::connect(item, &QAction::triggered, &bar, std::forward<F>(handler));
        wired.add(item);
    }
}

template <typename F>
void onButton(QWidget& bar, editor_link::Wiring& wired, const char* name, F&& handler) {
    if (auto* button = bar.findChild<QPushButton*>(QLatin1String(name))) {
        QObject::connect(button, &QPushButton::clicked, &bar, std::forward<F>(handler));
        wired.add(button);
    }
}

}  // namespace

editor_link::Wiring install(QWidget& bar, editor_link::EditorLink& editor) {
    platform::Platform& os = editor.os();
    editor_link::Wiring wired;

    const SizeItems size{bar.findChild<QAction*>(QStringLiteral("Minimize")),
                         bar.findChild<QAction*>(QStringLiteral("Maximize")),
                         bar.findChild<QAction*>(QStringLiteral("Restorewrite"))};
    if (size.minimize && size.maximize && size.restore) {
        onItem(bar, wired, "Maximize", [&editor, size] {
            size.maximized();
            editor.run([&editor] { systemMenu(editor, "X"); });
        });
        onItem(bar, wired, "Minimize", [&editor, size] {
            size.iconized();
            editor.run([&editor] { systemMenu(editor, "N"); });
        });
        onItem(bar, wired, "Minboth", [&bar, &editor, size] {
            size.iconized();
            bar.setWindowState((bar.windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
            editor.run([&editor] { systemMenu(editor, "N"); });
        });
        onItem(bar, wired, "Restorewrite", [&editor, size] {
            size.windowed();
            // Maximized first, then restored, so the editor ends up as a normal window.
            editor.run([&editor] {
                systemMenu(editor, "x");
                systemMenu(editor, "r");
            });
        });
    }

    QAction* port = bar.findChild<QAction*>(QStringLiteral("Port"));
    QAction* land = bar.findChild<QAction*>(QStringLiteral("Land"));
    if (port && land) {
        onItem(bar, wired, "Port", [&editor, port, land] {
            port->setChecked(true);
            land->setChecked(false);
            editor.run({"%(FRR){ENTER}"});
        });
        onItem(bar, wired, "Land", [&editor, port, land] {
            port->setChecked(false);
            land->setChecked(true);
            editor.run({"%(FRL){ENTER}"});
        });
    }

    onButton(bar, wired, "Command2", [&os] { os.program.End(); });
    onButton(bar, wired, "Xboth", [&editor] { endBoth(editor, true); });
    onItem(bar, wired, "Exitboth", [&editor] { endBoth(editor, false); });

    onItem(bar, wired, "Exwin", [&os] {
        if (os.session.ExitWindows(0, 0) == 0) os.msg.MsgBox(kNotReadyToShutDown, 0, "");
    });
    onItem(bar, wired, "ClrClp", [&os] { os.clipboard.Clear(); });
    onItem(bar, wired, "Aboutdialog", [&editor] {
        editor.os().msg.MsgBox(kAboutText, 64, "");
        editor.handOn();
    });
    return wired;
}

}  // namespace ks::commands
