// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix/command_line.h"

namespace ks::platform::posix {

namespace {

// Turns a Windows-style command line into arguments and back. The splitter walks the text once
// with a single index and keeps its quoting state within one argument, so each argument starts
// unquoted. The joiner adds just the quotes and backslashes that the splitter takes off again, so
// a change to the blank or backslash rules on one side needs its match on the other.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    const std::size_t n = commandLine.size();
    std::size_t i = 0;
    while (true) {
        while (i < n && isBlank(commandLine[i])) ++i;
        if (i == n) break;

        std::string argument;
        bool quoted = false;
        while (i < n) {
            const char c = commandLine[i];
            if (c == '\\') {
                std::size_t backslashes = 0;
                while (i < n && commandLine[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                if (i < n && commandLine[i] == '"') {
                    // Three backslashes and a quote: 3 / 2 leaves one backslash, and the odd one
                    // makes the quote literal, so it is consumed here without toggling.
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                    // An even count leaves the quote to the next round, where it toggles.
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (c == '"') {
                // Within quotes, a""b gives a"b: both quotes are consumed and quoting stays on.
                if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else if (isBlank(c) && !quoted) {
                break;
            } else {
                argument += c;
                ++i;
            }
        }
        // Pushed even when empty, since a bare "" toggles twice and adds no character, yet counts
        // as an argument.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

namespace {

void appendQuoted(std::string& out, const std::string& argument) {
    const bool needsQuotes =
        argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
    if (!needsQuotes) {
        // Backslashes are literal unless a quote follows, and none does here.
        out += argument;
        return;
    }
    out += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Two for each pending backslash and one for the quote: a single backslash before a
            // quote becomes three, which the splitter halves back to one.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Doubled, so that the closing quote stays a quote.
    out.append(backslashes * 2, '\\');
    out += '"';
}

}  // namespace

std::string joinCommandLine(const std::vector<std::string>& arguments) {
    std::string out;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) out += ' ';
        appendQuoted(out, arguments[i]);
    }
    return out;
}

}  // namespace ks::platform::posix
