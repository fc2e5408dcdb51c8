// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the key log of the stand-in editor and the key receiver:
//   press <key> <mods> <text>  /  release <key> <mods> <text>
// with <text> as U+XXXX code points joined by ',' or "-".

#include <string>
#include <vector>

namespace ks::test {

struct LoggedKey {
    bool press = false;
    std::string key;
    std::string mods;  // "Ctrl+Alt+Shift" style, "-" for none
    std::u32string text;
};

// The key lines of the log (other lines are skipped); a partly written last line is left out.
std::vector<LoggedKey> readKeyLog(const std::string& path);

// The key lines written to a log from a point on, read as they come: each call reads only what
// was written since the last, so polling a long log costs what it adds.
class KeyLogTail {
public:
    // From the log's end as it is now (its start when it does not exist yet).
    explicit KeyLogTail(std::string path);
    // The key lines completed since the last call.
    std::vector<LoggedKey> next();

private:
    std::string path_;
    long offset_ = 0;
    std::string partial_;  // a line not yet ended
};

// The text of the key presses, in order.
std::u32string typedText(const std::vector<LoggedKey>& keys);

// "U+20AC" style rendering, for messages.
std::string describe(const std::u32string& text);

}  // namespace ks::test
