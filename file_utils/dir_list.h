// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The classic directory list and drive list of the file dialogs. Names are shown from the
// host's bytes (U+FFFD where they are not UTF-8); the bytes themselves stay in the items and
// are what the dialogs act on.

#include <QComboBox>
#include <QListWidget>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace ks::file_utils {

// The real bytes of a DOS path or name, kept in each item.
inline constexpr int kBytesRole = Qt::UserRole;
inline constexpr int kLevelRole = Qt::UserRole + 1;

// What a drive list says of a drive that is not ready or not there.
inline constexpr const char* kNotReady =
    "Put a disk in the drive and, if necessary, close the door.";

// A DOS path (host bytes) as it is shown: U+FFFD where it is not UTF-8, control characters
// as the symbols for them.
QString shown(const std::string& bytes);

// The directory it shows: its ancestors from the root (open), then its subdirectories,
// indented one level further. Double-click or Enter on an entry shows that directory.
class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(platform::FileSystem& files, QWidget* parent = nullptr);

    // The directory shown: a root as "C:\", any other without a trailing "\".
    const platform::DosPath& path() const { return path_; }
    // Shows the directory a path names; on failure keeps what it showed. Ok or the error.
    platform::FsResult setPath(const std::string& path);
    // Reads the directory shown again.
    platform::FsResult refresh() { return setPath(path_); }
    // Its subdirectories as full paths, as last read.
    const std::vector<platform::DosPath>& subDirs() const { return subDirs_; }

signals:
    void pathChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enter(QListWidgetItem* item);

    platform::FileSystem& files_;
    platform::DosPath path_;
    std::vector<platform::DosPath> subDirs_;
};

// The mapped drive letters, shown as "c:". Reports the drive the user chooses.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(platform::FileSystem& files, QWidget* parent = nullptr);

    // The chosen drive, a lower-case letter (0 when there is none).
    char drive() const;
    // Shows a drive without reporting it as chosen.
    void setDrive(char letter);
    // Reads the drive letters again, keeping the one shown.
    void refresh();

signals:
    void driveChosen(char letter);

private:
    platform::FileSystem& files_;
};

}  // namespace ks::file_utils
