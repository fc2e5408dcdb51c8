// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_insertion/picture.h"

#include <vector>

namespace ks::text_insertion {

namespace {

constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
constexpr const char* kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
constexpr std::string_view kAmPm = "AM/PM";

struct Token {
    enum Kind { Literal, Hour, Minute, Month, Day, Year, AmPm } kind = Literal;
    int width = 0;     // run length of the letter
    std::string text;  // Literal
};

// Splits the picture from left to right in one pass. The only state carried between tokens is
// afterHour, which decides whether an m run means minutes or the month.
std::vector<Token> tokenize(std::string_view p) {
    std::vector<Token> out;
    bool afterHour = false;  // an hour token followed by nothing but ':'
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        if (c == '\\') {
            // A backslash at the very end yields an empty literal, since substr may start at the
            // end of the string; the step below is then 1 instead of 2.
            out.push_back({Token::Literal, 0, std::string(p.substr(i + 1, 1))});
            i += i + 1 < p.size() ? 2 : 1;
            afterHour = false;
            continue;
        }
        if (p.substr(i, kAmPm.size()) == kAmPm) {
            out.push_back({Token::AmPm, 0, {}});
            i += kAmPm.size();
            afterHour = false;
            continue;
        }
        if (c == 'h' || c == 'm' || c == 'd' || c == 'y') {
            std::size_t j = i;
            while (j < p.size() && p[j] == c) ++j;
            const int run = static_cast<int>(j - i);
            i = j;
            Token t;
            t.width = run;
            if (c == 'h')
                t.kind = Token::Hour;
            else if (c == 'm')
                t.kind = afterHour && run <= 2 ? Token::Minute : Token::Month;
            else if (c == 'd')
                t.kind = Token::Day;
            else
                t.kind = Token::Year;
            // In "h:mm AM/PM, m/d/yy" the h sets the flag, the colon keeps it and mm becomes the
            // minute, which clears it, so the later m is the month. Because nothing needs to stand
            // between them, "hmm" reads as hour and minute too.
            afterHour = t.kind == Token::Hour;
            out.push_back(std::move(t));
            continue;
        }
        out.push_back({Token::Literal, 0, std::string(1, c)});
        if (c != ':') afterHour = false;
        ++i;
    }
    return out;
}

// Pads with zeros on the left but never cuts: number(7, 2) gives "07", number(21, 1) gives "21".
std::string number(int value, int digits) {
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

// Called only for runs of three or more. Each name in both tables has at least three letters, so
// the cut stays inside the string; "May" is the same either way.
std::string name(const char* full, int run) {
    return run == 3 ? std::string(full, 3) : std::string(full);
}

}  // namespace

std::string formatPicture(const platform::DateTime& moment, std::string_view picture) {
    const std::vector<Token> tokens = tokenize(picture);
    // Looked up before any output, because AM/PM usually comes after the hour whose form it
    // changes.
    bool twelveHour = false;
    for (const Token& t : tokens) twelveHour = twelveHour || t.kind == Token::AmPm;

    // 0..11 whatever the clock says: the month modulo 12, without overflow at the ends of int.
    const int month = (moment.month % 12 + 11) % 12;
    // 0 is Sunday. Adding 7 to the remainder brings negative values into range: -1 becomes 6,
    // Saturday.
    const int weekday = ((moment.weekday % 7) + 7) % 7;
    std::string out;
    for (const Token& t : tokens) {
        switch (t.kind) {
            case Token::Literal: out += t.text; break;
            case Token::AmPm: out += moment.hour < 12 ? "AM" : "PM"; break;
            case Token::Hour: {
                int h = moment.hour;
                // Hours 0 and 12 both show as 12, and 13 shows as 1. AM or PM is taken from
                // moment.hour, not from this reduced value.
                if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
                out += number(h, t.width >= 2 ? 2 : 1);
                break;
            }
            // The width is 1 or 2 here, as tokenize reads longer runs as the month: five past is
            // "05" for mm and "5" for m.
            case Token::Minute: out += number(moment.minute, t.width); break;
            case Token::Month:
                if (t.width <= 2)
                    out += number(moment.month, t.width);
                else
                    out += name(kMonths[month], t.width);
                break;
            case Token::Day:
                if (t.width <= 2)
                    out += number(moment.day, t.width);
                else
                    out += name(kWeekdays[weekday], t.width);
                break;
            case Token::Year:
                // A single y also gives two digits: 1957 becomes "57" and 2005 becomes "05".
                out += t.width <= 2 ? number(moment.year % 100, 2) : number(moment.year, 4);
                break;
        }
    }
    return out;
}

}  // namespace ks::text_insertion
