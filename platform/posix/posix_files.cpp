// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_set>
#include <utility>

#include "platform/dos_names.h"
#include "platform/posix/host_paths.h"

namespace ks::platform::posix {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// For stepping through parents: needs only search permission on them.
constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

bool hasNul(const std::string& name) { return name.find('\0') != std::string::npos; }

// Every entry of the directory open (for reading) on fd but "." and "..": f(name, d_type).
// between() runs after each buffer read and stops the reading when it returns false. False
// when the directory cannot be read or the reading was stopped.
template <class F, class B>
bool forEachEntry(int fd, std::vector<char>& buf, F&& f, B&& between) {
    for (;;) {
        if (!between()) return false;
        const ssize_t n = ::getdents64(fd, buf.data(), buf.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t off = 0; off < n;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buf.data() + off);
            off += d->d_reclen;
            const char* name = d->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            f(std::string_view(name), d->d_type);
        }
    }
}

template <class F>
bool forEachEntry(int fd, std::vector<char>& buf, F&& f) {
    return forEachEntry(fd, buf, std::forward<F>(f), [] { return true; });
}

// The entry type, from d_type where the file system gives one, else from lstat.
unsigned char entryType(int dirFd, std::string_view name, unsigned char dtype) {
    if (dtype != DT_UNKNOWN) return dtype;
    struct stat st;
    if (::fstatat(dirFd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    if (S_ISDIR(st.st_mode)) return DT_DIR;
    if (S_ISREG(st.st_mode)) return DT_REG;
    if (S_ISLNK(st.st_mode)) return DT_LNK;
    return DT_UNKNOWN;
}

std::vector<char>& scratch() {
    thread_local std::vector<char> buf(std::size_t{64} * 1024);
    return buf;
}

// The first name in listing order in dir that differs from name only in ASCII case and whose
// type is wanted (DT_DIR, or 0 for any); empty when none.
std::string foldedName(int dirFd, const std::string& name, unsigned char wanted) {
    Fd rd(::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rd.ok()) return {};
    std::string best;
    forEachEntry(rd.get(), scratch(), [&](std::string_view e, unsigned char t) {
        if (!dos::sameName(e, name)) return;
        if (wanted != 0 && entryType(rd.get(), e, t) != wanted) return;
        if (best.empty() || dos::nameLess(e, best)) best = e;
    });
    return best;
}

// Opens the subdirectory name of dirFd without following a symlink, in its on-disk case.
// Returns the fd or -1 with errno set.
int openSubdir(int dirFd, const std::string& name, int flags, std::string* actual) {
    if (hasNul(name)) {
        errno = ENOENT;
        return -1;
    }
    int fd = ::openat(dirFd, name.c_str(), flags);
    if (fd >= 0) {
        *actual = name;
        return fd;
    }
    if (errno != ENOENT) return -1;
    const std::string other = foldedName(dirFd, name, DT_DIR);
    if (other.empty()) {
        errno = ENOENT;
        return -1;
    }
    fd = ::openat(dirFd, other.c_str(), flags);
    if (fd >= 0) *actual = other;
    return fd;
}

// Opens the drive's root. 0, 68 or 71.
int openRoot(const DriveMap& drives, char drive, Fd* out) {
    const std::string* root = drives.root(drive);
    if (root == nullptr) return ERR_DEVICE_UNAVAILABLE;
    // The root itself may be a symlink: the map names it, so it is followed.
    Fd fd(::open(root->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok()) return errno == EACCES ? ERR_PERMISSION_DENIED : ERR_DISK_NOT_READY;
    *out = std::move(fd);
    return 0;
}

// Opens names below the drive's root, one component at a time, into *out, with their on-disk
// case into *actual. 0 or the error code.
int openDirs(const DriveMap& drives, char drive, const std::vector<std::string>& names, int flags,
             Fd* out, std::vector<std::string>* actual) {
    Fd fd;
    if (int rc = openRoot(drives, drive, &fd)) return rc;
    actual->clear();
    for (const std::string& n : names) {
        std::string a;
        Fd next(openSubdir(fd.get(), n, kPathFlags, &a));
        if (!next.ok()) return errorCode(errno);
        fd = std::move(next);
        actual->push_back(std::move(a));
    }
    if ((flags & O_PATH) == 0) {
        // Reopen the last one for reading, through itself so no name is looked up again.
        Fd rd(::openat(fd.get(), ".", flags & ~O_NOFOLLOW));
        if (!rd.ok()) return errorCode(errno);
        fd = std::move(rd);
    }
    *out = std::move(fd);
    return 0;
}

std::string childPath(const std::string& dir, std::string_view name) {
    std::string s = dir;
    if (s.empty() || s.back() != '\\') s += '\\';
    s += name;
    return s;
}

// The listing order (dos::nameLess). A long list is sorted by the first eight folded bytes
// as one number, and by the whole names only where those are equal: a third of the time on a
// folder of 100 000 names.
void sortNames(std::vector<std::string>& v) {
    const auto less = [](const std::string& a, const std::string& b) {
        return dos::nameLess(a, b);
    };
    if (v.size() < 256) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    struct Key {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    std::vector<Key> keys(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        std::uint64_t k = 0;
        // A name never holds a NUL, so the zeros after a short name sort it first, as
        // nameLess does with a name that is a prefix of another.
        for (std::size_t j = 0; j < 8; ++j) {
            auto c = j < v[i].size() ? static_cast<unsigned char>(v[i][j]) : 0;
            if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
            k = (k << 8) | c;
        }
        keys[i] = {k, static_cast<std::uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return less(v[a.index], v[b.index]);
    });
    std::vector<std::string> sorted;
    sorted.reserve(v.size());
    for (const Key& k : keys) sorted.push_back(std::move(v[k.index]));
    v.swap(sorted);
}

// The type name of the file system mounted with this device, from the mount table; empty when
// it is not there.
std::string mountType(dev_t dev) {
    std::ifstream in("/proc/self/mountinfo");
    const std::string want = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string id, parent, devField, field;
        if (!(f >> id >> parent >> devField) || devField != want) continue;
        while (f >> field && field != "-") {
        }
        if (f >> field) return field;
    }
    return {};
}

// Whether the directory open on fd is on one of the kernel's pseudo file systems, which hold
// no documents and, like /proc, can be huge and ever changing.
bool onPseudoFileSystem(int fd, dev_t dev) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    constexpr long kMqueueMagic = 0x19800202;
    constexpr long kFusectlMagic = 0x65735543;
    constexpr long kConfigfsMagic = 0x62656570;
    switch (static_cast<long>(fs.f_type)) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEVPTS_SUPER_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case TRACEFS_MAGIC:
        case DEBUGFS_MAGIC:
        case SECURITYFS_MAGIC:
        case BPF_FS_MAGIC:
        case PSTOREFS_MAGIC:
        case kConfigfsMagic:
        case kMqueueMagic:
        case HUGETLBFS_MAGIC:
        case kFusectlMagic:
        case EFIVARFS_MAGIC: return true;
        // devtmpfs reports itself as tmpfs; only the mount table tells them apart.
        case TMPFS_MAGIC: return mountType(dev) == "devtmpfs";
        default: return false;
    }
}

// The walker. Frames along the current path keep the directory's fd while it still has
// subdirectories to open; a frame whose last subdirectory has been opened closes its fd, and
// beyond kMaxOpen open frames the shallowest one is closed and reopened later by name from the
// nearest open ancestor (checked by device and inode), so neither depth nor the fd limit stops
// a walk.
class PosixWalk final : public DirectoryWalk {
public:
    PosixWalk(Fd start, char drive, std::vector<std::string> startNames, std::string mask)
        : mask_(std::move(mask)),
          drive_(drive),
          names_(std::move(startNames)),
          depth_(names_.size()),
          first_(std::move(start)) {}
    ~PosixWalk() override {
        for (Frame& f : stack_) closeFd(f);
    }

    void SetPause(std::function<bool()> pause) override { pause_ = std::move(pause); }

    bool Next(FoundDir* dir, std::vector<std::string>* names) override {
        names->clear();
        if (stopped_) return false;
        if (first_.ok()) {
            if (enter(first_.release(), std::string_view(), 0, names)) {
                report(dir);
                return true;
            }
            return false;
        }
        while (!stack_.empty()) {
            const std::size_t p = stack_.size() - 1;
            if (stack_[p].next >= stack_[p].subdirs.size()) {
                closeFd(stack_[p]);
                stack_.pop_back();
                continue;
            }
            const std::string name = std::move(stack_[p].subdirs[stack_[p].next++]);
            if (!ensureFd(p)) continue;
            const int fd = ::openat(stack_[p].fd, name.c_str(), kDirFlags);
            if (stack_[p].next >= stack_[p].subdirs.size() && p > 0) closeFd(stack_[p]);
            if (fd < 0) continue;  // vanished, unreadable, or no longer a directory
            if (enter(fd, name, p, names)) {
                report(dir);
                return true;
            }
            if (stopped_) return false;
        }
        return false;
    }

private:
    static constexpr int kMaxOpen = 64;
    // About 10 ms of reading on a local disk.
    static constexpr std::size_t kPauseEntries = 16384;

    struct Frame {
        int fd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
        std::string name;  // in the parent
        std::vector<std::string> subdirs;
        std::size_t next = 0;
    };

    struct DevIno {
        dev_t dev;
        ino_t ino;
        bool operator==(const DevIno&) const = default;
    };
    struct DevInoHash {
        std::size_t operator()(const DevIno& d) const {
            return std::hash<ino_t>()(d.ino) * 31 + std::hash<dev_t>()(d.dev);
        }
    };

    void closeFd(Frame& f) {
        if (f.fd >= 0) {
            ::close(f.fd);
            f.fd = -1;
            --open_;
        }
    }

    void report(FoundDir* dir) const {
        dir->drive = drive_;
        dir->names = names_;
        dir->volume = static_cast<std::uint64_t>(stack_.back().dev);
        dir->id = static_cast<std::uint64_t>(stack_.back().ino);
    }

    // Reads the directory open on fd as the child name of frame parent and pushes its frame.
    // Takes fd; false when it was seen before, is a pseudo file system mounted below the
    // start, or cannot be read.
    bool enter(int fd, std::string_view name, std::size_t parent, std::vector<std::string>* names) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !seen_.insert({st.st_dev, st.st_ino}).second ||
            (!stack_.empty() && st.st_dev != stack_[parent].dev &&
             onPseudoFileSystem(fd, st.st_dev))) {
            ::close(fd);
            return false;
        }
        Frame f;
        f.fd = fd;
        f.dev = st.st_dev;
        f.ino = st.st_ino;
        f.name = name;
        std::size_t read = 0;
        const auto between = [&] {
            // A large directory lets its caller's events run every so many entries.
            if (read < next_pause_) return true;
            next_pause_ = read + kPauseEntries;
            if (pause_ && !pause_()) stopped_ = true;
            return !stopped_;
        };
        next_pause_ = kPauseEntries;
        const bool ok = forEachEntry(
            fd, buf_,
            [&](std::string_view e, unsigned char t) {
                ++read;
                if (t == DT_REG) {
                    if (dos::matchMask(mask_, e)) names->emplace_back(e);
                    return;
                }
                if (t == DT_DIR) {
                    f.subdirs.emplace_back(e);
                    return;
                }
                if (t == DT_LNK) {
                    // A link to an ordinary file is found like the file; a link to a directory is
                    // never descended.
                    if (!dos::matchMask(mask_, e)) return;
                    struct stat ls;
                    if (::fstatat(fd, std::string(e).c_str(), &ls, 0) == 0 && S_ISREG(ls.st_mode))
                        names->emplace_back(e);
                    return;
                }
                if (t != DT_UNKNOWN) return;
                const unsigned char real = entryType(fd, e, t);
                if (real == DT_DIR)
                    f.subdirs.emplace_back(e);
                else if (real == DT_REG && dos::matchMask(mask_, e))
                    names->emplace_back(e);
            },
            between);
        if (!ok) {
            ::close(fd);
            names->clear();
            return false;
        }
        if (!stack_.empty()) {
            names_.resize(depth_ + parent);
            names_.emplace_back(name);
        }
        sortNames(f.subdirs);
        sortNames(*names);
        ++open_;
        const bool root = stack_.empty();
        stack_.push_back(std::move(f));
        if (stack_.back().subdirs.empty() && !root) closeFd(stack_.back());
        limitOpen();
        return true;
    }

    // Keeps at most kMaxOpen frames open, closing the shallowest (never the start).
    void limitOpen() {
        for (std::size_t i = 1; open_ > kMaxOpen && i + 1 < stack_.size(); ++i) closeFd(stack_[i]);
    }

    // Reopens frame i by name from its nearest open ancestor. When a directory on the way has
    // gone or been replaced, the frames from there down are given up.
    bool ensureFd(std::size_t i) {
        if (stack_[i].fd >= 0) return true;
        std::size_t a = i;
        while (a > 0 && stack_[a].fd < 0) --a;
        if (stack_[a].fd < 0) return giveUp(a);
        int prev = stack_[a].fd;
        for (std::size_t j = a + 1; j <= i; ++j) {
            const int fd = ::openat(prev, stack_[j].name.c_str(), kDirFlags);
            if (prev != stack_[a].fd && stack_[j - 1].fd != prev) ::close(prev);
            struct stat st;
            if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_dev != stack_[j].dev ||
                st.st_ino != stack_[j].ino) {
                if (fd >= 0) ::close(fd);
                return giveUp(j);
            }
            // Keep the deeper ancestors open: the walk comes back to them next.
            const bool keep =
                j == i || (stack_[j].next < stack_[j].subdirs.size() && j + kMaxOpen / 2 > i);
            if (keep) {
                stack_[j].fd = fd;
                ++open_;
            }
            prev = fd;
        }
        limitOpen();
        return stack_[i].fd >= 0;
    }

    bool giveUp(std::size_t from) {
        for (std::size_t k = from; k < stack_.size(); ++k) {
            closeFd(stack_[k]);
            stack_[k].subdirs.clear();
            stack_[k].next = 0;
        }
        return false;
    }

    std::string mask_;
    char drive_;
    std::vector<std::string> names_;  // below the drive's root, of the deepest frame
    std::size_t depth_;               // of the start
    Fd first_;
    std::vector<Frame> stack_;
    std::unordered_set<DevIno, DevInoHash> seen_;
    std::vector<char> buf_ = std::vector<char>(std::size_t{64} * 1024);
    int open_ = 0;
    std::function<bool()> pause_;
    std::size_t next_pause_ = 0;
    bool stopped_ = false;
};

