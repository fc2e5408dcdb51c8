// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp1252.h"

#include <QList>

namespace ks::cp1252 {

namespace {
// 0x80..0x9F; the rest of the upper half equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};
}  // namespace

// The 32 bytes from 0x80 index the table by their distance from 0x80, so 0x92 reads kHigh[18],
// U+2019. Every other byte is its own code point.
char32_t toUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
    return byte;
}

int fromUnicode(char32_t cp) {
    // Code points 0x80 to 0x9F miss this shortcut and find no match in the table, so they give -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return 0x80 + i;
    return -1;
}

QString toQString(const std::string& bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (unsigned char b : bytes) {
        char32_t cp = toUnicode(b);
        // A zero from toUnicode means an undefined byte unless the byte itself is NUL, which stays
        // a NUL.
        if (cp == 0 && b != 0) cp = kPlaceholder;
        out.append(QString::fromUcs4(&cp, 1));
    }
    return out;
}

std::string fromQString(const QString& text) {
    std::string out;
    // Going by whole code points makes a surrogate pair one '?' and not two.
    for (char32_t cp : text.toUcs4()) {
        const int b = fromUnicode(cp);
        out.push_back(static_cast<char>(b < 0 ? '?' : b));
    }
    return out;
}

}  // namespace ks::cp1252
