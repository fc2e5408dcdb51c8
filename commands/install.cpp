// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "editor_link/editor_link.h"
#include "form/controls.h"

namespace ks::commands {

namespace {

void mark(const Controls& c, const SizeCaptions& captions, const QAction* checked) {
    form::showState({{c.minimize, captions.minimize},
                     {c.maximize, captions.maximize},
                     {c.restore, captions.restore}},
                    checked);
}

// F10 enters the editor's menu bar, Left moves to its system menu, Down opens it; the letter
// that follows picks the command. Each piece is sent on its own, once the one before has
// opened what it opens.
std::array<editor_link::Piece, 4> systemMenu(const char* letter) {
    return {"{F10}", "{LEFT}", "{DOWN}", letter};
}

// A command the chosen editor lacks types nothing: the bar's item is disabled for it.
void runIn(editor_link::EditorLink& editor, const std::string& what, const char* command,
           std::span<const editor_link::Piece> ownPieces) {
    if (editor.profile().ownScripts) {
        editor.run(what, ownPieces);
        return;
    }
    editor.runCommand(what, command, nullptr);
}

constexpr const char* kExitWrite = "Exit Write";

void endBoth(editor_link::EditorLink& editor, platform::Program& program, bool offer) {
    const auto keys = editor.piecesOf("Exitboth", "%(FX)");
    if (!keys) {
        // Nothing to type: the bar ends alone.
    } else if (offer) {
        editor.run(kExitWrite, *keys);
    } else if (const platform::Hwnd window = editor.lookUp()) {
        editor.typeInto(window, kExitWrite, *keys);
    }
    // The sender has handed "%(FX)" over already; it is delivered though the bar ends now.
    program.End();
}

template <typename Control, typename Signal, typename F>
void on(QWidget& bar, form::Wiring& wired, Control* control, Signal signal, F&& handler) {
    QObject::connect(control, signal, &bar, std::forward<F>(handler));
    wired.add(control);
}

}  // namespace

form::Wiring install(QWidget& bar, const Controls& controls, editor_link::EditorLink& editor,
                     Services services) {
    form::Wiring wired;
    const Controls& c = controls;
    const auto item = &QAction::triggered;
    const auto click = &QPushButton::clicked;

    on(bar, wired, c.maximize, item, [&editor, c] {
        mark(c, kMaximized, c.maximize);
        runIn(editor, editor_link::itemName(kIconized.maximize), "Maximize", systemMenu("X"));
    });
    on(bar, wired, c.minimize, item, [&editor, c] {
        mark(c, kIconized, c.minimize);
        runIn(editor, editor_link::itemName(kMaximized.minimize), "Minimize", systemMenu("N"));
    });
    on(bar, wired, c.minimizeBoth, item, [&bar, &editor, c] {
        mark(c, kIconized, c.minimize);
        bar.setWindowState((bar.windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
        runIn(editor, editor_link::itemName(kMaximized.minimize), "Minboth", systemMenu("N"));
    });
    on(bar, wired, c.restore, item, [&editor, c] {
        mark(c, kWindowed, c.restore);
        // Maximized first, then restored, so the editor ends up as a normal window.
        std::vector<editor_link::Piece> walks;
        for (const char* letter : {"x", "r"})
            for (editor_link::Piece& piece : systemMenu(letter)) walks.push_back(std::move(piece));
        runIn(editor, editor_link::itemName(kMaximized.restore), "Restorewrite", walks);
    });

    on(bar, wired, c.portrait, item, [&editor, c] {
        c.portrait->setChecked(true);
        c.landscape->setChecked(false);
        const editor_link::Piece keys[] = {"%(FRR){ENTER}"};
        runIn(editor, editor_link::itemName("Portrait"), "Port", keys);
    });
    on(bar, wired, c.landscape, item, [&editor, c] {
        c.portrait->setChecked(false);
        c.landscape->setChecked(true);
        const editor_link::Piece keys[] = {"%(FRL){ENTER}"};
        runIn(editor, editor_link::itemName("Landscape"), "Land", keys);
    });

    platform::Program& program = services.program;
    platform::Session& session = services.session;
    platform::MessageBoxes& msg = services.msg;
    platform::Clipboard& clipboard = services.clipboard;
    on(bar, wired, c.exitBar, click, [&program] { program.End(); });
    on(bar, wired, c.exitBothButton, click,
       [&editor, &program] { endBoth(editor, program, true); });
    on(bar, wired, c.exitBoth, item, [&editor, &program] { endBoth(editor, program, false); });
    on(bar, wired, c.exitWindows, item, [&session, &msg] {
        if (session.ExitWindows(0, 0) == 0)
            msg.MsgBox(kNotReadyToShutDown, platform::MsgBoxStyle::Ok, "");
    });
    on(bar, wired, c.clearClipboard, item, [&clipboard] { clipboard.Clear(); });
    on(bar, wired, c.about, item, [&editor, &msg] {
        msg.MsgBox(kAboutText, platform::MsgBoxStyle::Information, "");
        editor.handOn();
    });
    return wired;
}

}  // namespace ks::commands
