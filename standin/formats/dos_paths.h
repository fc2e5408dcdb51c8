// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file dialogs speak DOS paths (C:\DOCS\LETTER.WRI). Drive letters map to host
// directories: C: is / unless KSWRITE_DRIVES ("c=/srv/docs,a=/media/usb") gives the map.

#include <QChar>
#include <QString>
#include <map>

#include "platform/drive_map.h"

namespace ks::standin {

struct DriveMap {
    std::map<QChar, QString> roots;  // lower-case letter -> host directory

    static DriveMap standard();
    // Entries that are not "letter=absolute dir" are skipped.
    static DriveMap parse(const QString& list);
    // KSWRITE_DRIVES when set and not empty, else the standard map.
    static DriveMap fromEnvironment();
};

struct PathResult {
    QString host;   // the host path, when resolved
    QString error;  // e.g. "drive A: not available"
    bool ok() const { return error.isEmpty(); }
};

class DosPaths {
public:
    DosPaths(DriveMap drives, const QString& currentDir);

    // A name as typed into a dialog: with or without drive, absolute or relative to the
    // current directory; "\" and "/" both separate. ".." stops at the drive's root. A name
    // whose case differs from the one on disk finds the one on disk.
    PathResult resolve(const QString& typed) const;
    // The DOS form of a host path ("C:\home\docs"), or the host path when no drive holds it.
    QString dosName(const QString& hostPath) const;

    const QString& currentDir() const { return current_; }
    void setCurrentDir(const QString& hostDir);

    // A drive prefix or a backslash: read as DOS rather than as a host path.
    static bool looksDos(const QString& path);

private:
    DriveMap drives_;
    platform::DriveMap map_;  // the same map in host bytes, for the shared rules
    QString current_;
};

}  // namespace ks::standin
