// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page a document is laid out on: what the Page Layout dialog sets, what Print, Go To Page
// and the ruler follow, and what a Write document keeps in its section properties. Lengths are
// in twips (1/1440 inch), the unit Write documents store.
//
// Lengths inside the QTextDocument (block margins, first-line indent, tab positions) are in its
// layout units, 96 to the inch, so one unit is exactly 15 twips: convert with the helpers below.

#include <cmath>

namespace ks::standin {

enum class LengthUnit { Inch, Centimetre };

struct PageLayout {
    // Write's defaults: US Letter, 1" top and bottom, 1.25" left and right, pages from 1.
    int pageWidth = 12240;
    int pageHeight = 15840;
    int leftMargin = 1800;
    int rightMargin = 1800;
    int topMargin = 1440;
    int bottomMargin = 1440;
    int firstPage = 1;
    LengthUnit unit = LengthUnit::Inch;

    bool operator==(const PageLayout&) const = default;
};

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerLayoutUnit = 15;

inline double layoutFromTwips(int twips) {
    return static_cast<double>(twips) / kTwipsPerLayoutUnit;
}
inline int twipsFromLayout(double units) {
    return static_cast<int>(std::lround(units * kTwipsPerLayoutUnit));
}

}  // namespace ks::standin
