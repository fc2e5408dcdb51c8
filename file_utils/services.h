// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the File Finder and the Make Directory box reach of the platform.

namespace ks::platform {
class EventPump;
class FileSystem;
class MessageBoxes;
class Screen;
}  // namespace ks::platform

namespace ks::file_utils {

struct Services {
    platform::FileSystem& files;
    platform::MessageBoxes& msg;
    platform::EventPump& pump;  // a search lets the finder's own buttons work while it walks
    platform::Screen& screen;   // where the boxes stand
};

}  // namespace ks::file_utils
