// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// RunBox, the form RUNBOX: a one-line command box that starts whatever is typed into it.

#include <QDialog>
#include <QPoint>

#include "dialogs/life_cycle.h"

class QLineEdit;
class QPushButton;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::platform {
class MessageBoxes;
class Screen;
}  // namespace ks::platform

namespace ks::launchers {

inline constexpr const char* kRunBoxCaption = "Keystrip/Write Run...";
inline constexpr const char* kErroneous = "The filename or path is erroneous.";
inline constexpr const char* kHoldsNul =
    "The command line holds a NUL character (code 0), which no program can be given. "
    "Nothing was run.";

// Where the box stands, in twips: centred across, at a third of the free height down.
inline QPoint runBoxPosition(int screenWidth, int screenHeight, int outerWidth, int outerHeight) {
    return {(screenWidth - outerWidth) / 2, (screenHeight - outerHeight) / 3};
}

struct RunBoxServices {
    platform::MessageBoxes& msg;  // a command line that does not start
    platform::Screen& screen;     // where the box stands
};

class RunBox : public QDialog {
    Q_OBJECT
public:
    RunBox(editor_link::EditorLink& editor, RunBoxServices services, QWidget* parent = nullptr);

    // The load event: moves the box by its outer size and sets the frame depth to 1.
    void load();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void runClicked();
    void cancelClicked();
    void handOnToTheEditor();

    editor_link::EditorLink& editor_;
    platform::MessageBoxes& msg_;
    QLineEdit* runtext_ = nullptr;
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    dialogs::LifeCycle life_;
};

// The Runline item: a fresh box, loaded and shown modally; it is gone when this returns.
void openRunBox(QWidget* owner, editor_link::EditorLink& editor, RunBoxServices services);

}  // namespace ks::launchers
