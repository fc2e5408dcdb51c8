// SPDX-License-Identifier: GPL-3.0-or-later
// The DOS path rules on any typed path and any current directory: a typed path comes apart
// into names that stand in it in order, and resolving it against a directory never climbs
// above the drive's root nor leaves "." or ".." behind; it agrees with a plain stack model,
// and the DOS path of the result reads back as the same names.
//
// Input: the typed path, a NUL byte, the names of the current directory separated by "\".

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/dos_names.h"

namespace {

using Names = std::vector<std::string>;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool plainName(const std::string& n) {
    if (n.empty() || n == "." || n == "..") return false;
    for (char c : n)
        if (isSeparator(c)) return false;
    return true;
}

// A resolved directory: the non-empty names between separators, "." and ".." left out.
Names directory(std::string_view s) {
    Names out;
    std::string name;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || isSeparator(s[i])) {
            if (plainName(name)) out.push_back(name);
            name.clear();
        } else {
            name += s[i];
        }
    }
    return out;
}

Names model(const Names& base, const ks::dos::TypedPath& path) {
    Names out = path.rooted ? Names{} : base;
    for (const std::string& n : path.names) {
        if (n == ".") continue;
        if (n == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(n);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string_view typed = input.substr(0, cut);
    const Names base = directory(cut == std::string_view::npos ? "" : input.substr(cut + 1));

    const ks::dos::TypedPath path = ks::dos::parsePath(typed);
    KS_FUZZ_CHECK(path.drive == 0 || (path.drive >= 'a' && path.drive <= 'z'),
                  "a drive is a lower-case letter or none");
    std::size_t from = 0;
    for (const std::string& n : path.names) {
        KS_FUZZ_CHECK(!n.empty(), "no empty names");
        for (char c : n) KS_FUZZ_CHECK(!isSeparator(c), "a name holds no separator");
        const std::size_t at = typed.find(n, from);
        KS_FUZZ_CHECK(at != std::string_view::npos, "the names stand in the typed path, in order");
        from = at + n.size();
    }

    const Names resolved = ks::dos::resolveNames(base, path);
    std::size_t added = 0;
    for (const std::string& n : path.names) added += n != "." && n != "..";
    KS_FUZZ_CHECK(resolved.size() <= (path.rooted ? 0 : base.size()) + added,
                  "no more names than the directory and the path bring");
    for (const std::string& n : resolved)
        KS_FUZZ_CHECK(plainName(n), "a resolved name is plain: no \".\", \"..\", separator");
    KS_FUZZ_CHECK(resolved == model(base, path), "resolving agrees with the stack model");

    const char drive = path.drive ? path.drive : 'c';
    const std::string dos = ks::dos::joinPath(drive, resolved);
    KS_FUZZ_CHECK(dos.size() >= 3 && dos[0] == drive - 'a' + 'A' && dos.substr(1, 2) == ":\\",
                  "a DOS path starts at its drive's root");
    const ks::dos::TypedPath back = ks::dos::parsePath(dos);
    KS_FUZZ_CHECK(back.drive == drive && back.rooted, "a DOS path reads back rooted on its drive");
    KS_FUZZ_CHECK(ks::dos::resolveNames({}, back) == resolved,
                  "a DOS path reads back as its names");
    return 0;
}
