// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MkDirBox, the form MKDIR: makes a directory on drive A: to E: from a path typed into the
// drive's row, with a directory list beside the rows to verify the result. Modeless.

#include <QPoint>
#include <QWidget>
#include <array>

#include "dialogs/life_cycle.h"
#include "file_utils/services.h"

class QLineEdit;
class QPushButton;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::file_utils {

class DirList;
class DriveList;

inline constexpr const char* kMkDirCaption = "Make Directory";
inline constexpr const char* kHelpText =
    "Enter the complete path (except the drive) and click the button next to the path.";

// Where the box stands, in twips: centred on the screen.
inline QPoint mkDirBoxPosition(int screenWidth, int screenHeight, int outerWidth, int outerHeight) {
    return {(screenWidth - outerWidth) / 2, (screenHeight - outerHeight) / 2};
}

// A window of the dialog kind rather than a QDialog: a QDialog makes some button its
// default, and this box has none (Enter presses only a Make button that has the focus).
class MkDirBox : public QWidget {
    Q_OBJECT
public:
    MkDirBox(editor_link::EditorLink& editor, Services services, QWidget* parent = nullptr);

    // The load event: placed by its outer size, frame depth 1.
    void load();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        const char* prefix;  // "c:\"
        QLineEdit* box;
        QPushButton* make;
    };
    void make(const Row& row);
    void exitClicked();
    void driveChosen(char letter);

    editor_link::EditorLink& editor_;
    Services os_;
    std::array<Row, 5> rows_{};  // in the order C, D, E, A, B
    std::array<QWidget*, 2> linea_{};
    QPushButton* cancel_ = nullptr;
    DirList* dir1_ = nullptr;
    DriveList* drive1_ = nullptr;
    dialogs::LifeCycle life_;
};

// The mkdirectory item: shows the one box, made afresh when none is open, brought forward
// with what was typed into it when one is.
void showMkDirBox(QWidget* owner, editor_link::EditorLink& editor, Services services);

}  // namespace ks::file_utils
