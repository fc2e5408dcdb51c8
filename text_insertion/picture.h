// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The date formatter of the time/date stamps: a moment and a picture string in, text out.
//   h hh         hour (0-23, or 1-12 when the picture holds AM/PM); hh with a leading zero
//   m mm         after an hour and ':' the minute, otherwise the month number
//   mmm mmmm     English month name, cut to three letters or full
//   d dd         day of the month;  ddd dddd  English weekday name, cut or full
//   yy yyyy      year in two or four digits
//   AM/PM        "AM" before noon, "PM" from noon on
//   \c           the character c itself; any other character stands for itself
// A run of one letter is one token; longer runs than listed read as the longest form.

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ks::text_insertion {

std::string formatPicture(const platform::DateTime& moment, std::string_view picture);

}  // namespace ks::text_insertion
