// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ks::platform::posix {

namespace {

// Windows error numbers of WinExec.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kOutOfMemory = 8;
constexpr int kNotExecutable = 11;
constexpr int kGeneralFailure = 31;

// Any non-zero value would do: 0 is what GetModuleHandle returns for a name it does not know.
constexpr int kModuleHandle = 1;

// Takes either an errno, as checkExecutable passes it, or the return value of posix_spawn, which
// uses the same numbers. Whatever is not listed becomes 31, so the result is never 0 and cannot be
// mistaken for success.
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

constexpr const char* kSessionBus = "DBUS_SESSION_BUS_ADDRESS";
// A socket that cannot exist: /dev/null is no directory, so connecting fails at once.
constexpr const char* kNoBus = "unix:path=/dev/null/no-session-bus";
bool gSessionBusHidden = false;  // kSessionBus was set here and is not the children's

// The environment for a started program: ours, without what was set for this process only.
std::vector<char*> childEnvironment() {
    // The entries point into environ itself and are not copies, so the vector has to be used
    // before anything changes the environment.
    std::vector<char*> env;
    const std::size_t prefix = std::strlen(kSessionBus);
    for (char** e = environ; *e; ++e) {
        // Testing for '=' right after the name keeps a longer variable that merely begins with the
        // same letters.
        if (gSessionBusHidden && std::strncmp(*e, kSessionBus, prefix) == 0 && (*e)[prefix] == '=')
            continue;
        env.push_back(*e);
    }
    env.push_back(nullptr);
    return env;
}

// "/usr/bin/vi" gives "/usr/bin" and "/vi" gives "/". Without the special case for slash 0 the
// latter would be empty, and checkExecutable would then report a missing directory for a file
// missing from the root.
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// 0 when path names a file this process may execute, else a Windows error number.
int checkExecutable(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // ENOENT alone does not tell whether the file or its directory is missing. With /usr/bin
        // present, "/usr/bin/none" gives 2; "/none/app" gives 3 when /none does not exist.
        if (errno == ENOENT) return isDirectory(parentOf(path)) ? kFileNotFound : kPathNotFound;
        return windowsError(errno);
    }
    // The type is tested as well because a directory normally has execute permission too, and
    // access would accept it.
    if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return kAccessDenied;
    return 0;
}

std::vector<std::string> searchDirectories(const std::string& barDirectory) {
    std::string path;
    if (const char* value = std::getenv("PATH")) {
        path = value;
    } else {
        // The first confstr call only asks for the size, which includes the terminating NUL, so
        // the buffer can be read as a C string afterwards.
        const std::size_t size = confstr(_CS_PATH, nullptr, 0);
        if (size > 0) {
            std::vector<char> buffer(size);
            confstr(_CS_PATH, buffer.data(), buffer.size());
            path = buffer.data();
        }
    }
    std::vector<std::string> directories;
    std::size_t start = 0;
    // The test is <= so that the entry after the last colon is handled even when empty; start then
    // becomes size + 1 and the loop ends. "/usr/bin::bin" yields "/usr/bin", "" and "bin", of
    // which only the first is kept.
    while (start <= path.size()) {
        const auto colon = path.find(':', start);
        const auto end = colon == std::string::npos ? path.size() : colon;
        std::string entry = path.substr(start, end - start);
        // Relative and empty entries would mean the current directory.
        if (!entry.empty() && entry.front() == '/') directories.push_back(std::move(entry));
        start = end + 1;
    }
    // Added last, so a program of the same name in PATH wins over one beside the bar.
    if (!barDirectory.empty() && barDirectory.front() == '/') directories.push_back(barDirectory);
    return directories;
}

// --- Reaping -----------------------------------------------------------------------------------
// Children started here are recorded in a fixed table that the SIGCHLD handler sweeps, so each
// is reaped as soon as it ends, without a thread, and children that other code waits for (Qt,
// libraries, tests) are left to their owners. A slot is 0 when free, -1 while a start is under
// way, and the pid while the child is not yet reaped.

constexpr std::size_t kChildSlots = 1024;
// Static storage starts out zeroed, so each slot is free before the first start.
std::atomic<pid_t> gChildren[kChildSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "used from a signal handler");
// Filled in before the handler is installed and not changed afterwards, so onChildEnded can read
// it without a lock.
struct sigaction gPreviousAction {};

