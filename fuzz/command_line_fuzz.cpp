// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows command-line splitter and its inverse on any bytes: the arguments of a line,
// quoted again (by joinCommandLine, and by a quoter of this file that quotes everything) and
// split again, are the same arguments; any list of arguments survives a join and a split.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/posix/command_line.h"

using ks::platform::posix::joinCommandLine;
using ks::platform::posix::splitCommandLine;

namespace {

using Args = std::vector<std::string>;

// The quoting every Windows program understands: each argument in quotes, a quote as \",
// backslashes doubled where a quote follows them.
std::string quoteAll(const Args& args) {
    std::string out;
    for (const std::string& a : args) {
        if (!out.empty()) out += ' ';
        out += '"';
        std::size_t backslashes = 0;
        for (char c : a) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            out += c;
        }
        out.append(backslashes * 2, '\\');
        out += '"';
    }
    return out;
}

// Without quotes a line is its blank-separated words, backslashes and all.
Args words(std::string_view line) {
    Args out;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size()) return out;
        const std::size_t end = line.find_first_of(" \t", i);
        out.emplace_back(line.substr(i, end == std::string_view::npos ? end : end - i));
        i = end == std::string_view::npos ? line.size() : end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);

    const Args args = splitCommandLine(line);
    KS_FUZZ_CHECK(splitCommandLine(joinCommandLine(args)) == args,
                  "split, joined and split again gives the same arguments");
    KS_FUZZ_CHECK(splitCommandLine(quoteAll(args)) == args,
                  "split, quoted and split again gives the same arguments");
    if (line.find('"') == std::string::npos)
        KS_FUZZ_CHECK(args == words(line), "a line without quotes is its words");

    // The same bytes as a list of arguments, cut at NUL bytes.
    Args list;
    if (size > 0) {
        std::size_t start = 0;
        while (true) {
            const std::size_t end = line.find('\0', start);
            list.push_back(line.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    const std::string joined = joinCommandLine(list);
    KS_FUZZ_CHECK(splitCommandLine(joined) == list, "any arguments survive a join and a split");
    KS_FUZZ_CHECK(splitCommandLine(quoteAll(list)) == list,
                  "any arguments survive quoting and a split");
    return 0;
}
