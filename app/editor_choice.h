// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which editor the bar drives: the one given with --editor, else the one chosen last (kept
// in kswrite/settings.conf under the XDG config directory), else write.exe.

#include <string>

#include "editor_link/profiles.h"

namespace ks::app {

// The settings file: $XDG_CONFIG_HOME/kswrite/settings.conf, or ~/.config/kswrite/... .
std::string settingsFile();

// The editor to drive. A name given on the command line is remembered as the choice.
const editor_link::EditorProfile& chooseEditor(const std::string& fromCommandLine);
// Remembers the choice for the next start.
void rememberEditor(const editor_link::EditorProfile& profile);

// Under a Wayland session, the environment that starts the editor on XWayland, where the bar
// can reach it; programs the bar starts inherit it.
void startOnX11(const editor_link::EditorProfile& profile);

}  // namespace ks::app
