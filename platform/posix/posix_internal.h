// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared inside platform/posix/ only: the pieces of starting a program that its services share.

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace ks::platform::posix {

// Windows error numbers of WinExec.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;
constexpr int kOutOfMemory = 8;
constexpr int kNotExecutable = 11;
constexpr int kGeneralFailure = 31;

// The Windows error number of a host errno.
int windowsError(int error);

// The directory part of a path: "/" for a file in the root, empty for a bare name.
std::string parentOf(const std::string& path);

// The environment for a started program: ours, without what was set for this process only.
std::vector<char*> childEnvironment();

// Children started here (see posix_reaper.cpp).
// Installs the SIGCHLD handler that reaps them, once.
void installReaper();
// A free slot, marked as a start under way; nullptr when every slot is taken.
std::atomic<pid_t>* reserveChildSlot();
// Reaps every recorded child that has ended. Async-signal-safe.
void reapEndedChildren();

}  // namespace ks::platform::posix