std::string physicalPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string s(real);
    std::free(real);
    return s;
}

}  // namespace

int errorCode(int err) {
    switch (err) {
        case EEXIST:
        case EISDIR: return ERR_PATH_ACCESS;
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG: return ERR_PATH_NOT_FOUND;
        case ENOSPC:
        case EDQUOT: return ERR_DISK_FULL;
        case EACCES:
        case EPERM:
        case EROFS: return ERR_PERMISSION_DENIED;
        case EIO:
        case ENOMEDIUM:
        case ENXIO:
        case ENODEV: return ERR_DISK_NOT_READY;
        default: return ERR_HOST_BASE + err;
    }
}

PosixFileSystem::PosixFileSystem() : drives_(DriveMap::fromEnvironment()) {}
PosixFileSystem::PosixFileSystem(DriveMap drives) : drives_(std::move(drives)) {}

std::vector<char> PosixFileSystem::Drives() {
    std::vector<char> out;
    for (const auto& [letter, root] : drives_.roots) out.push_back(letter);
    return out;
}

char PosixFileSystem::current(std::vector<std::string>* names) {
    names->clear();
    if (char* cwd = ::getcwd(nullptr, 0)) {
        const std::string here(cwd);
        std::free(cwd);
        // getcwd gives the physical path; a root mapped through a symlink is matched by its
        // physical path too.
        DriveMap physical;
        for (const auto& [letter, root] : drives_.roots)
            physical.roots[letter] = physicalPath(root);
        if (char d = physical.driveOf(here, names)) return d;
        if (char d = drives_.driveOf(here, names)) return d;
    }
    names->clear();
    for (const auto& [letter, root] : drives_.roots)
        if (isHostDirectory(root)) return letter;
    return 0;
}

