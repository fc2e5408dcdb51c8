// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/key_log.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace ks::test {

namespace {

// The key lines among the complete lines of text; what follows the last newline is left.
void parseLines(const std::string& all, std::vector<LoggedKey>& out, std::size_t* end) {
    std::size_t start = 0;
    // Each pass takes one line that ends in '\n' and then moves start past it. When no newline is
    // left, start is the offset of the unfinished tail, which the caller gets through end:
    // "ab\ncd" gives 3.
    for (std::size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::istringstream line(all.substr(start, nl - start));
        std::string kind, key, mods, text;
        if (!(line >> kind >> key >> mods >> text)) continue;
        if (kind != "press" && kind != "release") continue;
        LoggedKey k{kind == "press", key, mods, {}};
        if (text != "-") {
            std::istringstream cps(text);
            // The two characters of "U+" are cut off and the rest is read as hex, so
            // "U+0041,U+20AC" becomes 0x41 and 0x20AC.
            for (std::string cp; std::getline(cps, cp, ',');)
                if (cp.size() > 2) k.text.push_back(std::stoul(cp.substr(2), nullptr, 16));
        }
        out.push_back(std::move(k));
    }
    *end = start;
}

}  // namespace

std::vector<LoggedKey> readKeyLog(const std::string& path) {
    std::vector<LoggedKey> out;
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t end = 0;
    parseLines(all, out, &end);
    return out;
}

KeyLogTail::KeyLogTail(std::string path) : path_(std::move(path)) {
    // Starting at the present end keeps older lines out of next(). If the file cannot be opened,
    // offset_ stays 0 and everything written later is read.
    if (std::FILE* f = std::fopen(path_.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        offset_ = std::ftell(f);
        std::fclose(f);
    }
}

std::vector<LoggedKey> KeyLogTail::next() {
    std::vector<LoggedKey> out;
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (!f) return out;
    std::fseek(f, offset_, SEEK_SET);
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        partial_.append(buf, n);
        // offset_ counts bytes read, not lines parsed; the bytes of an unfinished line wait in
        // partial_ and are not read from the file again.
        offset_ += static_cast<long>(n);
    }
    std::fclose(f);
    std::size_t end = 0;
    parseLines(partial_, out, &end);
    partial_.erase(0, end);
    return out;
}

std::u32string typedText(const std::vector<LoggedKey>& keys) {
    std::u32string out;
    // Releases can carry text too, so adding them would double the characters.
    for (const auto& k : keys)
        if (k.press) out += k.text;
    return out;
}

std::string describe(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%sU+%04X", out.empty() ? "" : " ",
                      static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

}  // namespace ks::test
