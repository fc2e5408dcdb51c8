// SPDX-License-Identifier: GPL-3.0-or-later
// Where a program to start is found, and the Windows error numbers of what keeps it from
// starting.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/posix_internal.h"
#include "platform/posix/posix_platform.h"

namespace ks::platform::posix {

int windowsError(int error) {
    switch (error) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG: return kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY: return kAccessDenied;
        case ENOMEM:
        case E2BIG:
        case EAGAIN: return kOutOfMemory;
        case ENOEXEC:
        case ELIBBAD:
        case EINVAL: return kNotExecutable;
        default: return kGeneralFailure;
    }
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// 0 when path names a file this process may execute, else a Windows error number.
int checkExecutable(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return isDirectory(parentOf(path)) ? kFileNotFound : kPathNotFound;
        return windowsError(errno);
    }
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return kAccessDenied;
    return 0;
}

std::vector<std::string> searchDirectories(const std::string& barDirectory) {
    std::string path;
    if (const char* value = std::getenv("PATH")) {
        path = value;
    } else {
        const std::size_t size = confstr(_CS_PATH, nullptr, 0);
        if (size > 0) {
            std::vector<char> buffer(size);
            confstr(_CS_PATH, buffer.data(), buffer.size());
            path = buffer.data();
        }
    }
    std::vector<std::string> directories;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto colon = path.find(':', start);
        const auto end = colon == std::string::npos ? path.size() : colon;
        std::string entry = path.substr(start, end - start);
        // Relative and empty entries would mean the current directory.
        if (!entry.empty() && entry.front() == '/') directories.push_back(std::move(entry));
        start = end + 1;
    }
    if (!barDirectory.empty() && barDirectory.front() == '/') directories.push_back(barDirectory);
    return directories;
}

}  // namespace

std::string ownDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return {};
    return parentOf(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

ProgramLookup findProgram(const std::string& name, const std::string& barDirectory) {
    if (name.empty()) return {{}, kFileNotFound};
    if (name.find('/') != std::string::npos) {
        // A relative path would be resolved against the current directory, which is never used.
        if (name.front() != '/') return {{}, kFileNotFound};
        if (const int error = checkExecutable(name)) return {{}, error};
        return {name, 0};
    }
    bool denied = false;
    for (const auto& directory : searchDirectories(barDirectory)) {
        std::string candidate = directory;
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
        const int error = checkExecutable(candidate);
        if (error == 0) return {candidate, 0};
        // As execvp does: a match that cannot be run is remembered and the search goes on.
        if (error == kAccessDenied) denied = true;
    }
    return {{}, denied ? kAccessDenied : kFileNotFound};
}

}  // namespace ks::platform::posix
