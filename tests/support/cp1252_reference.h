// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// cp1252 as the tests expect it, written out from the code page itself and kept apart from the
// table the program is built from, so a wrong entry there fails a test.

#include <string>

namespace ks::test {

// The code point of a cp1252 byte; 0 for the five bytes cp1252 leaves undefined.
inline char32_t cp1252Reference(unsigned char b) {
    // 0x80 to 0x9F; every other byte is the Latin-1 code point of its own value.
    static constexpr char32_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
    };
    return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t{b};
}

// Text of cp1252 bytes as the code points they stand for.
inline std::u32string cp1252Text(const std::string& bytes) {
    std::u32string out;
    for (unsigned char b : bytes) out.push_back(cp1252Reference(b));
    return out;
}

}  // namespace ks::test
