// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/formats/write_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QFont>
#include <QRandomGenerator>
#include <QTextDocument>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "standin/formats/save_guard.h"
#include "standin/formats/write_export.h"
#include "standin/formats/write_import.h"

namespace ks::standin {

namespace {

// The C library's words for the error, through the thread-safe strerror_r.
QString errorText(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

// A descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd(const Fd&) = delete;
    Fd& operator=(Fd&&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closes it; false when the close reports an error (a write the kernel could not finish).
    bool reset() {
        const bool fine = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return fine;
    }

private:
    int fd_;
};

bool writeAll(int fd, const QByteArray& bytes, off_t at) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done,
                                   static_cast<size_t>(bytes.size() - done), at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

bool readAll(int fd, QByteArray* out) {
    out->clear();
    char buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buf, n);
        at += n;
    }
}

void syncDirectory(const QByteArray& dir) {
    const Fd d(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.ok()) ::fsync(d.get());
}

QByteArray randomTail() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tail(6, '0');
    for (char& c : tail) c = kChars[QRandomGenerator::system()->bounded(62)];
    return tail;
}

// The file's directory and name, as the file system spells them.
struct Place {
    QByteArray dir;
    QByteArray name;
    QByteArray path;
    long nameMax = 255;

    QByteArray beside(const QByteArray& file) const { return dir + '/' + file; }
};

// A new file beside the target, named by make; errno says why when none could be made.
Fd createBeside(const Place& at,
                QByteArray (*make)(const QByteArray&, long, const QByteArray&, long), mode_t mode,
                QByteArray* made) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        *made = at.beside(make(at.name, static_cast<long>(::getpid()), randomTail(), at.nameMax));
        Fd fd(::open(made->constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (fd.ok() || errno != EEXIST) return fd;
    }
    return Fd();
}

QString checkOnDisk(int fd, const QByteArray& bytes, const DiskCheck& check) {
    QByteArray onDisk;
    if (!readAll(fd, &onDisk))
        return QStringLiteral("it could not be read back: ") + errorText(errno);
    if (onDisk != bytes) return QStringLiteral("the file written is not what was sent");
    return check ? check(onDisk) : QString();
}

enum class Renamed { Done, Failed, NeedsInPlace };

// The usual way: a temporary file, given the old file's owner, group and mode, renamed over it.
Renamed saveByRename(const Place& at, const struct stat* old, const QByteArray& bytes,
                     const DiskCheck& check, QString* error) {
    QByteArray temp;
    // A new file gets the mode the user's umask gives; one that replaces another gets its mode.
    Fd fd = createBeside(at, &tempName, old ? 0600 : 0666, &temp);
    if (!fd.ok()) {
        // A file the user may write in a directory they may not: it can be written in place.
        if (old && (errno == EACCES || errno == EPERM)) return Renamed::NeedsInPlace;
        *error = QStringLiteral("no temporary file could be made beside it: ") + errorText(errno);
        return Renamed::Failed;
    }
    auto fail = [&](const QString& why) {
        fd.reset();
        ::unlink(temp.constData());
        *error = why;
        return Renamed::Failed;
    };
    if (old) {
        struct stat now {};
        if (::fstat(fd.get(), &now) != 0) return fail(errorText(errno));
        const bool owner = now.st_uid == old->st_uid && now.st_gid == old->st_gid;
        // Only root gives a file away, and a user only to a group they are in; the mode is
        // set after the owner, which clears the set-id bits.
        if ((!owner && ::fchown(fd.get(), old->st_uid, old->st_gid) != 0) ||
            ::fchmod(fd.get(), old->st_mode & 07777) != 0 || ::fstat(fd.get(), &now) != 0 ||
            now.st_uid != old->st_uid || now.st_gid != old->st_gid ||
            (now.st_mode & 07777) != (old->st_mode & 07777)) {
            fd.reset();
            ::unlink(temp.constData());
            return Renamed::NeedsInPlace;
        }
    }
    if (!writeAll(fd.get(), bytes, 0)) return fail(errorText(errno));
    // On disk before the rename, so a crash leaves the old file or the new one, whole.
    if (::fsync(fd.get()) != 0)
        return fail(QStringLiteral("the file could not be synced: ") + errorText(errno));
    if (const QString wrong = checkOnDisk(fd.get(), bytes, check); !wrong.isEmpty())
        return fail(wrong);
    if (!fd.reset()) return fail(errorText(errno));
    if (::rename(temp.constData(), at.path.constData()) != 0) return fail(errorText(errno));
    // The rename itself is durable once the directory is.
    syncDirectory(at.dir);
    return Renamed::Done;
}

// Puts old back into the file open on fd; true when it is there, whole and synced.
bool putBack(int fd, const QByteArray& old) {
    QByteArray back;
    return writeAll(fd, old, 0) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 &&
           ::fsync(fd) == 0 && readAll(fd, &back) && back == old;
}

