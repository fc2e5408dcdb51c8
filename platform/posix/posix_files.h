// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file system of the file dialogs on the host: drive letters mapped to host directories
// (KSWRITE_DRIVES, by default C: is /).
//
// A walk does not descend into the kernel's pseudo file systems mounted below its start (proc,
// sysfs, devtmpfs, devpts, cgroup, tracefs, ...); other file systems mounted there are walked.
// This is looked at only where the device changes from a directory to its subdirectory.
//
// Below a drive's root no directory symlink is ever followed: every directory on a path is
// opened with O_NOFOLLOW, so no directory outside a drive's directory is reached, whatever is
// typed or linked. A symlink to an ordinary file is found by a walk like the file (as find
// -xtype f would); Kill removes such a link, never what it points to. A directory name typed
// in another case finds the one on disk (the exact name first, else the first that differs
// only in ASCII case, in listing order).

#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/file_system.h"

namespace ks::platform::posix {

// A host errno as the dialogs' code: EEXIST/EISDIR 75; ENOENT, ENOTDIR, ELOOP (a symlink met
// where a directory was expected), ENAMETOOLONG 76; ENOSPC/EDQUOT 61; EACCES, EPERM, EROFS 70;
// EIO, ENOMEDIUM, ENXIO, ENODEV 71; anything else kHostErrorBase + errno.
FsResult errorCode(int err);

class PosixFileSystem final : public FileSystem {
public:
    PosixFileSystem();  // the map of KSWRITE_DRIVES
    explicit PosixFileSystem(DriveMap drives);

    std::vector<char> Drives() override;
    DosPath CurDir() override;
    FsResult ResolveDir(const std::string& typed, DosPath* canonical) override;
    FsResult SubDirs(const DosPath& dir, std::vector<DosPath>* out) override;
    std::unique_ptr<DirectoryWalk> Walk(const DosPath& start, const std::string& mask) override;
    // A directory is never removed (75); a missing file is 53; a read-only one 70; when a
    // directory on the way has gone or been replaced (by another, or by a symlink) 76.
    FsResult Kill(const FoundDir& dir, const std::string& name) override;
    ByTypedPath Openable(const FoundDir& dir, const std::string& name) override;
    // Nothing is made for a path that names the drive's root, an empty one included: 75, the
    // root exists. A name that differs only in case from one in the parent exists already (75),
    // as it would to DOS.
    FsResult MkDir(const DosPath& path) override;

    const DriveMap& drives() const { return drives_; }
    // Reader threads of a walk besides the caller's (0: the caller reads every directory;
    // negative: as many as suit the machine).
    void SetWalkReaders(int n) { walkReaders_ = n; }

private:
    // The drive and names a typed path reaches, or an error code.
    FsResult locate(const std::string& typed, char* drive, std::vector<std::string>* names);
    // The current directory's drive and names; 0 when no ready drive exists.
    char current(std::vector<std::string>* names);

    DriveMap drives_;
    int walkReaders_ = -1;
};

}  // namespace ks::platform::posix
