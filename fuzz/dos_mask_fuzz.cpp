// DOS mask matching against a slow reference written from the rules: "*" any run of
// characters, "?" any one, ASCII letters without case, every other byte exactly, and "*.*"
// every name.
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
                rest[i][j] = rest[i + 1][j] || (j < n && rest[i][j + 1]);
            else if (j < n && (mask[i] == '?' || fold(mask[i]) == fold(name[j])))
                rest[i][j] = rest[i + 1][j + 1];
        }
    }
    return rest[0][0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    if (cut == std::string_view::npos) return 0;
    const std::string_view mask = input.substr(0, cut), name = input.substr(cut + 1);
    if (mask.size() > kLongest || name.size() > kLongest) return 0;

    const bool matched = ks::dos::matchMask(mask, name);
    KS_FUZZ_CHECK(matched == reference(mask, name), "the matcher agrees with the reference");
    if (mask.find_first_of("*?") == std::string_view::npos)
        KS_FUZZ_CHECK(ks::dos::matchMask(mask, mask), "a mask without wildcards matches itself");
    return 0;
}
