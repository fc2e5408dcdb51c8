// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file system as the file dialogs see it: DOS paths on mapped drives.
//
// A DOS path is the drive letter, a colon and the names below the drive's root joined by "\"
// ("C:\DOCS\LETTER.WRI"; a root is "C:\"). The names are the host's own bytes, in the case
// they have on disk: UTF-8 as a rule, but a name that is not valid UTF-8 is carried as it is,
// so that what is found can be acted on. Display converts at the edge.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_names.h"

namespace ks::platform {

using DosPath = std::string;

// What a file-system call came to: the error numbers the file dialogs test, Ok for success.
// Other host errors are kHostErrorBase + errno, above all of these.
enum class FsResult : int {
    Ok = 0,
    FileNotFound = 53,  // Kill: the file itself is not there
    DiskFull = 61,
    DeviceUnavailable = 68,  // the drive is not mapped
    PermissionDenied = 70,   // the file system refuses (access, read-only)
    DiskNotReady = 71,       // its directory is missing, or a media error
    PathAccess = 75,         // also: the name exists already
    PathNotFound = 76,       // a parent is missing or not a directory
};
inline constexpr int kHostErrorBase = 1000;
constexpr FsResult hostError(int err) { return FsResult{kHostErrorBase + err}; }

// Whether a program given a file's shown path as typed text opens exactly that file.
enum class ByTypedPath { Opens, DoesNotOpen };

// A directory as a walk found it. A file found in it is acted on through this, where it was
// found: by the real names that lead to it, never by its shown path read again (a name may
// hold "\" itself, or bytes that are not UTF-8).
struct FoundDir {
    char drive = 0;                    // lower-case letter
    std::vector<std::string> names;    // below the drive's root, the host's bytes
    std::uint64_t volume = 0, id = 0;  // which directory it was; 0 and 0 when not known
    // As shown: "C:\DOCS"; the root as "C:\".
    DosPath path() const { return dos::joinPath(drive, names); }
};

// One search over a directory tree, a directory at a time: depth first, a directory's own
// matches before anything below it, subdirectories in the order of SubDirs. Directory
// symlinks are not descended, a directory met twice (device and inode) is walked once,
// unreadable or vanished directories are skipped.
class DirectoryWalk {
public:
    virtual ~DirectoryWalk() = default;
    // The next directory and the names of the ordinary files in it that match the mask,
    // sorted case-insensitively; false when the walk is done. Every directory reached is
    // reported, with or without matches, so a caller can stop between any two.
    virtual bool Next(FoundDir* dir, std::vector<std::string>* names) = 0;
    // Called from inside Next every so many entries while a large directory is read, so that
    // the caller's user interface stays alive; returning false ends the walk there (Next
    // returns false).
    virtual void SetPause(std::function<bool()> pause) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The mapped drive letters, lower case, in alphabetical order (ready or not).
    virtual std::vector<char> Drives() = 0;
    // The program's current directory as a DOS path; when it lies on no drive, the root of
    // the first ready drive; empty when there is none.
    virtual DosPath CurDir() = 0;
    // The directory a typed path names, in canonical form (upper-case drive, "\" separators,
    // "." and ".." resolved without climbing above the root, on-disk case), into *canonical.
    // A path without a drive is taken on the current directory's drive, a relative one below
    // the current directory. Ok, or DeviceUnavailable, DiskNotReady or PathNotFound.
    [[nodiscard]] virtual FsResult ResolveDir(const std::string& typed, DosPath* canonical) = 0;
    // The immediate subdirectories of dir (a canonical DOS path) as full DOS paths, sorted
    // case-insensitively; directory symlinks are not listed. Ok, or DeviceUnavailable, DiskNotReady
    // or PathNotFound.
    [[nodiscard]] virtual FsResult SubDirs(const DosPath& dir, std::vector<DosPath>* out) = 0;
    // A search of start and everything below it for file names matching a DOS mask ("*.wri":
    // "*" and "?", ASCII case folding, "*.*" matches every name, matched against the whole
    // name). Null when start cannot be walked.
    virtual std::unique_ptr<DirectoryWalk> Walk(const DosPath& start, const std::string& mask) = 0;
    // Removes exactly the file of this name found in dir: never a directory, never a read-only
    // file (one the user may not write), never one in a directory that has since been replaced.
    // Ok, or the error.
    [[nodiscard]] virtual FsResult Kill(const FoundDir& dir, const std::string& name) = 0;
    // Whether a program given this file's shown DOS path as typed text opens exactly this file:
    // every name typeable (dos::typeableName), the path not ending in a blank, which a file
    // name box trims, and short enough for the host to open it by name.
    virtual ByTypedPath Openable(const FoundDir& dir, const std::string& name) = 0;
    // Creates this one directory; its parent must exist. Ok, or the error.
    [[nodiscard]] virtual FsResult MkDir(const DosPath& path) = 0;
};

}  // namespace ks::platform
