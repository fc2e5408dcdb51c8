// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/dos_names.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/posix_dirs.h"
#include "platform/posix/posix_walk.h"

namespace ks::platform::posix {

namespace {

// Carries out file operations on DOS-style paths over host directories that a drive map names.
// Typed paths go through locate, which settles the drive and the names below its root, and then
// openDirs, which opens them one by one and reports their on-disk case. Kill instead takes a
// directory a walk has found and follows its names exactly. Work on the last component is done
// relative to an open descriptor, so a parent renamed meanwhile does not redirect it. Host errors
// become FsResult codes in errorCode.
std::string physicalPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string s(real);
    std::free(real);
    return s;
}

}  // namespace

// ENOENT is taken to mean a missing directory here; a caller that was after a file tests for it
// first and returns FileNotFound. A symlink refused under O_NOFOLLOW shows up as ELOOP or ENOTDIR,
// so it too reads as a path that is not there.
FsResult errorCode(int err) {
    switch (err) {
        case EEXIST:
        case EISDIR: return FsResult::PathAccess;
        case ENOENT:
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG: return FsResult::PathNotFound;
        case ENOSPC:
        case EDQUOT: return FsResult::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS: return FsResult::PermissionDenied;
        case EIO:
        case ENOMEDIUM:
        case ENXIO:
        case ENODEV: return FsResult::DiskNotReady;
        default: return hostError(err);
    }
}

PosixFileSystem::PosixFileSystem() : drives_(DriveMap::fromEnvironment()) {}
PosixFileSystem::PosixFileSystem(DriveMap drives) : drives_(std::move(drives)) {}

std::vector<char> PosixFileSystem::Drives() {
    std::vector<char> out;
    for (const auto& [letter, root] : drives_.roots) out.push_back(letter);
    return out;
}

// Tries the working directory against the physical roots, then against the roots as mapped, and
// falls back to the first drive whose root is a directory. Returns 0 when no drive qualifies.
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
    // Cleared again, so that the fallback drive stands at its root whatever the lookups above left
    // in names.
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

// Works on the path's text and opens none of the directories it names, so Ok does not mean that
// the path exists.
FsResult PosixFileSystem::locate(const std::string& typed, char* drive,
                                 std::vector<std::string>* names) {
    const dos::TypedPath p = dos::parsePath(typed);
    std::vector<std::string> base;
    // A full path (the dialogs' own) needs no current directory.
    const char cur = p.drive != 0 && p.rooted ? '\0' : current(&base);
    // A typed drive wins over the current one. With a full path cur is 0, so d differs from it and
    // the names are resolved from an empty base.
    const char d = p.drive != 0 ? p.drive : cur;
    if (d == 0 || drives_.root(d) == nullptr) return FsResult::DeviceUnavailable;
    // Another drive's relative paths start at its root: a drive has no current directory of
    // its own here.
    *names = dos::resolveNames(d == cur ? base : std::vector<std::string>(), p);
    *drive = d;
    return FsResult::Ok;
}

// The directory is opened only to prove that it exists and to learn its on-disk case; the
// descriptor closes on return. kPathFlags suffices, as nothing is listed.
FsResult PosixFileSystem::ResolveDir(const std::string& typed, DosPath* canonical) {
    char drive = 0;
    std::vector<std::string> names;
    if (const FsResult rc = locate(typed, &drive, &names); rc != FsResult::Ok) return rc;
    Fd fd;
    std::vector<std::string> actual;
    if (const FsResult rc = openDirs(drives_, drive, names, kPathFlags, &fd, &actual);
        rc != FsResult::Ok)
        return rc;
    *canonical = dos::joinPath(drive, actual);
    return FsResult::Ok;
}

FsResult PosixFileSystem::SubDirs(const DosPath& dir, std::vector<DosPath>* out) {
    out->clear();
    char drive = 0;
    std::vector<std::string> names;
    if (const FsResult rc = locate(dir, &drive, &names); rc != FsResult::Ok) return rc;
    Fd fd;
    std::vector<std::string> actual;
    if (const FsResult rc =
            openDirs(drives_, drive, names, O_RDONLY | O_DIRECTORY | O_CLOEXEC, &fd, &actual);
        rc != FsResult::Ok)
        return rc;
    std::vector<std::string> subs;
    // Where the file system gives no type, entryType asks for it without following links, so a
    // symlink to a directory is not listed.
    if (!forEachEntry(fd.get(), scratch(), [&](std::string_view e, unsigned char t) {
            if (entryType(fd.get(), e, t) == DT_DIR) subs.emplace_back(e);
        }))
        return errorCode(errno);
    sortNames(subs);
    // Built from actual, not from the typed names, so the results carry the on-disk case.
    const std::string base = dos::joinPath(drive, actual);
    out->reserve(subs.size());
    for (const std::string& s : subs) out->push_back(childPath(base, s));
    return FsResult::Ok;
}

