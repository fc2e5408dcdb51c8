#pragma once
// The file system of the file dialogs on the host: drive letters mapped to host directories
// (KSWRITE_DRIVES, by default C: is /).

#include "platform/file_system.h"

namespace ks::platform::posix {

class PosixFileSystem final : public FileSystem {
  public:
    std::vector<char> Drives() override;
    DosPath CurDir() override;
    int ResolveDir(const std::string& typed, DosPath* canonical) override;
    int SubDirs(const DosPath& dir, std::vector<DosPath>* out) override;
    std::unique_ptr<DirectoryWalk> Walk(const DosPath& start, const std::string& mask) override;
    int Kill(const DosPath& path) override;
    int MkDir(const DosPath& path) override;
};

}  // namespace ks::platform::posix