// Async-signal-safe. Whoever clears a slot reaps its child, so no pid is waited for twice.
void reapEndedChildren() {
    for (auto& slot : gChildren) {
        const pid_t pid = slot.load();
        if (pid <= 0) continue;
        siginfo_t info{};
        // WNOWAIT only looks: the ended child stays a zombie, so its pid cannot be given to
        // another process before the slot is claimed below.
        const int rc = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        // With WNOHANG, waitid also returns 0 when nothing has ended; a zero si_pid is what tells
        // the two apart.
        if (rc == 0 && info.si_pid == 0) continue;  // still running
        if (rc != 0 && errno != ECHILD) continue;   // interrupted: the next sweep has it
        pid_t expected = pid;
        // The handler, or a sweep in another thread, may have cleared the slot since it was read;
        // only the one whose exchange succeeds goes on to waitpid. After ECHILD there is nothing
        // left to reap, and the slot is just freed.
        if (!slot.compare_exchange_strong(expected, 0)) continue;
        if (rc == 0) waitpid(pid, nullptr, WNOHANG);
    }
}

// The sweep may change errno, which would confuse the code the signal interrupted, so it is put
// back before the earlier handler is called. That handler is called in the form its SA_SIGINFO
// flag asks for.
void onChildEnded(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    reapEndedChildren();
    errno = savedErrno;
    if (gPreviousAction.sa_flags & SA_SIGINFO) {
        if (gPreviousAction.sa_sigaction) gPreviousAction.sa_sigaction(signal, info, context);
    } else if (gPreviousAction.sa_handler != SIG_DFL && gPreviousAction.sa_handler != SIG_IGN) {
        gPreviousAction.sa_handler(signal);
    }
}

// The static initialiser runs once, even with several threads calling. When children are reaped
// automatically no handler is set, and slots are freed by the sweeps in WinExec and
// reserveChildSlot, where waitid then reports ECHILD.
void installReaper() {
    static const bool installed = [] {
        struct sigaction previous {};
        sigaction(SIGCHLD, nullptr, &previous);
        const bool autoReaped =
            (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) ||
            (previous.sa_flags & SA_NOCLDWAIT);
        if (autoReaped) return true;  // the kernel already leaves no zombies
        gPreviousAction = previous;
        struct sigaction action {};
        action.sa_sigaction = onChildEnded;
        sigemptyset(&action.sa_mask);
        const bool previousHandles =
            (previous.sa_flags & SA_SIGINFO) || previous.sa_handler != SIG_DFL;
        // An earlier handler goes on getting stop notices if it had asked for them; with none
        // before, only ended children raise the signal. SA_RESTART keeps interrupted system calls
        // from failing with EINTR where the system can restart them.
        action.sa_flags = SA_SIGINFO | SA_RESTART |
                          (previousHandles ? (previous.sa_flags & SA_NOCLDSTOP) : SA_NOCLDSTOP);
        return sigaction(SIGCHLD, &action, nullptr) == 0;
    }();
    (void)installed;
}

// The exchange from 0 to -1 keeps two threads from getting the same slot. If the first pass finds
// all 1024 taken, one sweep frees those of ended children and a second pass tries again. The
// caller must later store the pid, or 0 if the start failed.
std::atomic<pid_t>* reserveChildSlot() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (auto& slot : gChildren) {
            pid_t expected = 0;
            if (slot.compare_exchange_strong(expected, -1)) return &slot;
        }
        reapEndedChildren();
    }
    return nullptr;
}

// --- Spawning ----------------------------------------------------------------------------------

