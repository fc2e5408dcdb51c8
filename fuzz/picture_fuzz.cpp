// SPDX-License-Identifier: GPL-3.0-or-later
// The picture formatter of the date stamps on any picture and any moment. The picture sits in
// a buffer of its own size, so AddressSanitizer stops a read past either end. Checked: the same
// moment and picture give the same text; the text is bounded by the picture; escaped
// characters and pictures without format letters stand for themselves.
//
// Input: one flag byte, seven 32-bit little-endian fields of the moment (year, month, day,
// hour, minute, second, weekday), then the picture. Flag bit 0 clear: the fields are brought
// into the clock's ranges; set: they are taken as they are, which a clock never gives but the
// formatter is written to survive.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "text_insertion/picture.h"

using ks::platform::DateTime;
using ks::text_insertion::formatPicture;

namespace {

constexpr std::size_t kHeader = 1 + 7 * 4;

std::int32_t field(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    std::int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

int inRange(std::int32_t v, int low, int count) {
    return low +
           static_cast<int>(static_cast<std::uint32_t>(v) % static_cast<std::uint32_t>(count));
}

// Longest text one picture byte can give: a month or weekday name ("September") or a year
// taken as it is ("-2147483648").
constexpr std::size_t kMostPerByte = 11;

bool hasFormatLetter(std::string_view picture) {
    return picture.find_first_of("hmdy\\") != std::string_view::npos ||
           picture.find("AM/PM") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader) return 0;
    const bool raw = data[0] & 1;
    std::int32_t f[7];
    for (int i = 0; i < 7; ++i) f[i] = field(data + 1 + 4 * i);
    DateTime moment{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
    if (!raw) {
        moment = {inRange(f[0], 0, 10000), inRange(f[1], 1, 12), inRange(f[2], 1, 31),
                  inRange(f[3], 0, 24),    inRange(f[4], 0, 60), inRange(f[5], 0, 60),
                  inRange(f[6], 0, 7)};
    }

    const std::size_t n = size - kHeader;
    const std::unique_ptr<char[]> buffer(new char[n]);
    std::memcpy(buffer.get(), data + kHeader, n);
    const std::string_view picture(buffer.get(), n);

    const std::string text = formatPicture(moment, picture);
    KS_FUZZ_CHECK(formatPicture(moment, picture) == text, "the same moment gives the same text");
    KS_FUZZ_CHECK(text.size() <= kMostPerByte * n, "the text is bounded by its picture");
    if (!hasFormatLetter(picture))
        KS_FUZZ_CHECK(text == picture, "a picture without format letters stands for itself");

    std::string escaped;
    for (char c : picture) {
        escaped += '\\';
        escaped += c;
    }
    KS_FUZZ_CHECK(formatPicture(moment, escaped) == picture,
                  "escaped characters stand for themselves");
    return 0;
}
