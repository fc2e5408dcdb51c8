// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The POSIX side of the platform: starting programs, the running-copy count, the DOS session
// and ending the program.

#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/posix/command_line.h"

namespace ks::platform::posix {

// Maximizes the first window of the program with this pid (supplied by the X11 layer).
using MaximizeWindow = std::function<void(int pid)>;

// Without a session bus in the environment, the D-Bus library would start one on this
// program's behalf (dbus-launch with its own dbus-daemon) the first time anything asks for
// it, and that bus would outlive the program. This points the process at no bus at all when
// neither DBUS_SESSION_BUS_ADDRESS nor the user's runtime-directory bus is there; programs
// it starts still get the environment as it was. Call it before the toolkit starts.
void noSessionBusOnOurBehalf();

// The directory of the running program (from /proc/self/exe); empty when unknown.
std::string ownDirectory();

// A program name resolved for starting: the path, or a Windows error number below 32.
struct ProgramLookup {
    std::string path;
    int error = 0;
};

// A name holding '/' is taken as given when absolute and refused (2) when relative; a bare name
// is looked for in the absolute entries of PATH, in order, then in barDirectory. The current
// directory and relative or empty PATH entries are never searched. A PATH that is not set at
// all means the system's default path.
ProgramLookup findProgram(const std::string& name, const std::string& barDirectory);

// Whether this copy is the only running bar of its display (the X11 layer answers it).
using FirstCopy = std::function<bool()>;

class PosixKernel final : public Kernel {
public:
    explicit PosixKernel(MaximizeWindow maximize = {}, std::string barDirectory = ownDirectory(),
                         std::string moduleName = "kswrite.exe", FirstCopy firstCopy = {});
    ~PosixKernel() override;
    PosixKernel(const PosixKernel&) = delete;
    PosixKernel& operator=(const PosixKernel&) = delete;

    // Starts the program without a shell, in a session of its own, with only descriptors 0-2
    // and default signal handling. Returns 32 + pid % 32000, or 2, 3, 5, 8, 11 or 31.
    int WinExec(const std::string& commandLine, int showCode) override;
    // A non-zero handle for the bar's own module name (any case), 0 for any other.
    int GetModuleHandle(const std::string& fileName) override;
    // 1 when this copy is the bar of its display (or nothing was given to ask), 2 while
    // another copy is, 0 for an unknown handle.
    int GetModuleUsage(int module) override;

    const std::string& barDirectory() const { return barDirectory_; }

private:
    MaximizeWindow maximize_;
    std::string barDirectory_;
    std::string moduleName_;
    FirstCopy firstCopy_;
};

// The DOS session: "command.com" when a program of that name is found as WinExec finds it,
// otherwise a terminal emulator running the user's shell: the command line in KSWRITE_TERMINAL
// when set and not blank, else x-terminal-emulator.
class PosixShellService final : public ShellService {
public:
    explicit PosixShellService(PosixKernel& kernel) : kernel_(kernel) {}
    int Shell(const std::string& program, int showCode) override;

private:
    PosixKernel& kernel_;
};

class PosixProgram final : public Program {
public:
    // Flushes stdio and ends the process with status 0; no destructor runs.
    [[noreturn]] void End() override;
};

}  // namespace ks::platform::posix