// Returns null on any failure to locate or open the start, without saying which. The open
// descriptor passes to the walk, and a negative walkReaders_ selects the default number of
// readers.
std::unique_ptr<DirectoryWalk> PosixFileSystem::Walk(const DosPath& start,
                                                     const std::string& mask) {
    char drive = 0;
    std::vector<std::string> names;
    if (locate(start, &drive, &names) != FsResult::Ok) return nullptr;
    Fd fd;
    std::vector<std::string> actual;
    if (openDirs(drives_, drive, names, O_RDONLY | O_DIRECTORY | O_CLOEXEC, &fd, &actual) !=
        FsResult::Ok)
        return nullptr;
    return walkFrom(std::move(fd), drive, std::move(actual), mask,
                    walkReaders_ < 0 ? defaultReaders() : walkReaders_);
}

FsResult PosixFileSystem::Kill(const FoundDir& dir, const std::string& name) {
    Fd parent;
    if (const FsResult rc = openRoot(drives_, dir.drive, &parent); rc != FsResult::Ok) return rc;
    // Each name exactly as found: no case folding, no separators, no "..".
    for (const std::string& n : dir.names) {
        // c_str() would end at the NUL, and a shorter name would be opened instead.
        if (hasNul(n)) return FsResult::PathNotFound;
        Fd next(::openat(parent.get(), n.c_str(), kPathFlags));
        if (!next.ok()) return errorCode(errno);
        parent = std::move(next);
    }
    struct stat st;
    // A volume and id of both 0 skip the check. Otherwise the open descriptor is compared, the
    // same one the delete below works through, so a directory swapped in later cannot take its
    // place.
    if (dir.volume != 0 || dir.id != 0) {
        if (::fstat(parent.get(), &st) != 0) return errorCode(errno);
        if (static_cast<std::uint64_t>(st.st_dev) != dir.volume ||
            static_cast<std::uint64_t>(st.st_ino) != dir.id)
            return FsResult::PathNotFound;  // another directory stands there now
    }
    if (name.empty() || hasNul(name) || name.find('/') != std::string::npos || name == "." ||
        name == "..")
        return FsResult::FileNotFound;
    const char* last = name.c_str();
    // Looks at the entry itself: for a symlink, the checks and the delete concern the link and not
    // its target.
    if (::fstatat(parent.get(), last, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FsResult::FileNotFound : errorCode(errno);
    if (S_ISDIR(st.st_mode)) return FsResult::PathAccess;
    // Read-only is not deleted, whoever asks: no write bit at all, or none for this user.
    if (S_ISREG(st.st_mode) &&
        ((st.st_mode & 0222) == 0 || ::faccessat(parent.get(), last, W_OK, AT_EACCESS) != 0))
        return FsResult::PermissionDenied;
    // Flags 0: should the name have become a directory since, nothing is removed (EISDIR).
    if (::unlinkat(parent.get(), last, 0) != 0)
        return errno == ENOENT ? FsResult::FileNotFound : errorCode(errno);
    return FsResult::Ok;
}

ByTypedPath PosixFileSystem::Openable(const FoundDir& dir, const std::string& name) {
    const std::string* root = drives_.root(dir.drive);
    if (root == nullptr || !dos::typeableName(name) || dos::endsInBlank(name))
        return ByTypedPath::DoesNotOpen;
    std::size_t length = root->size() + 1 + name.size();
    for (const std::string& n : dir.names) {
        if (!dos::typeableName(n)) return ByTypedPath::DoesNotOpen;
        length += n.size() + 1;
    }
    // With its terminating NUL.
    return length < PATH_MAX ? ByTypedPath::Opens : ByTypedPath::DoesNotOpen;
}

FsResult PosixFileSystem::MkDir(const DosPath& path) {
    char drive = 0;
    std::vector<std::string> names;
    if (const FsResult rc = locate(path, &drive, &names); rc != FsResult::Ok) return rc;
    if (names.empty()) {
        // The drive's root: make sure the drive is there, then report that it exists.
        Fd root;
        if (const FsResult rc = openRoot(drives_, drive, &root); rc != FsResult::Ok) return rc;
        return FsResult::PathAccess;
    }
    // Copied, because pop_back destroys the element; names then holds just the parents, which must
    // exist already.
    const std::string last = names.back();
    names.pop_back();
    Fd parent;
    std::vector<std::string> actual;
    if (const FsResult rc = openDirs(drives_, drive, names, kPathFlags, &parent, &actual);
        rc != FsResult::Ok)
        return rc;
    if (hasNul(last)) return FsResult::PathNotFound;
    // The host may tell case apart, so mkdirat alone would put DOCS beside an existing Docs.
    // Wanted type 0 makes a file of that name count as well.
    if (!foldedName(parent.get(), last, 0).empty()) return FsResult::PathAccess;
    // The process umask narrows 0777. An entry of the same name that appears after the check gives
    // EEXIST, which errorCode also turns into PathAccess.
    if (::mkdirat(parent.get(), last.c_str(), 0777) != 0) return errorCode(errno);
    return FsResult::Ok;
}

}  // namespace ks::platform::posix
