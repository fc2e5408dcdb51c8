// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a Make button makes of its row, and what it says about the result.

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/platform.h"

namespace ks::file_utils {

inline constexpr const char* kDriveInBox =
    "You can't put drive information in this box. Please enter only a directory name.";
inline constexpr const char* kDriveAtButton =
    "You can't and don't need to enter a drive name, just a directory/path name to be created.";
inline constexpr const char* kColonTitle = "Keystrip/Write";

struct Message {
    std::string text;
    platform::MsgBoxStyle style;
    std::string title;
    bool operator==(const Message&) const = default;
};

// The row's drive prefix ("c:\") and the box's text, unchanged. Empty when the text holds a
// colon (pasted: typing one is refused): the drive comes from the row and nowhere else.
std::string mkdirPath(std::string_view prefix, std::string_view text);

// The message for a result of making a directory; none for success and for codes the
// dialog does not name.
std::optional<Message> mkdirMessage(platform::FsResult code);

}  // namespace ks::file_utils
