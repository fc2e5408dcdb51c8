#include "platform/posix/posix_files.h"

// Not yet built: every drive reads as not mapped.
namespace ks::platform::posix {

std::vector<char> PosixFileSystem::Drives() { return {}; }
DosPath PosixFileSystem::CurDir() { return {}; }
int PosixFileSystem::ResolveDir(const std::string&, DosPath*) { return ERR_DEVICE_UNAVAILABLE; }
int PosixFileSystem::SubDirs(const DosPath&, std::vector<DosPath>*) {
    return ERR_DEVICE_UNAVAILABLE;
}
std::unique_ptr<DirectoryWalk> PosixFileSystem::Walk(const DosPath&, const std::string&) {
    return nullptr;
}
int PosixFileSystem::Kill(const DosPath&) { return ERR_DEVICE_UNAVAILABLE; }
int PosixFileSystem::MkDir(const DosPath&) { return ERR_DEVICE_UNAVAILABLE; }

}  // namespace ks::platform::posix
