// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Forms are laid out in twips; the screen shows 15 twips to a pixel.

#include <QRect>
#include <cmath>

namespace ks::units {

inline constexpr int kTwipsPerPixel = 15;

inline int px(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}
inline int twips(int pixels) { return pixels * kTwipsPerPixel; }

// Edges are converted separately so neighbours that meet in twips meet in pixels.
inline QRect rect(int left, int top, int width, int height) {
    const int l = px(left), t = px(top);
    return QRect(l, t, px(left + width) - l, px(top + height) - t);
}

}  // namespace ks::units