DosPath PosixFileSystem::CurDir() {
    std::vector<std::string> names;
    const char d = current(&names);
    return d == 0 ? DosPath() : dos::joinPath(d, names);
}

int PosixFileSystem::locate(const std::string& typed, char* drive,
                            std::vector<std::string>* names) {
    const dos::TypedPath p = dos::parsePath(typed);
    std::vector<std::string> base;
    // A full path (the dialogs' own) needs no current directory.
    const char cur = p.drive != 0 && p.rooted ? '\0' : current(&base);
    const char d = p.drive != 0 ? p.drive : cur;
    if (d == 0 || drives_.root(d) == nullptr) return ERR_DEVICE_UNAVAILABLE;
    // Another drive's relative paths start at its root: a drive has no current directory of
    // its own here.
    *names = dos::resolveNames(d == cur ? base : std::vector<std::string>(), p);
    *drive = d;
    return 0;
}

int PosixFileSystem::ResolveDir(const std::string& typed, DosPath* canonical) {
    char drive = 0;
    std::vector<std::string> names;
    if (int rc = locate(typed, &drive, &names)) return rc;
    Fd fd;
    std::vector<std::string> actual;
    if (int rc = openDirs(drives_, drive, names, kPathFlags, &fd, &actual)) return rc;
    *canonical = dos::joinPath(drive, actual);
    return 0;
}

