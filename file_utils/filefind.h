// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Filefind, the form FILEFIND: searches the directory tree below a directory for files that
// match a mask, and loads the one chosen into the editor or deletes it.

#include <QAbstractListModel>
#include <QDialog>
#include <QPoint>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/life_cycle.h"
#include "file_utils/services.h"
#include "platform/file_system.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::file_utils {

class DirList;
class DriveList;

inline constexpr const char* kFilefindCaption = "Keystrip/Write File Finder";
inline constexpr const char* kPathInFilter =
    "You can't put path information in this box. Please start over with just the file mask; "
    "use the Drive and Search Directory boxes to specify drive and directory.";
inline constexpr const char* kNoneToDelete = "No file selected for deletion.";

// "Are you certain you want to delete " + path + " from your hard disk?"
std::u32string deleteQuestion(const std::u32string& shownPath);

// Where the finder stands, in twips: centred across, at a third of the free height down.
inline QPoint filefindPosition(int screenWidth, int screenHeight, int outerWidth, int outerHeight) {
    return {(screenWidth - outerWidth) / 2, (screenHeight - outerHeight) / 3};
}

// What Load says of a file whose shown path would not reach it when typed.
std::u32string cannotOpen(const std::u32string& shownPath);

// The match list: each match is the directory it was found in and its name's real bytes, shown
// as its full DOS path. A row costs its name's bytes and one offset; the shown text is made
// when the view asks for it. Found rows are taken in at once and reach the view when
// published, so a batch costs what it adds, never what is there already.
class MatchModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void clear();
    // The files of one directory, in order; not shown until published.
    void add(const platform::FoundDir& dir, const std::vector<std::string>& names);
    // Shows every row added.
    void publish();

    const platform::FoundDir& dir(int row) const;
    std::string name(int row) const;
    // "C:\DOCS\A.WRI", the real bytes.
    std::string path(int row) const;
    // As it is shown, control characters made visible.
    QString shownPath(int row) const;

private:
    struct Dir {
        platform::FoundDir found;
        std::size_t firstRow;
    };
    std::size_t dirIndex(std::size_t row) const;

    std::vector<Dir> dirs_;
    std::vector<char> bytes_;         // the names, back to back
    std::vector<std::uint64_t> end_;  // where each row's name ends in bytes_
    int shown_ = 0;                   // rows the view knows of
};

class Filefind : public QDialog {
    Q_OBJECT
public:
    Filefind(editor_link::EditorLink& editor, Services services, QWidget* parent = nullptr);
    ~Filefind() override;

    // The load event: placed by its outer size, frame depth 1, the first search.
    void load();
    // Whether a search is walking now.
    bool searching() const { return searching_; }
    // The selected row, -1 when none is.
    int selectedRow() const;

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search();
    void flush();
    void setSearching(bool on);
    void focusMatches();
    void load(bool save);
    void exitClicked();
    void deleteClicked();
    void driveChosen(char letter);
    bool filterKey(QKeyEvent* event);

    editor_link::EditorLink& editor_;
    Services os_;
    QLineEdit* text1_ = nullptr;
    DriveList* drive1_ = nullptr;
    DirList* dir1_ = nullptr;
    QListView* list1_ = nullptr;
    MatchModel* matches_ = nullptr;
    QPushButton* cmdGo_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    QPushButton* command2_ = nullptr;
    QPushButton* command3_ = nullptr;
    QPushButton* fileDel_ = nullptr;
    QWidget* picture1_ = nullptr;
    QLabel* label4_ = nullptr;

    bool cancel_ = false;  // the cancel flag, set by CmdCancel
    bool closed_ = false;  // closed in any way: a running search ends at once
    bool searching_ = false;
    dialogs::LifeCycle life_;
    QTimer batch_;  // publishes what was found
};

// The Filesearch item: a fresh finder, loaded and shown modally; it is gone when this returns.
void openFilefind(QWidget* owner, editor_link::EditorLink& editor, Services services);

}  // namespace ks::file_utils
