// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos_names.h"

#include <cstddef>

namespace ks::dos {

namespace {

inline unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The length of the character at s[i] for "?": a whole UTF-8 sequence when one starts there,
// else the single byte, so a name that is not UTF-8 still matches byte by byte.
std::size_t charLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t n = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (n == 1 || i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The code point at s[*i], advancing *i; -1 for bytes that are not well-formed UTF-8
// (overlong forms and surrogates included).
long decode(std::string_view s, std::size_t* i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(*i);
    std::size_t n = 0;
    long cp = 0;
    long least = 0;
    if (lead < 0x80) {
        ++*i;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 1;
        cp = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 2;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 3;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return -1;
    }
    if (*i + n >= s.size()) return -1;
    for (std::size_t k = 1; k <= n; ++k) {
        if ((b(*i + k) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b(*i + k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    *i += n + 1;
    return cp;
}

bool isBlank(long cp) {
    return cp == 0x20 || (cp >= 0x09 && cp <= 0x0D) || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
           cp == 0x205F || cp == 0x3000;
}

}  // namespace

bool matchMask(std::string_view mask, std::string_view name) {
    if (mask == "*.*") return true;
    // Glob with backtracking to the last star only: linear in practice, never exponential.
    std::size_t m = 0, n = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            n += charLength(name, n);
        } else if (m < mask.size() && fold(static_cast<unsigned char>(mask[m])) ==
                                          fold(static_cast<unsigned char>(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            // The star takes one more whole character: ending inside one would let the
            // "?"s after it count its continuation bytes as characters of their own.
            m = starMask + 1;
            starName += charLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

TypedPath parsePath(std::string_view typed) {
    TypedPath p;
    if (typed.size() >= 2 && typed[1] == ':' && isAsciiLetter(typed[0])) {
        p.drive = static_cast<char>(fold(static_cast<unsigned char>(typed[0])));
        typed.remove_prefix(2);
    }
    p.rooted = !typed.empty() && isSeparator(typed[0]);
    std::size_t i = 0;
    while (i < typed.size()) {
        std::size_t j = i;
        while (j < typed.size() && !isSeparator(typed[j])) ++j;
        if (j > i) p.names.emplace_back(typed.substr(i, j - i));
        i = j + 1;
    }
    return p;
}

std::vector<std::string> resolveNames(const std::vector<std::string>& base, const TypedPath& path) {
    std::vector<std::string> out;
    if (!path.rooted) {
        // The base is a directory's names and is trusted only as far as these same rules go.
        for (const std::string& n : base) {
            if (n.empty() || n == ".") continue;
            if (n == "..") {
                if (!out.empty()) out.pop_back();
                continue;
            }
            out.push_back(n);
        }
    }
    for (const std::string& n : path.names) {
        if (n.empty() || n == ".") continue;
        if (n == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(n);
    }
    return out;
}

std::string joinPath(char drive, const std::vector<std::string>& names) {
    std::string s;
    s += static_cast<char>((drive >= 'a' && drive <= 'z') ? drive - ('a' - 'A') : drive);
    s += ":\\";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) s += '\\';
        s += names[i];
    }
    return s;
}

bool nameLess(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool typeableName(std::string_view name) {
    for (std::size_t i = 0; i < name.size();) {
        const long cp = decode(name, &i);
        if (cp < 0x20 || cp == '\\' || (cp >= 0x7F && cp <= 0x9F)) return false;
    }
    return true;
}

bool endsInBlank(std::string_view text) {
    long last = -1;
    for (std::size_t i = 0; i < text.size();) {
        last = decode(text, &i);
        if (last < 0) ++i;
    }
    return isBlank(last);
}

}  // namespace ks::dos
