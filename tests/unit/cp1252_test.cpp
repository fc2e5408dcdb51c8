// SPDX-License-Identifier: GPL-3.0-or-later
// The program's cp1252 table against the code page as written out in the test support.
#include "platform/cp1252.h"

#include <gtest/gtest.h>

#include "tests/support/cp1252_reference.h"

namespace {

TEST(Cp1252, EveryByteMapsAsTheCodePageSays) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<unsigned char>(b);
        const char32_t want = ks::test::cp1252Reference(byte);
        EXPECT_EQ(static_cast<std::uint32_t>(ks::cp1252::toUnicode(byte)),
                  static_cast<std::uint32_t>(want));
        if (want != 0 || b == 0) {
            EXPECT_EQ(ks::cp1252::fromUnicode(want), b);
        }
    }
}

TEST(Cp1252, CodePointsOutsideItHaveNoByte) {
    // Beside cp1252's own: the long s next to 0x9E's z caron, Latin-1's C1 controls that
    // cp1252 replaces, a mathematical sign, the placeholder.
    for (const char32_t cp : {U'\u017F', U'\u0080', U'\u009E', U'\u2200', ks::cp1252::kPlaceholder})
        EXPECT_EQ(ks::cp1252::fromUnicode(cp), -1) << static_cast<std::uint32_t>(cp);
}

}  // namespace
