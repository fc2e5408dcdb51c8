// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/formats/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/drive_map.h"
#include "platform/posix/host_paths.h"

// The map and the path rules are the platform's, shared with the bar's file dialogs; this
// class only speaks QString to the editor's dialogs.
namespace ks::standin {

namespace {

// The first name in dir that differs from name only in ASCII case, by the dialogs' order;
// empty when none.
std::string foldedName(const std::string& dir, const std::string& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
    if (!d) return {};
    std::string best;
    // readdir is unsafe only on a stream that threads share; this one is the function's own.
    while (const dirent* e = ::readdir(d.get())) {  // NOLINT(concurrency-mt-unsafe)
        const std::string_view n = e->d_name;
        if (n == "." || n == ".." || !dos::sameName(n, name)) continue;
        if (best.empty() || dos::nameLess(n, best)) best = n;
    }
    return best;
}

// The host path of names below root, each name in its on-disk case where the directory holds
// one differing only in ASCII case; names that are not there are kept as given.
std::string onDiskHostPath(const std::string& root, const std::vector<std::string>& names) {
    std::string path = root;
    for (const std::string& n : names) {
        const std::string exact = platform::hostPath(path, {n});
        struct stat st {};
        if (n.find('\0') != std::string::npos || ::lstat(exact.c_str(), &st) == 0) {
            path = exact;
            continue;
        }
        const std::string other = foldedName(path, n);
        path = platform::hostPath(path, {other.empty() ? n : other});
    }
    return path;
}

DriveMap fromPlatform(const platform::DriveMap& m) {
    DriveMap out;
    for (const auto& [letter, root] : m.roots)
        out.roots[QLatin1Char(letter)] = QFile::decodeName(QByteArray::fromStdString(root));
    return out;
}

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

void DosPaths::setCurrentDir(const QString& hostDir) {
    current_ = QDir::cleanPath(QDir(hostDir).absolutePath());
}

bool DosPaths::looksDos(const QString& path) {
    return path.contains(QLatin1Char('\\')) ||
           (path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter());
}

PathResult DosPaths::resolve(const QString& typed) const {
    const QString s = typed.trimmed();
    const dos::TypedPath p = dos::parsePath(QFile::encodeName(s).toStdString());
    std::vector<std::string> base;
    const char current = map_.driveOf(QFile::encodeName(current_).toStdString(), &base);
    const char drive = p.drive != 0 ? p.drive : current;
    if (drive == 0) {
        // The current directory lies on no drive: plain host semantics.
        QString host = s;
        host.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return {QDir::cleanPath(
                    host.startsWith(QLatin1Char('/')) ? host : current_ + QLatin1Char('/') + host),
                {}};
    }
    const QString letter = QString(QChar::fromLatin1(drive).toUpper()) + QLatin1Char(':');
    const std::string* root = map_.root(drive);
    if (root == nullptr) return {{}, QStringLiteral("drive %1 not available").arg(letter)};
    if (!platform::posix::isHostDirectory(*root))
        return {{}, QStringLiteral("drive %1 not ready").arg(letter)};
    const std::vector<std::string> names =
        dos::resolveNames(drive == current ? base : std::vector<std::string>(), p);
    return {QFile::decodeName(QByteArray::fromStdString(onDiskHostPath(*root, names))), {}};
}

QString DosPaths::dosName(const QString& hostPath) const {
    QString clean = QDir::cleanPath(hostPath);
    std::vector<std::string> names;
    const char drive = map_.driveOf(QFile::encodeName(clean).toStdString(), &names);
    if (drive == 0) return clean;
    return QFile::decodeName(QByteArray::fromStdString(dos::joinPath(drive, names)));
}

}  // namespace ks::standin
