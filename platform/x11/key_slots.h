// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where each keysym is typed: the keymap as the server has it, and the spare keycodes
// ("slots") bound for the characters it lacks. Pure: the sender reads the keymap and writes
// the bindings; this decides.
//
// A slot is one group of a spare keycode: two keysyms, the second typed with Shift. With the
// keyboard extension a keycode has up to kMaxGroups of them, the group chosen by locking it
// for the key, so a Send of many characters binds them all in one mapping change. Slots stay
// bound, so a receiver never meets a keycode whose meaning changed under a key event it has
// not read yet. A character without case first takes the free upper half of a slot; otherwise
// the slot bound is the one used longest ago (free ones, and those an earlier copy bound,
// count as never used; free ones and lower groups first), never one the chunk being built
// still uses: its events are not sent yet.

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/x11/keysyms.h"

namespace ks::platform::x11 {

using KeyClock = std::chrono::steady_clock;

// The groups a spare keycode is bound with at most.
constexpr int kMaxGroups = 4;
// The groups the sender binds a spare keycode with, for a layout of userGroups groups: as many
// as can be while a multiple of the user's. The keyboard has as many groups as its key with the
// most, and the user's next-group key wraps at that count: so it still comes back to the user's
// first group, through the user's groups in turn.
int slotGroups(int userGroups);

struct KeyPlace {
    Keycode code = 0;
    int level = 0;  // 1: typed with Shift
    int group = 0;  // the keyboard group locked for it
};

struct KeySlot {
    Keycode code = 0;
    Keysym sym[2] = {0, 0};
    KeyClock::time_point lastUse{};
    std::uint64_t chunk = 0;  // the chunk that last used it
    bool dirty = false;       // binding changed, not yet sent
    std::uint8_t group = 0;   // of its keycode
};

// The core keyboard mapping: perCode keysyms for each keycode from minCode to maxCode.
struct Keymap {
    int minCode = 0;
    int maxCode = -1;
    int perCode = 0;
    const Keysym* syms = nullptr;  // nullptr: the map could not be read
};

// Slots a copy of the bar bound earlier: keycode (plus its group times 256) to its two keysyms.
using RememberedSlots = std::unordered_map<std::uint32_t, std::pair<Keysym, Keysym>>;

class KeySlots {
public:
    // Called before a slot that held a binding is bound anew, with the slot's last use: key
    // events that used its old meaning may not have been read yet.
    using AwaitOldKeys = std::function<void(KeyClock::time_point lastUse)>;

    // The slots are the empty keycodes and those still holding what a copy of the bar bound
    // there, modifier keys left out, each with groups slots; a slot bound as before keeps its
    // last use.
    void load(const Keymap& map, const std::unordered_set<Keycode>& modifierKeys,
              const RememberedSlots& remembered, int groups = 1);
    // The remembered slots of a root-window property: triples of keycode and keysyms.
    static RememberedSlots remembered(const std::uint32_t* values, int count);
    // The property that remembers the bound slots.
    std::vector<std::uint32_t> record() const;

    // The keycode of the first keysym the keymap holds, or 0.
    Keycode codeOf(std::initializer_list<Keysym> options) const;
    // The level the keysym is typed at, now or once bound; -1 when it cannot be typed.
    int levelOf(Keysym sym) const;
    // Where the keysym is typed now; a slot found is used by the chunk.
    bool find(Keysym sym, KeyPlace* out);
    // Binds the keysym to a slot for the chunk; false when every slot is the chunk's.
    bool bind(Keysym sym, KeyPlace* out, const AwaitOldKeys& awaitOldKeys);

    void nextChunk() { ++chunk_; }
    // The slots whose binding changed, by keycode.
    std::vector<KeySlot*> dirty();
    // Every slot of the keycodes whose binding changed, by keycode and group: a keycode is
    // written whole.
    std::vector<KeySlot*> dirtyKeys();
    // The chunk was sent at now.
    void used(KeyClock::time_point now);

    bool empty() const { return slots_.empty(); }
    const std::vector<KeySlot>& all() const { return slots_; }

private:
    int evictable() const;

    std::unordered_map<Keysym, KeyPlace> base_;  // the keymap without our slots
    std::vector<KeySlot> slots_;
    std::uint64_t chunk_ = 0;
};

}  // namespace ks::platform::x11
