// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/key_sym_map.h"

#include <algorithm>
#include <cstring>

namespace ks::platform::x11 {

namespace {

// A key's head in the request: its type per group, group count, width, keysym count.
struct KeyHead {
    std::uint8_t type[4];
    std::uint8_t groups;
    std::uint8_t width;
    std::uint16_t syms;
};
static_assert(sizeof(KeyHead) == 8);

// The extension's standard key types.
constexpr std::uint8_t kTwoLevel = 1, kAlphabetic = 2;

}  // namespace

std::optional<KeySymMap> writeKeySymMap(const std::uint8_t* in, std::size_t size, Keycode first,
                                        int count, const std::vector<KeySlot*>& slots) {
    KeySymMap out;
    std::size_t at = 0;
    std::size_t next = 0;  // into slots
    for (int k = 0; k < count; ++k) {
        KeyHead head{};
        if (at + sizeof head <= size) std::memcpy(&head, in + at, sizeof head);
        const std::size_t len = sizeof head + 4 * std::size_t{head.syms};
        if (at + len > size) return std::nullopt;
        if (next < slots.size() && slots[next]->code == first + k) {
            // The keycode's slots, by group; it gets as many groups as its last bound one.
            Keysym syms[kMaxGroups][2] = {};
            int groups = 1;
            for (; next < slots.size() && slots[next]->code == first + k; ++next) {
                const KeySlot& s = *slots[next];
                if (s.group >= kMaxGroups) continue;
                syms[s.group][0] = s.sym[0];
                syms[s.group][1] = s.sym[1];
                if (s.sym[0] != 0 || s.sym[1] != 0) groups = std::max(groups, s.group + 1);
            }
            KeyHead slot{{kTwoLevel, kTwoLevel, kTwoLevel, kTwoLevel},
                         static_cast<std::uint8_t>(groups),
                         2,
                         static_cast<std::uint16_t>(2 * groups)};
            for (int g = groups - 1; g >= 0; --g) {
                Keysym lower = 0, upper = 0;
                const bool letter = casePair(syms[g][0], &lower, &upper) && lower == syms[g][0] &&
                                    upper == syms[g][1];
                slot.type[g] = letter ? kAlphabetic : kTwoLevel;
            }
            // The types of groups the key does not have: the first group's, as one group has.
            for (int g = groups; g < kMaxGroups; ++g) slot.type[g] = slot.type[0];
            const auto* b = reinterpret_cast<const std::uint8_t*>(&slot);
            out.bytes.insert(out.bytes.end(), b, b + sizeof slot);
            for (int g = 0; g < groups; ++g) {
                b = reinterpret_cast<const std::uint8_t*>(syms[g]);
                out.bytes.insert(out.bytes.end(), b, b + sizeof syms[g]);
            }
            out.totalSyms = static_cast<std::uint16_t>(out.totalSyms + 2 * groups);
        } else {
            out.bytes.insert(out.bytes.end(), in + at, in + at + len);
            out.totalSyms = static_cast<std::uint16_t>(out.totalSyms + head.syms);
        }
        at += len;
    }
    return out;
}

}  // namespace ks::platform::x11