int PosixFileSystem::SubDirs(const DosPath& dir, std::vector<DosPath>* out) {
    out->clear();
    char drive = 0;
    std::vector<std::string> names;
    if (int rc = locate(dir, &drive, &names)) return rc;
    Fd fd;
    std::vector<std::string> actual;
    if (int rc = openDirs(drives_, drive, names, O_RDONLY | O_DIRECTORY | O_CLOEXEC, &fd, &actual))
        return rc;
    std::vector<std::string> subs;
    if (!forEachEntry(fd.get(), scratch(), [&](std::string_view e, unsigned char t) {
            if (entryType(fd.get(), e, t) == DT_DIR) subs.emplace_back(e);
        }))
        return errorCode(errno);
    sortNames(subs);
    const std::string base = dos::joinPath(drive, actual);
    out->reserve(subs.size());
    for (const std::string& s : subs) out->push_back(childPath(base, s));
    return 0;
}

std::unique_ptr<DirectoryWalk> PosixFileSystem::Walk(const DosPath& start,
                                                     const std::string& mask) {
    char drive = 0;
    std::vector<std::string> names;
    if (locate(start, &drive, &names) != 0) return nullptr;
    Fd fd;
    std::vector<std::string> actual;
    if (openDirs(drives_, drive, names, O_RDONLY | O_DIRECTORY | O_CLOEXEC, &fd, &actual) != 0)
        return nullptr;
    return std::make_unique<PosixWalk>(std::move(fd), drive, std::move(actual), mask);
}

