// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_dirs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "platform/dos_names.h"
#include "platform/posix/posix_files.h"

namespace ks::platform::posix {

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

FsResult openRoot(const DriveMap& drives, char drive, Fd* out) {
    const std::string* root = drives.root(drive);
    if (root == nullptr) return FsResult::DeviceUnavailable;
    // The root itself may be a symlink: the map names it, so it is followed.
    Fd fd(::open(root->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok()) return errno == EACCES ? FsResult::PermissionDenied : FsResult::DiskNotReady;
    *out = std::move(fd);
    return FsResult::Ok;
}

FsResult openDirs(const DriveMap& drives, char drive, const std::vector<std::string>& names,
                  int flags, Fd* out, std::vector<std::string>* actual) {
    Fd fd;
    if (const FsResult rc = openRoot(drives, drive, &fd); rc != FsResult::Ok) return rc;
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
    return FsResult::Ok;
}

std::string childPath(const std::string& dir, std::string_view name) {
    std::string s = dir;
    if (s.empty() || s.back() != '\\') s += '\\';
    s += name;
    return s;
}

// A long list is sorted by the first eight folded bytes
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

}  // namespace ks::platform::posix
