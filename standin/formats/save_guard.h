// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a save checks before it writes, and the names of the files it writes beside a document.
//
// A document remembers the file it was read from (or last saved to) by its stamp
// (document/file_stamp.h).
//
// The temporary file of a save carries a marker, a hash of the document's name and the pid of
// the writing process, and is cut to fit the longest name the directory allows, so a save of
// any name the directory holds finds room for it. A temporary file whose writer is gone is
// what a killed save left; the next save of the same document removes it. Nothing else is
// ever removed: not another document's, not a live process's, not another user's.

#include <QByteArray>
#include <QString>
#include <optional>

#include "standin/document/file_stamp.h"

namespace ks::standin {

// The stamp of the file path names now (through symlinks); nullopt when there is none.
std::optional<FileStamp> stampOf(const QString& path);
// The stamp of an open file.
std::optional<FileStamp> stampOfDescriptor(int fd);

// Whether the process may write the file itself (its own permission, as the kernel judges it:
// root may write a 0444 file).
bool mayWrite(const QString& path);

// The names a save of document name (a file name, no directory) writes beside it: a
// temporary file for pid, and a backup for pid, each with a random tail of six characters.
// Both fit nameMax bytes.
QByteArray tempName(const QByteArray& name, long pid, const QByteArray& tail, long nameMax);
QByteArray backupName(const QByteArray& name, long pid, const QByteArray& tail, long nameMax);

// The pid in a temporary file name made by tempName for document name; nullopt when the file
// is not one of that document's temporary files.
std::optional<long> tempWriter(const QByteArray& file, const QByteArray& name);

// Removes, from directory dir, the temporary files of document name whose writer is gone and
// which belong to this user. Returns how many it removed.
int removeStaleTemps(const QString& dir, const QByteArray& name);

}  // namespace ks::standin
