// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/key_sym_map.h"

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
            const KeySlot& s = *slots[next++];
            Keysym lower = 0, upper = 0;
            const bool letter =
                casePair(s.sym[0], &lower, &upper) && lower == s.sym[0] && upper == s.sym[1];
            const std::uint8_t type = letter ? kAlphabetic : kTwoLevel;
            const KeyHead slot{{type, type, type, type}, 1, 2, 2};
            const auto* b = reinterpret_cast<const std::uint8_t*>(&slot);
            out.bytes.insert(out.bytes.end(), b, b + sizeof slot);
            b = reinterpret_cast<const std::uint8_t*>(s.sym);
            out.bytes.insert(out.bytes.end(), b, b + sizeof s.sym);
            out.totalSyms = static_cast<std::uint16_t>(out.totalSyms + 2);
        } else {
            out.bytes.insert(out.bytes.end(), in + at, in + at + len);
            out.totalSyms = static_cast<std::uint16_t>(out.totalSyms + head.syms);
        }
        at += len;
    }
    return out;
}

}  // namespace ks::platform::x11
