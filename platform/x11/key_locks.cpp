// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/key_locks.h"

namespace ks::platform::x11 {

Locks Locks::of(std::uint8_t lockedMods, std::uint8_t lockedGroup, std::uint8_t kept) {
    Locks l;
    l.userMods = lockedMods;
    l.clearMods = static_cast<std::uint8_t>(lockedMods & kLevelLocks & ~kept);
    l.userGroup = lockedGroup;
    l.clearGroup = lockedGroup != 0;
    return l;
}

LockNote makeNote(std::uint32_t window, std::uint32_t serverTime, const Locks& locks) {
    return {kNoteTag,
            window,
            serverTime,
            locks.clearMods,
            locks.userMods,
            locks.clearGroup ? 1u : 0u,
            locks.clearGroup ? locks.userGroup : 0u};
}

std::optional<Locks> noteLocks(const LockNote& note, std::uint8_t kept) {
    const std::uint32_t clear = note[3], user = note[4], clearGroup = note[5], userGroup = note[6];
    const auto clearable = static_cast<std::uint8_t>(kLevelLocks & ~kept);
    const bool valid = tagged(note) && clear < 256 && user < 256 && clearGroup <= 1 &&
                       userGroup < 4 && clear == (user & clearable) &&
                       clearGroup == (userGroup != 0 ? 1u : 0u) && (clear != 0 || clearGroup != 0);
    if (!valid) return std::nullopt;
    Locks l;
    l.clearMods = static_cast<std::uint8_t>(clear);
    l.userMods = static_cast<std::uint8_t>(user);
    l.clearGroup = clearGroup != 0;
    l.userGroup = static_cast<std::uint8_t>(userGroup);
    return l;
}

bool noteFresh(const LockNote& note, std::uint32_t serverTime) {
    return serverTime - note[2] <= kNoteTrustMs;
}

bool stillLetGo(const Locks& locks, std::uint8_t lockedMods, std::uint8_t lockedGroup) {
    return (lockedMods & locks.clearMods) == 0 && (!locks.clearGroup || lockedGroup == 0);
}

std::unordered_set<Keycode> modifierKeys(const ModifierMap& map) {
    std::unordered_set<Keycode> out;
    for (int i = 0; i < map.count; ++i)
        if (map.codes[i]) out.insert(map.codes[i]);
    return out;
}

std::vector<Keycode> holdableModifiers(const ModifierMap& map) {
    std::vector<Keycode> out;
    for (int i = 0; i < map.count; ++i) {
        if (!map.codes[i]) continue;
        const int row = map.perModifier > 0 ? i / map.perModifier : 0;
        if (row != 1 && row != 4) out.push_back(map.codes[i]);
    }
    return out;
}

std::uint8_t keptLocks(const ModifierMap& map, Keycode numLock, Keycode scrollLock) {
    std::uint8_t kept = 0;
    for (int i = 0; i < map.count && map.perModifier > 0; ++i)
        if (map.codes[i] && (map.codes[i] == numLock || map.codes[i] == scrollLock))
            kept |= static_cast<std::uint8_t>(1u << (i / map.perModifier));
    return kept;
}

}  // namespace ks::platform::x11
