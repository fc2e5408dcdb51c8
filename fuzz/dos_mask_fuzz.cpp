// SPDX-License-Identifier: GPL-3.0-or-later
// DOS mask matching against a slow reference written from the rules: "*" any run of
// characters, "?" any one character (a character of a name is a whole UTF-8 sequence where
// one starts, else one byte), ASCII letters without case, every other byte exactly, and "*.*"
// every name. Names are any bytes; masks are what the File Finder's box gives, valid UTF-8.
// (A mask with stray UTF-8 bytes can match inside a name's character, which "any run of
// characters" leaves open; such masks are only checked to run cleanly.)
//
// Input: the mask, a NUL byte, the name.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/dos_names.h"

namespace {

// Longer masks and names than a file system holds only slow the reference down.
constexpr std::size_t kLongest = 300;

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The bytes of the character at s[j]: a well-formed UTF-8 sequence (lead C2..F4 and its
// continuation bytes) or one byte.
std::size_t character(std::string_view s, std::size_t j) {
    const auto lead = static_cast<unsigned char>(s[j]);
    const std::size_t n = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
    if (j + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[j + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// Every (mask position, name position) pair once: whether the rest of the mask matches the
// rest of the name.
bool reference(std::string_view mask, std::string_view name) {
    if (mask == "*.*") return true;
    const std::size_t m = mask.size(), n = name.size();
    // rest[i][j]: mask from i matches name from j.
    std::vector<std::vector<char>> rest(m + 1, std::vector<char>(n + 1, 0));
    rest[m][n] = 1;
    for (std::size_t i = m; i-- > 0;) {
        for (std::size_t j = n + 1; j-- > 0;) {
            if (mask[i] == '*')
                rest[i][j] = rest[i + 1][j] || (j < n && rest[i][j + character(name, j)]);
            else if (j < n && mask[i] == '?')
                rest[i][j] = rest[i + 1][j + character(name, j)];
            else if (j < n && fold(mask[i]) == fold(name[j]))
                rest[i][j] = rest[i + 1][j + 1];
        }
    }
    return rest[0][0];
}

bool validUtf8(std::string_view s) {
    for (std::size_t j = 0; j < s.size();) {
        const std::size_t n = character(s, j);
        if (n == 1 && static_cast<unsigned char>(s[j]) >= 0x80) return false;
        j += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    if (cut == std::string_view::npos) return 0;
    const std::string_view mask = input.substr(0, cut), name = input.substr(cut + 1);
    if (mask.size() > kLongest || name.size() > kLongest) return 0;

    const bool matched = ks::dos::matchMask(mask, name);
    KS_FUZZ_CHECK(ks::dos::matchMask(mask, name) == matched,
                  "the same mask and name, the same answer");
    if (!validUtf8(mask)) return 0;
    KS_FUZZ_CHECK(matched == reference(mask, name), "the matcher agrees with the reference");
    if (mask.find_first_of("*?") == std::string_view::npos)
        KS_FUZZ_CHECK(ks::dos::matchMask(mask, mask), "a mask without wildcards matches itself");
    return 0;
}
