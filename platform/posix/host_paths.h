// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Host path checks the bar's file system and the stand-in editor's dialogs share.

#include <string>

namespace ks::platform::posix {

// Whether the host directory exists (symlinks followed).
bool isHostDirectory(const std::string& path);

}  // namespace ks::platform::posix
