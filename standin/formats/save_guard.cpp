// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/formats/save_guard.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace ks::standin {

namespace {

// Names the files a save writes beside a document, recognises its temporary files again, and
// clears away the stale ones. A name runs dot, stem, marker, hash, dot, pid, dot, tail; besideName
// puts it together and tempWriter takes it apart, so a change to one needs the same change in the
// other. removeStaleTemps relies on tempWriter alone to tell whose a file is. The stamp functions
// reduce a file to device, inode, size and modification time in nanoseconds.
constexpr char kTempMarker[] = "~kstmp";
constexpr char kBackupMarker[] = "~ksbak";
constexpr qsizetype kMarkerLength = sizeof kTempMarker - 1;
constexpr qsizetype kHashLength = 8;
constexpr qsizetype kTailLength = 6;

FileStamp stampFrom(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// FNV-1a: a short, stable tag of the document's whole name, which a cut stem no longer shows.
QByteArray nameHash(const QByteArray& name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    // Padded to eight digits because tempWriter cuts the hash out by its fixed length.
    return QByteArray::number(h, 16).rightJustified(kHashLength, '0');
}

QByteArray besideName(const QByteArray& name, const char* marker, long pid, const QByteArray& tail,
                      long nameMax) {
    const QByteArray end = marker + nameHash(name) + '.' +
                           QByteArray::number(static_cast<qlonglong>(pid)) + '.' + tail;
    // The 1 is the leading dot. With nameMax 255, a four-digit pid and a six-byte tail, the end
    // takes 26 bytes, which leaves 228 for the stem.
    QByteArray stem = name.left(std::max<qsizetype>(0, nameMax - 1 - end.size()));
    // Not cut inside a UTF-8 sequence, so the name still shows as text.
    if (stem.size() < name.size())
        while (!stem.isEmpty() && (static_cast<unsigned char>(name[stem.size()]) & 0xC0) == 0x80)
            stem.chop(1);
    return '.' + stem + end;
}

}  // namespace

std::optional<FileStamp> stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return stampFrom(st);
}

std::optional<FileStamp> stampOfDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stampFrom(st);
}

bool mayWrite(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

QByteArray tempName(const QByteArray& name, long pid, const QByteArray& tail, long nameMax) {
    return besideName(name, kTempMarker, pid, tail, nameMax);
}

QByteArray backupName(const QByteArray& name, long pid, const QByteArray& tail, long nameMax) {
    return besideName(name, kBackupMarker, pid, tail, nameMax);
}

std::optional<long> tempWriter(const QByteArray& file, const QByteArray& name) {
    // The last marker counts, since the stem may hold the same text from the document's own name.
    const qsizetype at = file.lastIndexOf(kTempMarker);
    if (!file.startsWith('.') || at < 1) return std::nullopt;
    // The stem is the start of the document's name, and the hash is of all of it.
    if (!name.startsWith(file.mid(1, at - 1))) return std::nullopt;
    const QByteArray rest = file.mid(at + kMarkerLength);
    // The least that can follow the hash is two dots, one digit and the tail.
    if (rest.left(kHashLength) != nameHash(name) || rest.size() < kHashLength + 3 + kTailLength)
        return std::nullopt;
    const QByteArray pidTail = rest.mid(kHashLength);
    if (pidTail[0] != '.' || pidTail[pidTail.size() - kTailLength - 1] != '.') return std::nullopt;
    // Without the tail and both dots: ".1234.abcdef" has 12 bytes, so 4 are digits.
    const QByteArray digits = pidTail.mid(1, pidTail.size() - kTailLength - 2);
    bool ok = false;
    const long pid = digits.toLong(&ok);
    // Writing the number out again refuses forms besideName never makes, such as "+12" or "007".
    if (!ok || pid <= 0 || QByteArray::number(static_cast<qlonglong>(pid)) != digits)
        return std::nullopt;
    return pid;
}

int removeStaleTemps(const QString& dir, const QByteArray& name) {
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return 0;
    // From here the stream owns dfd and closedir closes it; only when fdopendir fails must it be
    // closed by hand.
    DIR* d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return 0;
    }
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray file(e->d_name);
        const std::optional<long> pid = tempWriter(file, name);
        // This process may have a save of its own under way, so its files stay.
        if (!pid || *pid == static_cast<long>(::getpid())) continue;
        // A writer that may still run (or runs as someone we may not signal) keeps its file.
        if (::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        // A symlink is judged as itself, not by its target, and so is passed over.
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

}  // namespace ks::standin
