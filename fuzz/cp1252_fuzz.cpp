// SPDX-License-Identifier: GPL-3.0-or-later
// The cp1252 conversions. Every defined byte goes to Unicode and back to itself (checked in
// full on the first input); any code point converts to -1 or to a byte that maps back to it;
// bytes survive a trip through QString (undefined ones come back as '?'); and any UTF-16 text
// gives one byte per character, each '?' or the character itself.
//
// Input: the bytes as cp1252 text, the same bytes as little-endian 32-bit code points and as
// UTF-16 code units (lone surrogates included).

#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "platform/cp1252.h"

namespace cp = ks::cp1252;

namespace {

bool undefinedByte(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

void everyByte() {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t u = cp::toUnicode(byte);
        if (undefinedByte(byte)) {
            KS_FUZZ_CHECK(u == 0, "an undefined byte maps to 0");
            continue;
        }
        KS_FUZZ_CHECK(cp::fromUnicode(u) == b, "a defined byte round-trips");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool checked = (everyByte(), true);
    (void)checked;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const QString text = cp::toQString(bytes);
    KS_FUZZ_CHECK(text.toUcs4().size() == static_cast<qsizetype>(size), "one character per byte");
    std::string expected = bytes;
    for (char& c : expected)
        if (undefinedByte(static_cast<unsigned char>(c))) c = '?';
    KS_FUZZ_CHECK(cp::fromQString(text) == expected, "bytes survive a trip through QString");

    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const char32_t cp = static_cast<char32_t>(data[i] | data[i + 1] << 8 | data[i + 2] << 16 |
                                                  static_cast<std::uint32_t>(data[i + 3]) << 24);
        const int b = cp::fromUnicode(cp);
        KS_FUZZ_CHECK(b >= -1 && b <= 255, "fromUnicode gives -1 or a byte");
        if (b >= 0)
            KS_FUZZ_CHECK(cp::toUnicode(static_cast<unsigned char>(b)) == cp,
                          "the byte of a code point maps back to it");
    }

    QString utf16;
    for (std::size_t i = 0; i + 2 <= size; i += 2)
        utf16.append(QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8)));
    const auto ucs4 = utf16.toUcs4();
    const std::string out = cp::fromQString(utf16);
    KS_FUZZ_CHECK(out.size() == static_cast<std::size_t>(ucs4.size()), "one byte per character");
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b != '?')
            KS_FUZZ_CHECK(cp::toUnicode(b) == static_cast<char32_t>(ucs4[i]),
                          "each byte is its character");
    }
    return 0;
}
