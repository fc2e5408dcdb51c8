// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Directory access of the POSIX file system: names looked up one component at a time below a
// drive's root, never through a symlink, and the listing order of what is read.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drive_map.h"
#include "platform/file_system.h"

namespace ks::platform::posix {

inline constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// For stepping through parents: needs only search permission on them.
inline constexpr int kPathFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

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

inline bool hasNul(const std::string& name) { return name.find('\0') != std::string::npos; }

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
unsigned char entryType(int dirFd, std::string_view name, unsigned char dtype);

// A read buffer for forEachEntry, one a thread.
std::vector<char>& scratch();

// The first name in listing order in dir that differs from name only in ASCII case and whose
// type is wanted (DT_DIR, or 0 for any); empty when none.
std::string foldedName(int dirFd, const std::string& name, unsigned char wanted);

// Opens the subdirectory name of dirFd without following a symlink, in its on-disk case.
// Returns the fd or -1 with errno set.
int openSubdir(int dirFd, const std::string& name, int flags, std::string* actual);

// Opens the drive's root. Ok, DeviceUnavailable or DiskNotReady.
FsResult openRoot(const DriveMap& drives, char drive, Fd* out);

// Opens names below the drive's root, one component at a time, into *out, with their on-disk
// case into *actual. Ok or the error.
FsResult openDirs(const DriveMap& drives, char drive, const std::vector<std::string>& names,
                  int flags, Fd* out, std::vector<std::string>* actual);

std::string childPath(const std::string& dir, std::string_view name);

// The listing order (dos::nameLess).
void sortNames(std::vector<std::string>& v);

}  // namespace ks::platform::posix
