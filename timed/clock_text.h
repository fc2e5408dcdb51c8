// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The eight-character 12-hour clock text of the menu bar, and the text built last.

#include <string>

#include "platform/platform.h"

namespace ks::timed {

// Pure: "HH:MM:SS" (24-hour) to the clock text, e.g. "13:15:59" -> " 1:15   ".
std::string clockTextFrom(const std::string& timeOfDay);

class ClockText {
public:
    explicit ClockText(platform::Clock& clock) : clock_(clock) {}
    // Builds the text from the time of day and keeps it as the last clock text.
    std::string build();
    const std::string& last() const { return last_; }

private:
    platform::Clock& clock_;
    std::string last_;
};

}  // namespace ks::timed
