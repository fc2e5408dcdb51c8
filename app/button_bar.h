// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ButtonBar, the form RAVOVUV2: the narrow topmost bar with its buttons and its one menu.

#include <QMainWindow>
#include <memory>
#include <string>

#include "editor_link/editor_link.h"
#include "editor_link/wiring.h"
#include "platform/platform.h"
#include "timed/clock_text.h"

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

    editor_link::EditorLink& editor() { return *editor_; }
    // Every menu item and control that a subsystem (or the form itself) gave a handler.
    const editor_link::Wiring& wiring() const { return wiring_; }

    // Named controls and menu items, as the subsystems find them.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenu();

    platform::Platform& os_;
    std::shared_ptr<timed::ClockText> clockText_;
    std::unique_ptr<editor_link::EditorLink> editor_;
    editor_link::Wiring wiring_;
    QLabel* label1_ = nullptr;
    bool loaded_ = false;
    bool homeSettled_ = false;
};

// The canonical object name of an element of a control or menu-item array: "Command1(2)".
QString arrayName(const char* name, int index);

}  // namespace ks::app