int PosixFileSystem::Kill(const FoundDir& dir, const std::string& name) {
    Fd parent;
    if (int rc = openRoot(drives_, dir.drive, &parent)) return rc;
    // Each name exactly as found: no case folding, no separators, no "..".
    for (const std::string& n : dir.names) {
        if (hasNul(n)) return ERR_PATH_NOT_FOUND;
        Fd next(::openat(parent.get(), n.c_str(), kPathFlags));
        if (!next.ok()) return errorCode(errno);
        parent = std::move(next);
    }
    struct stat st;
    if (dir.volume != 0 || dir.id != 0) {
        if (::fstat(parent.get(), &st) != 0) return errorCode(errno);
        if (static_cast<std::uint64_t>(st.st_dev) != dir.volume ||
            static_cast<std::uint64_t>(st.st_ino) != dir.id)
            return ERR_PATH_NOT_FOUND;  // another directory stands there now
    }
    if (name.empty() || hasNul(name) || name.find('/') != std::string::npos || name == "." ||
        name == "..")
        return ERR_FILE_NOT_FOUND;
    const char* last = name.c_str();
    if (::fstatat(parent.get(), last, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? ERR_FILE_NOT_FOUND : errorCode(errno);
    if (S_ISDIR(st.st_mode)) return ERR_PATH_ACCESS;
    // Read-only is not deleted, whoever asks: no write bit at all, or none for this user.
    if (S_ISREG(st.st_mode) &&
        ((st.st_mode & 0222) == 0 || ::faccessat(parent.get(), last, W_OK, AT_EACCESS) != 0))
        return ERR_PERMISSION_DENIED;
    // Flags 0: should the name have become a directory since, nothing is removed (EISDIR).
    if (::unlinkat(parent.get(), last, 0) != 0)
        return errno == ENOENT ? ERR_FILE_NOT_FOUND : errorCode(errno);
    return 0;
}

bool PosixFileSystem::Openable(const FoundDir& dir, const std::string& name) {
    const std::string* root = drives_.root(dir.drive);
    if (root == nullptr || !dos::typeableName(name) || dos::endsInBlank(name)) return false;
    std::size_t length = root->size() + 1 + name.size();
    for (const std::string& n : dir.names) {
        if (!dos::typeableName(n)) return false;
        length += n.size() + 1;
    }
    return length < PATH_MAX;  // with its terminating NUL
}

int PosixFileSystem::MkDir(const DosPath& path) {
    char drive = 0;
    std::vector<std::string> names;
    if (int rc = locate(path, &drive, &names)) return rc;
    if (names.empty()) {
        // The drive's root: make sure the drive is there, then report that it exists.
        Fd root;
        if (int rc = openRoot(drives_, drive, &root)) return rc;
        return ERR_PATH_ACCESS;
    }
    const std::string last = names.back();
    names.pop_back();
    Fd parent;
    std::vector<std::string> actual;
    if (int rc = openDirs(drives_, drive, names, kPathFlags, &parent, &actual)) return rc;
    if (hasNul(last)) return ERR_PATH_NOT_FOUND;
    if (!foldedName(parent.get(), last, 0).empty()) return ERR_PATH_ACCESS;
    if (::mkdirat(parent.get(), last.c_str(), 0777) != 0) return errorCode(errno);
    return 0;
}

}  // namespace ks::platform::posix
