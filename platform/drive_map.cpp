// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/drive_map.h"

#include <cstdlib>
#include <utility>

namespace ks::platform {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

std::vector<std::string> splitHost(std::string_view path) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        if (j > i) names.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return names;
}

}  // namespace

DriveMap DriveMap::standard() {
    DriveMap m;
    m.roots.emplace('c', std::string(1, '/'));
    return m;
}

DriveMap DriveMap::parse(std::string_view list) {
    DriveMap m;
    std::size_t i = 0;
    // At i == size the entry is empty and skipped for want of "="; i then becomes size + 1, which
    // ends the loop.
    while (i <= list.size()) {
        std::size_t j = list.find(',', i);
        if (j == std::string_view::npos) j = list.size();
        const std::string_view entry = list.substr(i, j - i);
        i = j + 1;
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view letter = trim(entry.substr(0, eq));
        const std::string_view dir = trim(entry.substr(eq + 1));
        if (letter.size() != 1) continue;
        const char l = lower(letter[0]);
        if (l < 'a' || l > 'z') continue;
        if (dir.empty() || dir[0] != '/') continue;
        // A letter listed twice keeps its last valid directory.
        m.roots[l] = cleanHostPath(dir);
    }
    return m;
}

DriveMap DriveMap::fromEnvironment() {
    const char* drives = std::getenv("KSWRITE_DRIVES");
    // Only an unset or blank variable gives the standard map; a list without one valid entry gives
    // an empty map.
    if (drives == nullptr || trim(drives).empty()) return standard();
    return parse(drives);
}

const std::string* DriveMap::root(char drive) const {
    const auto it = roots.find(lower(drive));
    return it == roots.end() ? nullptr : &it->second;
}

char DriveMap::driveOf(std::string_view path, std::vector<std::string>* names) const {
    char best = 0;
    std::size_t bestLen = 0;
    for (const auto& [letter, r] : roots) {
        const bool holds =
            r == "/" || path == r ||
            (path.size() > r.size() && path.substr(0, r.size()) == r && path[r.size()] == '/');
        // The slash required after the root keeps /srv/docs from holding /srv/docs2. For equal
        // roots the strict comparison keeps the alphabetically first letter.
        if (holds && (best == 0 || r.size() > bestLen)) {
            best = letter;
            bestLen = r.size();
        }
    }
    if (best != 0 && names != nullptr) {
        const std::string& r = roots.at(best);
        *names = splitHost(r == "/" ? path : path.substr(r.size()));
    }
    return best;
}

std::string cleanHostPath(std::string_view path) {
    std::vector<std::string> out;
    for (std::string& n : splitHost(path)) {
        if (n == ".") continue;
        if (n == "..") {
            // At the root ".." is dropped, so "/../a" becomes "/a".
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(std::move(n));
    }
    return hostPath("/", out);
}

std::string hostPath(const std::string& root, const std::vector<std::string>& names) {
    std::string s = root;
    for (const std::string& n : names) {
        // Root "/" already ends in a slash: "/" and "a" give "/a", "/srv" and "a" give "/srv/a".
        if (s.empty() || s.back() != '/') s += '/';
        s += n;
    }
    return s.empty() ? std::string("/") : s;
}

}  // namespace ks::platform
