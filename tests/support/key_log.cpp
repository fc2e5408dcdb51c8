// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/key_log.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace ks::test {

std::vector<LoggedKey> readKeyLog(const std::string& path) {
    std::vector<LoggedKey> out;
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    for (std::size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::istringstream line(all.substr(start, nl - start));
        std::string kind, key, mods, text;
        if (!(line >> kind >> key >> mods >> text)) continue;
        if (kind != "press" && kind != "release") continue;
        LoggedKey k{kind == "press", key, mods, {}};
        if (text != "-") {
            std::istringstream cps(text);
            for (std::string cp; std::getline(cps, cp, ',');)
                if (cp.size() > 2) k.text.push_back(std::stoul(cp.substr(2), nullptr, 16));
        }
        out.push_back(std::move(k));
    }
    return out;
}

std::u32string typedText(const std::vector<LoggedKey>& keys) {
    std::u32string out;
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
