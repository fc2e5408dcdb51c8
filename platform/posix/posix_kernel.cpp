// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel service: starting programs and the bar's module.
#include <signal.h>
#include <spawn.h>

#include <atomic>
#include <vector>

#include "platform/posix/posix_internal.h"
#include "platform/posix/posix_platform.h"

namespace ks::platform::posix {

namespace {

// Starts programs and answers for one module name. WinExec splits the command line, lets
// findProgram resolve the first word, then reserves a reaper slot before posix_spawn and stores
// the pid in it afterwards, so a child that ends at once is still reaped. SpawnSettings carries
// the child's signal, session and descriptor setup and must report ok() before it is used. A
// failure comes back as a number below 32, a start as 32 or more. The handle GetModuleHandle gives
// for the bar's name is the one GetModuleUsage recognises.
constexpr int kModuleHandle = 1;

class SpawnSettings {
public:
    SpawnSettings() {
        ok_ = posix_spawn_file_actions_init(&actions_) == 0;
        if (!ok_) return;
        haveActions_ = true;
        ok_ = posix_spawnattr_init(&attributes_) == 0;
        if (!ok_) return;
        haveAttributes_ = true;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // Closing from descriptor 3 up keeps this process's open files out of the child. Blocked
        // and ignored signals would be inherited across exec, hence the empty mask and the full
        // default set; each takes effect only with its flag.
        ok_ = posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0 &&
              posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
              posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                         POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnSettings() {
        if (haveAttributes_) posix_spawnattr_destroy(&attributes_);
        if (haveActions_) posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool haveActions_ = false;
    bool haveAttributes_ = false;
    bool ok_ = false;
};

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

PosixKernel::PosixKernel(MaximizeWindow maximize, std::string barDirectory, std::string moduleName,
                         FirstCopy firstCopy)
    : maximize_(std::move(maximize)),
      barDirectory_(std::move(barDirectory)),
      moduleName_(std::move(moduleName)),
      firstCopy_(std::move(firstCopy)) {}

PosixKernel::~PosixKernel() = default;

int PosixKernel::WinExec(const std::string& commandLine, int showCode) {
    // An argument would end at a NUL, and the program get part of a word.
    if (commandLine.find('\0') != std::string::npos) return kPathNotFound;
    const std::vector<std::string> arguments = splitCommandLine(commandLine);
    if (arguments.empty()) return kFileNotFound;
    const ProgramLookup program = findProgram(arguments.front(), barDirectory_);
    if (program.error != 0) return program.error;

    // The pointers borrow from arguments, which must stay alive and unchanged until posix_spawn
    // has returned.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSettings settings;
    if (!settings.ok()) return kOutOfMemory;
    installReaper();
    std::atomic<pid_t>* slot = reserveChildSlot();
    if (slot == nullptr) return kOutOfMemory;

    std::vector<char*> env = childEnvironment();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.path.c_str(), settings.actions(),
                               settings.attributes(), argv.data(), env.data());
    if (rc != 0) {
        // Sweeps skip a slot left at -1, so without this a failed start would use it up for good.
        slot->store(0);
        return windowsError(rc);
    }
    slot->store(pid);
    // It may have ended before its slot was filled, and the handler then passed it by.
    reapEndedChildren();

    if (showCode == SW_SHOWMAXIMIZED && maximize_) maximize_(pid);
    // Pid 40000 gives 32 + 8000 = 8032; a multiple of 32000 gives 32, still above the error
    // numbers.
    return 32 + pid % 32000;
}

int PosixKernel::GetModuleHandle(const std::string& fileName) {
    return equalsIgnoringCase(fileName, moduleName_) ? kModuleHandle : 0;
}

int PosixKernel::GetModuleUsage(int module) {
    if (module != kModuleHandle) return 0;
    // The condition groups as (!firstCopy_ || firstCopy_()), so an empty function is not called
    // and counts as the only copy.
    return !firstCopy_ || firstCopy_() ? 1 : 2;
}

}  // namespace ks::platform::posix
