// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pure rules of DOS names and paths, shared by the bar's file system and the stand-in editor.

#include <string>
#include <string_view>
#include <vector>

namespace ks::dos {

// Whether a whole file name matches a DOS mask: "*" any run of characters, "?" any one,
// ASCII letters compared without case, every other byte exactly; "*.*" matches every name.
bool matchMask(std::string_view mask, std::string_view name);

// A typed path taken apart: "C:\DOCS\..\A", "docs/a", "\x", "d:".
struct TypedPath {
    char drive = 0;                  // lower-case letter, 0 when none was typed
    bool rooted = false;             // starts at the drive's root ("\" or "/" after the drive)
    std::vector<std::string> names;  // as typed, "." and ".." included, empty names dropped
};
TypedPath parsePath(std::string_view typed);

// The names below a drive's root that a typed path reaches from base (the names of the
// directory it is relative to; ignored when rooted): "." stays, ".." goes up one and never
// above the root.
std::vector<std::string> resolveNames(const std::vector<std::string>& base, const TypedPath& path);

// The DOS path of names below drive's root: "C:\" for none, else "C:\A\B".
std::string joinPath(char drive, const std::vector<std::string>& names);

// The order of directory listings: ASCII letters folded first, then the bytes themselves, so
// that names differing only in case still come in one stable order.
bool nameLess(std::string_view a, std::string_view b);
// Whether two names are the same name to DOS (equal but for ASCII case).
bool sameName(std::string_view a, std::string_view b);

// Whether a name can be typed as part of a DOS path and reach the same name: valid UTF-8,
// with no "\" (a separator when read back) and no control character (C0, DEL, C1), which
// would arrive as keys such as Enter or Tab, or not at all.
bool typeableName(std::string_view name);
// Whether text ends in a blank that a text box trims: ASCII space or a Unicode space.
bool endsInBlank(std::string_view text);

}  // namespace ks::dos
