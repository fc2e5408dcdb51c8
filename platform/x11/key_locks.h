// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The locks a Send lets go, and the note it leaves while it runs. Pure: the sender reads the
// keyboard's state and the note; this decides what to let go and what a note may put back.
//
// A lock the user left on (Caps Lock, Shift Lock, a locked group) would change what every key
// types, differently under each keyboard option (Shift Lock even shifts the level no key can
// take back), so no choice of level per key can undo it. The locks are let go for the keys of
// a script and put back right after them. A server discards what it has not read yet of a
// client that dies, so every Send leaves a note on the root window while it runs: the user's
// locks and who wrote it when. The next copy of the bar lets go whatever a copy cut short left
// down, and puts the locks back while the keyboard is still as that copy left it.

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/x11/keysyms.h"

namespace ks::platform::x11 {

// The core modifier masks (the protocol's values).
namespace modmask {
constexpr std::uint8_t kShift = 0x01, kLock = 0x02, kMod3 = 0x20, kMod5 = 0x80;
}

// The locked modifiers a Send lets go: those that change which character a key types (Shift,
// Lock and the usual level-three and level-five modifiers), never Control or Alt.
constexpr std::uint8_t kLevelLocks =
    modmask::kShift | modmask::kLock | modmask::kMod3 | modmask::kMod5;

struct Locks {
    std::uint8_t clearMods = 0;  // locked modifiers let go for the script
    std::uint8_t userMods = 0;   // the user's locked modifiers, put back after it
    bool clearGroup = false;     // whether the locked group is let go
    std::uint8_t userGroup = 0;  // the user's locked group

    // What a Send lets go of the keyboard's locked state; kept: locks that change no character.
    static Locks of(std::uint8_t lockedMods, std::uint8_t lockedGroup, std::uint8_t kept);
    bool any() const { return clearMods != 0 || clearGroup; }
    friend bool operator==(const Locks&, const Locks&) = default;
};

// The note: kNoteTag, a window of the writer's (gone with it), the server time, the locked
// modifiers let go, the user's locked modifiers, whether the locked group was let go, the
// user's locked group.
constexpr std::uint32_t kNoteTag = 0x4b535701;
constexpr std::uint32_t kNoteLength = 7;
using LockNote = std::array<std::uint32_t, kNoteLength>;
// Locks put back only from a note this young: an older one may have seen the user set the
// keyboard since.
constexpr std::uint32_t kNoteTrustMs = 60000;

LockNote makeNote(std::uint32_t window, std::uint32_t serverTime, const Locks& locks);
// Whether the note is one this program writes.
inline bool tagged(const LockNote& note) { return note[0] == kNoteTag; }
// The locks a note of ours asks to put back: only what a Send would have let go, with the
// current kept locks, and something at all; nullopt for anything else.
std::optional<Locks> noteLocks(const LockNote& note, std::uint8_t kept);
// Whether the note was written at most kNoteTrustMs before serverTime (which wraps).
bool noteFresh(const LockNote& note, std::uint32_t serverTime);
// Whether the keyboard still has the note's locks let go: nobody set them since.
bool stillLetGo(const Locks& locks, std::uint8_t lockedMods, std::uint8_t lockedGroup);

// The modifier map: perModifier keycodes for each of Shift, Lock, Control, Mod1 to Mod5.
struct ModifierMap {
    const Keycode* codes = nullptr;
    int count = 0;
    int perModifier = 0;
};
// Every modifier key.
std::unordered_set<Keycode> modifierKeys(const ModifierMap& map);
// The keys a user may still hold when a script starts: all but the toggles Lock and Mod2
// (Num Lock).
std::vector<Keycode> holdableModifiers(const ModifierMap& map);
// The modifiers Num Lock and Scroll Lock are on: they change no character and stay locked.
std::uint8_t keptLocks(const ModifierMap& map, Keycode numLock, Keycode scrollLock);

}  // namespace ks::platform::x11
