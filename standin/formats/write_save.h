// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving without ever leaving a damaged file, in every format. A file the process may not
// write is refused. Otherwise the bytes go to a temporary file beside the target (see
// save_guard.h), are read back from there and checked, and only when they agree does the
// file replace the target, in one rename, with the old file's owner, group and mode.
//
// Where a rename would lose something, the file is written in place instead: when it has
// other hard links (a rename would leave them with the old text), when the new file cannot be
// given its owner, group or mode (another user's file this user may write), or when the
// directory may not be written. In place, a backup of the old bytes is written and synced
// first, room for the new ones is claimed before a byte changes, then the file is written,
// synced and read back; on any failure the old bytes are put back from the backup, and the
// backup is kept only when even that fails. A symlink is followed: the file it names is
// saved and the link kept.

#include <QByteArray>
#include <QString>
#include <functional>

#include "standin/document/page_layout.h"
#include "standin/formats/write_export.h"

class QTextDocument;

namespace ks::standin {

// How a save put the file in place.
enum class SaveRoute {
    None,     // nothing written
    Created,  // a new file: its temporary file renamed to the name
    Renamed,  // a temporary file renamed over the old file
    InPlace,  // the old file rewritten after a backup
};

struct FileSaveResult {
    bool ok = false;
    QString error;             // why nothing was replaced
    bool notWritable = false;  // refused: the process may not write the file
    SaveRoute route = SaveRoute::None;
    QString backup;  // in place: a backup kept because the old bytes could not be put back
};
using WriteSaveResult = FileSaveResult;

// Looks at bytes read back from the disk; empty when they are right, else what is wrong.
using DiskCheck = std::function<QString(const QByteArray& onDisk)>;

// Saves bytes to path as described above; check, when given, also judges what is read back.
FileSaveResult saveFile(const QString& path, const QByteArray& bytes, const DiskCheck& check = {});

// A document made into a Write file once: what the questions before a save look at (too large,
// what it loses) and what the save then writes.
struct WriteExport {
    WriteContent content;
    QByteArray bytes;  // empty: too large for the format
};
WriteExport exportWriteFile(const QTextDocument& doc, const PageLayout& layout);

// A Write document, which is read back by the word-processor library and compared with doc
// before it replaces anything. made, when given, is an export of doc taken earlier: its bytes
// are written when doc still has the same content, and made again otherwise.
WriteSaveResult saveWriteDocument(const QTextDocument& doc, const PageLayout& layout,
                                  const QString& path, const WriteExport* made = nullptr);

// Reads bytes back as the library sees them and says where they differ from doc and layout;
// empty when they agree.
QString writeReadBackDifference(const QByteArray& bytes, const QTextDocument& doc,
                                const PageLayout& layout);

// A few words on how the file was put in place, for the editor's status line.
QString describeRoute(SaveRoute route);

}  // namespace ks::standin
