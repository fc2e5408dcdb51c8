// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_utils/mkdir_rules.h"

#include "platform/file_system.h"

namespace ks::file_utils {

std::string mkdirPath(std::string_view prefix, std::string_view text) {
    if (text.find(':') != std::string_view::npos) return {};
    return std::string(prefix) + std::string(text);
}

std::optional<Message> mkdirMessage(platform::FsResult code) {
    using namespace platform;
    switch (code) {
        case FsResult::PathAccess:
            return Message{"That directory name already exists on this disk.",
                           MsgBoxStyle::Exclamation, "A lucky break!"};
        case FsResult::PathNotFound:
        case FsResult::DiskNotReady:
        case FsResult::DeviceUnavailable:
        // A refusal by the file system is no "already exists", and no success either.
        case FsResult::PermissionDenied:
            return Message{
                "Can't make this path or find a directory. Is it spelled correctly? "
                "Is the drive door closed? Is there a disk in the drive?",
                MsgBoxStyle::Exclamation, "A slight problem..."};
        case FsResult::DiskFull:
            return Message{"The disk is full.", MsgBoxStyle::Critical, "This is a problem."};
        // A code added to FsResult later stays silent until it gets a case above.
        default: return std::nullopt;
    }
}

}  // namespace ks::file_utils
