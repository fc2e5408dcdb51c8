// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Command lines as Windows programs receive them: one string, split into arguments by the
// rules of the Microsoft C runtime.

#include <string>
#include <vector>

namespace ks::platform::posix {

// Splits by the Microsoft C runtime rules: blanks and tabs separate arguments (leading ones are
// skipped); double quotes group; 2n backslashes before a quote give n backslashes and the quote
// toggles quoting; 2n+1 give n backslashes and a literal quote; other backslashes are literal;
// "" inside quotes is a literal quote and quoting goes on (the rule of the runtime since 2008);
// an empty quoted argument is kept; an unclosed quote runs to the end of the line.
// The program name is split by the same rules as the arguments.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// The inverse: joins with single blanks, quoting an argument only when it is empty or holds a
// blank, a tab or a quote, so that splitCommandLine(joinCommandLine(v)) == v.
std::string joinCommandLine(const std::vector<std::string>& arguments);

}  // namespace ks::platform::posix
