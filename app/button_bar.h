// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ButtonBar, the form RAVOVUV2: the narrow topmost bar with its buttons and its one menu.

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "bar/placement.h"
#include "commands/commands.h"
#include "editor_link/editor_link.h"
#include "file_utils/file_utils.h"
#include "form/controls.h"
#include "form/wiring.h"
#include "launchers/launchers.h"
#include "platform/platform.h"
#include "text_insertion/text_insertion.h"
#include "timed/clock_text.h"
#include "timed/timed.h"

class QMenu;
class QAction;
class QLabel;
class QTimer;

namespace ks::app {

class ButtonBar : public QMainWindow {
    Q_OBJECT
public:
    ButtonBar(platform::Platform& os, std::shared_ptr<timed::ClockText> clockText);
    ~ButtonBar() override;

    // The load event. commandLine is the program's own, unchanged. Returns false for a
    // second copy, which has started its editor and must end without showing a window.
    bool load(const std::string& commandLine);
    // The load in two halves, for a start that shows the bar before the rest of it is done:
    // what the first frame needs (the single-instance claim, home, the clock, the focus),
    // false as load; then, once the bar is shown, the rest in load's order (topmost, on every
    // desktop, the editor started, the keyboard handed on to it).
    bool loadForFirstFrame(const std::string& commandLine);
    void finishLoad();

    editor_link::EditorLink& editor() { return *editor_; }
    // Drives this editor from now on: its window class in Label1, its keys for every
    // command, and the controls of commands it lacks disabled. Called before the load, and
    // by the Editor items of the menu.
    void useEditor(const editor_link::EditorProfile& profile);
    // Every menu item and control that a subsystem (or the form itself) gave a handler.
    const form::Wiring& wiring() const { return wiring_; }

    // A control or menu item by its object name, as a test or an accessibility tool sees
    // the bar; the subsystems are handed theirs.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void fitToScreen();
    // Enables each button and menu item, or disables it with a tooltip that says why, for
    // the chosen editor.
    void showLackingCommands();

    platform::Platform& os_;
    std::shared_ptr<timed::ClockText> clockText_;
    std::unique_ptr<editor_link::EditorLink> editor_;
    form::Wiring wiring_;
    // The controls each subsystem serves, as the form built them.
    text_insertion::Menus textMenus_{};
    timed::Controls timed_{};
    bar::Controls placement_{};
    commands::Controls commands_{};
    launchers::Controls launchers_{};
    file_utils::Controls fileUtils_{};
    QLabel* label1_ = nullptr;
    std::vector<QAction*> editorItems_;
    QWidget* text1_ = nullptr;
    std::string editorCommand_;
    bool loaded_ = false;
    bool homeSettled_ = false;
};

using form::arrayName;

}  // namespace ks::app
