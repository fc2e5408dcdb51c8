// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Captions, scripts and messages are cp1252 bytes; they become Unicode only at the edge.

#include <QString>
#include <string>

namespace ks::cp1252 {

// 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined in cp1252 and map to 0.
char32_t toUnicode(unsigned char byte);

// The cp1252 byte for a code point, or -1 when cp1252 has none.
int fromUnicode(char32_t cp);

// Undefined bytes are shown as this visible placeholder.
inline constexpr char32_t kPlaceholder = U'\u25AF';  // white vertical rectangle

QString toQString(const std::string& bytes);
std::string fromQString(const QString& text);

}  // namespace ks::cp1252