// The careful way where a rename would lose something: a backup first, then the file, then
// fsync. The backup goes once the new bytes are on disk, or the old ones are back.
FileSaveResult saveInPlace(const Place& at, const QByteArray& bytes, const DiskCheck& check) {
    FileSaveResult r;
    r.route = SaveRoute::InPlace;
    // What the library would make of the bytes is judged before a byte of the file changes.
    if (check)
        if (const QString wrong = check(bytes); !wrong.isEmpty()) {
            r.error = wrong;
            return r;
        }
    Fd file(::open(at.path.constData(), O_RDWR | O_CLOEXEC));
    QByteArray old;
    if (!file.ok() || !readAll(file.get(), &old)) {
        r.error = errorText(errno);
        return r;
    }
    QByteArray backupPath;
    Fd backup = createBeside(at, &backupName, 0600, &backupPath);
    if (!backup.ok() || !writeAll(backup.get(), old, 0) || ::fsync(backup.get()) != 0 ||
        !backup.reset()) {
        r.error = QStringLiteral("no backup of it could be written beside it first (%1)")
                      .arg(errorText(errno));
        if (!backupPath.isEmpty()) ::unlink(backupPath.constData());
        return r;
    }
    syncDirectory(at.dir);
    auto dropBackup = [&] {
        ::unlink(backupPath.constData());
        syncDirectory(at.dir);
    };
    // Room for the new bytes before any of the old ones go: a full disk then changes nothing.
    if (!bytes.isEmpty() &&
        ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        r.error = errorText(errno);
        // What was claimed past the end goes again; the bytes are untouched.
        [[maybe_unused]] const int released =
            ::ftruncate(file.get(), static_cast<off_t>(old.size()));
        dropBackup();
        return r;
    }
    QString wrong;
    if (!writeAll(file.get(), bytes, 0) ||
        ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(file.get()) != 0)
        wrong = errorText(errno);
    else
        wrong = checkOnDisk(file.get(), bytes, {});
    if (wrong.isEmpty()) {
        dropBackup();
        r.ok = true;
        return r;
    }
    r.error = wrong;
    if (putBack(file.get(), old))
        dropBackup();
    else
        r.backup = QFile::decodeName(backupPath);
    return r;
}

}  // namespace

FileSaveResult saveFile(const QString& path, const QByteArray& bytes, const DiskCheck& check) {
    // A link is followed: the file it names is the one saved.
    const QFileInfo info(path);
    const QFileInfo target(info.isSymLink() && info.exists() ? info.canonicalFilePath()
                                                             : info.absoluteFilePath());
    Place at;
    at.dir = QFile::encodeName(target.absolutePath());
    at.name = QFile::encodeName(target.fileName());
    at.path = QFile::encodeName(target.absoluteFilePath());
    if (const long max = ::pathconf(at.dir.constData(), _PC_NAME_MAX); max > 0) at.nameMax = max;

    FileSaveResult r;
    struct stat old {};
    const bool exists = ::stat(at.path.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        r.error = QStringLiteral("it is not a plain file");
        return r;
    }
    if (exists && !mayWrite(target.absoluteFilePath())) {
        r.error = QStringLiteral("you may not write this file");
        r.notWritable = true;
        return r;
    }
    removeStaleTemps(target.absolutePath(), at.name);
    // Other names of the same file keep seeing it only if it is rewritten where it is.
    if (!exists || old.st_nlink <= 1) {
        switch (saveByRename(at, exists ? &old : nullptr, bytes, check, &r.error)) {
            case Renamed::Done:
                r.ok = true;
                r.route = exists ? SaveRoute::Renamed : SaveRoute::Created;
                return r;
            case Renamed::Failed: return r;
            case Renamed::NeedsInPlace: break;
        }
    }
    return saveInPlace(at, bytes, check);
}

namespace {

QString readBackDifference(const QByteArray& bytes, const QFont& font,
                           const WriteContent& expected) {
    QTextDocument back;
    back.setDefaultFont(font);
    PageLayout backLayout;
    const ImportResult r = importDocument(bytes, back, &backLayout);
    if (r.status != ImportResult::Status::Read || r.format != QLatin1String("Write 3.x"))
        return QStringLiteral("it does not read back as a Write document");
    if (!r.whole) return QStringLiteral("it reads back with ") + r.missing;
    return firstDifference(expected, writeContentOf(back, backLayout));
}

}  // namespace

QString writeReadBackDifference(const QByteArray& bytes, const QTextDocument& doc,
                                const PageLayout& layout) {
    return readBackDifference(bytes, doc.defaultFont(), writeContentOf(doc, layout));
}

WriteExport exportWriteFile(const QTextDocument& doc, const PageLayout& layout) {
    WriteExport e{writeContentOf(doc, layout), {}};
    e.bytes = encodeWrite(e.content);
    return e;
}

WriteSaveResult saveWriteDocument(const QTextDocument& doc, const PageLayout& layout,
                                  const QString& path, const WriteExport* made) {
    const WriteContent content = writeContentOf(doc, layout);
    // The export made for the questions before the save, unless the document changed while
    // they were on screen.
    const QByteArray bytes = made && made->content == content ? made->bytes : encodeWrite(content);
    return saveFile(path, bytes, [&](const QByteArray& onDisk) {
        const QString diff = readBackDifference(onDisk, doc.defaultFont(), content);
        return diff.isEmpty()
                   ? diff
                   : QStringLiteral("the Write file written does not read back the same (%1)")
                         .arg(diff);
    });
}

QString describeRoute(SaveRoute route) {
    switch (route) {
        case SaveRoute::None: return {};
        case SaveRoute::Created: return QStringLiteral("a new file");
        case SaveRoute::Renamed: return QStringLiteral("replaced whole");
        case SaveRoute::InPlace: return QStringLiteral("rewritten in place after a backup");
    }
    return {};
}

}  // namespace ks::standin
