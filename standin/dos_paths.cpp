// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/dos_paths.h"

#include <QDir>
#include <QFile>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/posix/posix_files.h"

// The map and the path rules are the platform's, shared with the bar's file dialogs; this
// class only speaks QString to the editor's dialogs.
namespace ks::standin {

namespace {

// Translates between DOS paths as typed and host paths, in QString, with the platform code doing
// the work. The drive map exists in two forms, one with Qt strings and one with encoded byte
// strings, and these two helpers convert between them. DosPaths holds both, plus a current
// directory. resolve() goes from typed text to a host path and dosName() goes the other way, both
// over the same platform map.
DriveMap fromPlatform(const platform::DriveMap& m) {
    DriveMap out;
    for (const auto& [letter, root] : m.roots)
        out.roots[QLatin1Char(letter)] = QFile::decodeName(QByteArray::fromStdString(root));
    return out;
}

// Letters are folded to lower case and entries outside a to z are dropped. If the map holds both
// "C" and "c", the one visited later wins.
platform::DriveMap toPlatform(const DriveMap& m) {
    platform::DriveMap out;
    for (const auto& [letter, root] : m.roots) {
        const char16_t l = letter.toLower().unicode();
        if (l < u'a' || l > u'z') continue;
        out.roots[static_cast<char>(l)] =
            platform::cleanHostPath(QFile::encodeName(root).toStdString());
    }
    return out;
}

}  // namespace

DriveMap DriveMap::standard() { return fromPlatform(platform::DriveMap::standard()); }

DriveMap DriveMap::parse(const QString& list) {
    return fromPlatform(platform::DriveMap::parse(QFile::encodeName(list).toStdString()));
}

DriveMap DriveMap::fromEnvironment() { return fromPlatform(platform::DriveMap::fromEnvironment()); }

DosPaths::DosPaths(DriveMap drives, const QString& currentDir)
    : drives_(std::move(drives)), map_(toPlatform(drives_)) {
    setCurrentDir(currentDir);
}

// A relative directory is taken from the process's working directory. Dots are removed by text
// alone; symlinks are not followed.
void DosPaths::setCurrentDir(const QString& hostDir) {
    current_ = QDir::cleanPath(QDir(hostDir).absolutePath());
}

// "c:notes" and "a\b" count as DOS, "/home/a" and "a/b" do not.
bool DosPaths::looksDos(const QString& path) {
    return path.contains(QLatin1Char('\\')) ||
           (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter());
}

// Returns a host path with an empty message, or an empty path with a message saying what is wrong
// with the drive.
PathResult DosPaths::resolve(const QString& typed) const {
    const QString s = typed.trimmed();
    const dos::TypedPath p = dos::parsePath(QFile::encodeName(s).toStdString());
    std::vector<std::string> base;
    // base receives the names between the drive's root and the current directory, the starting
    // point for relative paths.
    const char current = map_.driveOf(QFile::encodeName(current_).toStdString(), &base);
    const char drive = p.drive != 0 ? p.drive : current;
    if (drive == 0) {
        // The current directory lies on no drive: plain host semantics.
        QString host = s;
        // With /srv as the current directory, sub\a.txt becomes /srv/sub/a.txt.
        host.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return {QDir::cleanPath(
                    host.startsWith(QLatin1Char('/')) ? host : current_ + QLatin1Char('/') + host),
                {}};
    }
    const QString letter = QString(QChar::fromLatin1(drive).toUpper()) + QLatin1Char(':');
    const std::string* root = map_.root(drive);
    // A letter missing from the map is "not available"; one whose root is not a directory at this
    // moment is "not ready".
    if (root == nullptr) return {{}, QStringLiteral("drive %1 not available").arg(letter)};
    if (!platform::posix::isHostDirectory(*root))
        return {{}, QStringLiteral("drive %1 not ready").arg(letter)};
    // The current directory counts only on its own drive. No directory is remembered for the
    // others, so a path there starts from the root.
    const std::vector<std::string> names =
        dos::resolveNames(drive == current ? base : std::vector<std::string>(), p);
    return {
        QFile::decodeName(QByteArray::fromStdString(platform::posix::onDiskHostPath(*root, names))),
        {}};
}

// A path that lies on no drive comes back as a cleaned host path, so the result is not always in
// DOS form.
QString DosPaths::dosName(const QString& hostPath) const {
    QString clean = QDir::cleanPath(hostPath);
    std::vector<std::string> names;
    const char drive = map_.driveOf(QFile::encodeName(clean).toStdString(), &names);
    if (drive == 0) return clean;
    return QFile::decodeName(QByteArray::fromStdString(dos::joinPath(drive, names)));
}

}  // namespace ks::standin
