// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/write_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextDocument>
#include <filesystem>
#include <system_error>

#include "standin/write_export.h"
#include "standin/write_import.h"

namespace ks::standin {

QString writeReadBackDifference(const QByteArray& bytes, const QTextDocument& doc,
                                const PageLayout& layout) {
    QTextDocument back;
    back.setDefaultFont(doc.defaultFont());
    PageLayout backLayout;
    const ImportResult r = importDocument(bytes, back, &backLayout);
    if (r.status != ImportResult::Status::Read || r.format != QLatin1String("Write 3.x"))
        return QStringLiteral("it does not read back as a Write document");
    if (!r.whole) return QStringLiteral("it reads back with ") + r.missing;
    return firstDifference(writeContentOf(doc, layout), writeContentOf(back, backLayout));
}

WriteSaveResult saveWriteDocument(const QTextDocument& doc, const PageLayout& layout,
                                  const QString& path) {
    // A link is followed: the file it names is the one replaced.
    const QFileInfo info(path);
    const QString target =
        info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray bytes = exportWrite(doc, layout);

    QTemporaryFile tmp(QFileInfo(target).absolutePath() + QStringLiteral("/.") +
                       QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
    if (!tmp.open()) return {false, tmp.errorString()};
    if (tmp.write(bytes) != bytes.size() || !tmp.flush()) return {false, tmp.errorString()};
    // On disk before the rename, so a crash leaves the old document or the new one, whole.
    if (::fsync(tmp.handle()) != 0) return {false, QStringLiteral("the file could not be synced")};
    // The new file gets the permissions of the one it replaces.
    if (QFileInfo::exists(target))
        tmp.setPermissions(QFile::permissions(target));
    else
        tmp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // What is on disk, read back from there.
    QFile written(tmp.fileName());
    if (!written.open(QIODevice::ReadOnly)) return {false, written.errorString()};
    const QByteArray onDisk = written.readAll();
    written.close();
    if (onDisk != bytes) return {false, QStringLiteral("the file written is not what was sent")};
    if (const QString diff = writeReadBackDifference(onDisk, doc, layout); !diff.isEmpty())
        return {
            false,
            QStringLiteral("the Write file written does not read back the same (%1)").arg(diff)};

    tmp.close();
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(tmp.fileName()).toStdString(),
                            QFile::encodeName(target).toStdString(), ec);
    if (ec) return {false, QString::fromStdString(ec.message())};
    tmp.setAutoRemove(false);
    // The rename itself is durable once the directory is.
    if (const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {true, {}};
}

}  // namespace ks::standin
