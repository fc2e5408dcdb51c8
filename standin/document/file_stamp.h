// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file as a document last saw it: device, inode, size and modification time, seen through a
// symlink. A save that finds another stamp under the name knows another program or user has
// replaced, rewritten or retargeted it (see formats/save_guard.h, which takes stamps).

#include <cstdint>

namespace ks::standin {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

}  // namespace ks::standin
