// SPDX-License-Identifier: GPL-3.0-or-later
#include "timed/clock_text.h"

namespace ks::timed {

// "00:05:30" gives "12:05   ": hour 0 shows as 12, and blanks replace the seconds. The resize
// makes the fixed positions valid for shorter input.
std::string clockTextFrom(const std::string& timeOfDay) {
    std::string text = timeOfDay;
    text.resize(8, ' ');
    const int hour = (text[0] - '0') * 10 + (text[1] - '0');
    int shown = hour % 12;
    if (shown == 0) shown = 12;
    text[0] = shown >= 10 ? '1' : ' ';
    text[1] = static_cast<char>('0' + shown % 10);
    text.replace(5, 3, "   ");
    return text;
}

std::string ClockText::build() {
    last_ = clockTextFrom(clock_.TimeOfDay());
    return last_;
}

}  // namespace ks::timed
