// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_insertion/picture.h"

#include <gtest/gtest.h>

#include <climits>

namespace ks::text_insertion {
namespace {

using platform::DateTime;

// Monday 21 October 1957, 11:30 a.m.
constexpr DateTime kSample{1957, 10, 21, 11, 30, 0, 1};

DateTime at(int hour, int minute) {
    DateTime m = kSample;
    m.hour = hour;
    m.minute = minute;
    return m;
}

struct Case {
    DateTime moment;
    const char* picture;
    const char* text;
};

TEST(Picture, Cases) {
    const DateTime jan5{2004, 1, 5, 9, 5, 0, 1};
    const DateTime may5{2004, 5, 5, 9, 5, 0, 3};
    const DateTime y2k{2000, 2, 29, 14, 0, 0, 2};
    const DateTime thursday{2004, 1, 8, 9, 5, 0, 4};
    const Case cases[] = {
        // Hours: 0-23 without AM/PM, 1-12 with it.
        {at(23, 30), "h:mm AM/PM", "11:30 PM"},
        {at(23, 30), "h:mm", "23:30"},
        {at(0, 5), "h:mm AM/PM", "12:05 AM"},
        {at(0, 5), "h:mm", "0:05"},
        {at(12, 0), "h:mm AM/PM", "12:00 PM"},
        {at(12, 0), "h:mm", "12:00"},
        {at(11, 59), "h:mm AM/PM", "11:59 AM"},
        {at(13, 1), "h:mm AM/PM", "1:01 PM"},
        {at(9, 5), "h:mm AM/PM", "9:05 AM"},
        {at(9, 5), "hh:mm", "09:05"},
        // AM/PM anywhere in the picture makes the hour 12-hour.
        {at(15, 0), "AM/PM h", "PM 3"},
        // "m" is the minute only after an hour and ':'.
        {at(9, 5), "h:m", "9:5"},
        {jan5, "m/d/yy", "1/5/04"},
        {jan5, "d/m/yy", "5/1/04"},
        {jan5, "mmm\\.\\ d, yyyy", "Jan. 5, 2004"},
        {jan5, "d mmmm yyyy", "5 January 2004"},
        {jan5, "mm/dd", "01/05"},
        {jan5, "h:mmmm", "9:January"},  // a run of four is the month name, never two "mm"
        {may5, "mmm\\.\\ d, yyyy", "May. 5, 2004"},
        {y2k, "m/d/yy", "2/29/00"},
        {y2k, "yyyy", "2000"},
        {thursday, "ddd\\.\\ ", "Thu. "},
        {thursday, "dddd", "Thursday"},
        {kSample, "dddd, mmmm d, yyyy  h:mm AM/PM", "Monday, October 21, 1957  11:30 AM"},
        {kSample, "mmmm d, yyyy  h:mm AM/PM", "October 21, 1957  11:30 AM"},
        // Escapes take the next character as it stands, letters too.
        {kSample, "\\h\\m\\d\\y\\\\", "hmdy\\"},
        {kSample, "", ""},
        // A month the clock never gives still names one: the month modulo 12.
        {DateTime{2004, -12, 5, 9, 5, 0, 1}, "mmmm", "December"},
        {DateTime{2004, INT_MAX, 5, 9, 5, 0, 1}, "mmm", "Jul"},
        {DateTime{2004, INT_MIN, 5, 9, 5, 0, 1}, "mmm", "Apr"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatPicture(c.moment, c.picture), c.text) << c.picture;
}

TEST(Picture, EnglishNames) {
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    const char* days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                          "Thursday", "Friday", "Saturday"};
    DateTime m = kSample;
    for (int i = 0; i < 12; ++i) {
        m.month = i + 1;
        EXPECT_EQ(formatPicture(m, "mmmm"), months[i]);
        EXPECT_EQ(formatPicture(m, "mmm"), std::string(months[i], 3));
    }
    for (int i = 0; i < 7; ++i) {
        m.weekday = i;
        EXPECT_EQ(formatPicture(m, "dddd"), days[i]);
        EXPECT_EQ(formatPicture(m, "ddd"), std::string(days[i], 3));
    }
}

}  // namespace
}  // namespace ks::text_insertion
