// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drive letters mapped to host directories: C: is / unless KSWRITE_DRIVES
// ("c=/srv/docs,a=/media/usb") gives the map. Pure: nothing here touches the disk.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ks::platform {

struct DriveMap {
    std::map<char, std::string> roots;  // lower-case letter -> absolute host directory, cleaned

    static DriveMap standard();
    // Entries that are not "letter=absolute dir" are skipped; blanks around either side are
    // dropped and the directory is cleaned ("/media/usb/" -> "/media/usb").
    static DriveMap parse(std::string_view list);
    // KSWRITE_DRIVES when set and not blank, else the standard map.
    static DriveMap fromEnvironment();

    // The host directory of a drive (any case), or null when it is not mapped.
    const std::string* root(char drive) const;
    // The drive whose root holds hostPath (absolute and clean), the longest root winning, with
    // the names below that root; 0 when none does.
    char driveOf(std::string_view hostPath, std::vector<std::string>* names = nullptr) const;
};

// An absolute path with "//", "." and ".." resolved lexically and no trailing "/" ("/" stays).
std::string cleanHostPath(std::string_view path);

// The host path of names below root.
std::string hostPath(const std::string& root, const std::vector<std::string>& names);

}  // namespace ks::platform