class SpawnSettings {
public:
    // Each step runs only if the one before succeeded, and the have flags record what was
    // initialised, so the destructor destroys just that.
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
        // Session, mask and default signals are separate flags: without them the values set above
        // would be ignored. Descriptors 0 to 2 stay as they are here.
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
    // A copy would destroy the same spawn objects a second time.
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

// Folds only A to Z, whatever the locale; bytes outside ASCII must match exactly.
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

void noSessionBusOnOurBehalf() {
    // A variable that is set but empty counts as unset, which is why setenv below is told to
    // overwrite.
    if (const char* bus = std::getenv(kSessionBus); bus && *bus) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat st {};
        const std::string userBus = std::string(runtime) + "/bus";
        // With the user's bus socket in place the environment is left alone.
        if (stat(userBus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
    }
    // The flag is raised only once the variable is really set, since childEnvironment removes it
    // on the strength of that flag. Changing the environment is not safe while other threads read
    // it, so this belongs before any are started.
    if (setenv(kSessionBus, kNoBus, 1) == 0) gSessionBusHidden = true;
}

std::string ownDirectory() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no NUL and cuts a long path silently, so a result that fills all 4096 bytes is
    // taken as cut off. An empty result makes searchDirectories leave the bar's directory out.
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
        // The entry is never empty, as searchDirectories keeps only those beginning with '/', so
        // back() is valid; an entry "/" gives "/name", not "//name".
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
        const int error = checkExecutable(candidate);
        if (error == 0) return {candidate, 0};
        // As execvp does: a match that cannot be run is remembered and the search goes on.
        if (error == kAccessDenied) denied = true;
    }
    // A match that could not be run outweighs not found; other errors, such as a PATH directory
    // that does not exist, end up as 2.
    return {{}, denied ? kAccessDenied : kFileNotFound};
}

PosixKernel::PosixKernel(MaximizeWindow maximize, std::string barDirectory, std::string moduleName,
                         FirstCopy firstCopy)
    : maximize_(std::move(maximize)),
      barDirectory_(std::move(barDirectory)),
      moduleName_(std::move(moduleName)),
      firstCopy_(std::move(firstCopy)) {}

PosixKernel::~PosixKernel() = default;

int PosixKernel::WinExec(const std::string& commandLine, int showCode) {
    const std::vector<std::string> arguments = splitCommandLine(commandLine);
    if (arguments.empty()) return kFileNotFound;
    const ProgramLookup program = findProgram(arguments.front(), barDirectory_);
    if (program.error != 0) return program.error;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnSettings settings;
    if (!settings.ok()) return kOutOfMemory;
    installReaper();
    // Reserved before the child exists, so a full table refuses the start instead of leaving a
    // running child unrecorded.
    std::atomic<pid_t>* slot = reserveChildSlot();
    if (slot == nullptr) return kOutOfMemory;

    std::vector<char*> env = childEnvironment();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.path.c_str(), settings.actions(),
                               settings.attributes(), argv.data(), env.data());
    if (rc != 0) {
        slot->store(0);
        // posix_spawn returns its error number, so errno is not consulted.
        return windowsError(rc);
    }
    slot->store(pid);
    // It may have ended before its slot was filled, and the handler then passed it by.
    reapEndedChildren();

    if (showCode == SW_SHOWMAXIMIZED && maximize_) maximize_(pid);
    return 32 + pid % 32000;
}

int PosixKernel::GetModuleHandle(const std::string& fileName) {
    return equalsIgnoringCase(fileName, moduleName_) ? kModuleHandle : 0;
}

int PosixKernel::GetModuleUsage(int module) {
    if (module != kModuleHandle) return 0;
    return !firstCopy_ || firstCopy_() ? 1 : 2;
}

// The lookup uses the kernel's own bar directory, so it agrees with the one WinExec then repeats.
// Only a failed lookup leads to the terminal; a program that is found but fails to start returns
// its error.
int PosixShellService::Shell(const std::string& program, int showCode) {
    const std::vector<std::string> arguments = splitCommandLine(program);
    if (!arguments.empty() && findProgram(arguments.front(), kernel_.barDirectory()).error == 0) {
        return kernel_.WinExec(program, showCode);
    }
    std::string terminal = "x-terminal-emulator";
    if (const char* chosen = std::getenv("KSWRITE_TERMINAL");
        chosen && !splitCommandLine(chosen).empty()) {
        terminal = chosen;
    }
    return kernel_.WinExec(terminal, showCode);
}

void PosixProgram::End() {
    // _exit skips the flushing that exit does, so output still buffered in stdio would otherwise
    // be lost.
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace ks::platform::posix
