// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/key_slots.h"

#include <algorithm>

namespace ks::platform::x11 {

void KeySlots::load(const Keymap& map, const std::unordered_set<Keycode>& modifierKeys,
                    const RememberedSlots& remembered) {
    std::vector<KeySlot> old = std::move(slots_);
    slots_.clear();
    base_.clear();
    if (map.syms == nullptr) return;
    const int per = map.perCode;
    auto sym = [&](int code, int col) {
        return per > col ? map.syms[(code - map.minCode) * per + col] : Keysym{0};
    };
    for (int code = map.minCode; code <= map.maxCode; ++code) {
        bool empty = true;
        for (int col = 0; col < per; ++col) empty = empty && sym(code, col) == 0;
        const auto kc = static_cast<Keycode>(code);
        if (modifierKeys.contains(kc)) continue;
        const auto r = remembered.find(kc);
        const bool ours = r != remembered.end() && sym(code, 0) == r->second.first &&
                          sym(code, 1) == r->second.second;
        if (!empty && !ours) continue;
        KeySlot s;
        s.code = kc;
        if (ours) {
            s.sym[0] = r->second.first;
            s.sym[1] = r->second.second;
        }
        for (const KeySlot& o : old)
            if (o.code == kc && o.sym[0] == s.sym[0] && o.sym[1] == s.sym[1]) s.lastUse = o.lastUse;
        slots_.push_back(s);
    }
    // Unshifted places win over shifted ones, lower keycodes over higher.
    for (int level = 0; level < 2; ++level) {
        for (int code = map.minCode; code <= map.maxCode; ++code) {
            const auto kc = static_cast<Keycode>(code);
            if (std::any_of(slots_.begin(), slots_.end(),
                            [&](const KeySlot& s) { return s.code == kc; }))
                continue;
            const Keysym s0 = sym(code, 0);
            Keysym s1 = sym(code, 1);
            if (s0 == 0) continue;
            if (s1 == 0) {
                Keysym lo = 0, up = 0;
                s1 = casePair(s0, &lo, &up) && lo == s0 ? up : s0;
            }
            base_.emplace(canonical(level == 0 ? s0 : s1), KeyPlace{kc, level});
        }
    }
}

RememberedSlots KeySlots::remembered(const std::uint32_t* values, int count) {
    RememberedSlots out;
    for (int i = 0; i + 2 < count; i += 3)
        out[static_cast<Keycode>(values[i])] = {values[i + 1], values[i + 2]};
    return out;
}

std::vector<std::uint32_t> KeySlots::record() const {
    std::vector<std::uint32_t> v;
    for (const KeySlot& s : slots_)
        if (s.sym[0] != 0) v.insert(v.end(), {s.code, s.sym[0], s.sym[1]});
    return v;
}

Keycode KeySlots::codeOf(std::initializer_list<Keysym> options) const {
    for (const Keysym s : options)
        if (auto it = base_.find(s); it != base_.end()) return it->second.code;
    return 0;
}

int KeySlots::levelOf(Keysym sym) const {
    for (const KeySlot& s : slots_)
        for (int l = 0; l < 2; ++l)
            if (s.sym[l] == sym) return l;
    if (auto it = base_.find(sym); it != base_.end()) return it->second.level;
    if (slots_.empty()) return -1;
    Keysym lower = 0, upper = 0;
    return casePair(sym, &lower, &upper) && sym == upper ? 1 : 0;
}

bool KeySlots::find(Keysym sym, KeyPlace* out) {
    for (KeySlot& s : slots_) {
        for (int level = 0; level < 2; ++level) {
            if (s.sym[level] == sym) {
                s.chunk = chunk_;
                *out = {s.code, level};
                return true;
            }
        }
    }
    if (auto it = base_.find(sym); it != base_.end()) {
        *out = it->second;
        return true;
    }
    return false;
}

int KeySlots::evictable() const {
    int best = -1;
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        const KeySlot& s = slots_[static_cast<std::size_t>(i)];
        if (s.chunk == chunk_) continue;  // its events of this chunk are not sent yet
        if (best < 0 || s.lastUse < slots_[static_cast<std::size_t>(best)].lastUse) best = i;
    }
    return best;
}

bool KeySlots::bind(Keysym sym, KeyPlace* out, const AwaitOldKeys& awaitOldKeys) {
    Keysym lower = 0, upper = 0;
    const bool cased = casePair(sym, &lower, &upper);
    if (!cased) {
        // The free upper half of a slot: its lower keysym keeps its meaning.
        for (KeySlot& s : slots_) {
            Keysym l = 0, u = 0;
            if (s.sym[0] != 0 && s.sym[1] == 0 && !casePair(s.sym[0], &l, &u)) {
                s.sym[1] = sym;
                s.dirty = true;
                s.chunk = chunk_;
                *out = {s.code, 1};
                return true;
            }
        }
    }
    const int i = evictable();
    if (i < 0) return false;
    KeySlot& s = slots_[static_cast<std::size_t>(i)];
    if (s.sym[0] != 0 && awaitOldKeys) awaitOldKeys(s.lastUse);
    s.sym[0] = cased ? lower : sym;
    s.sym[1] = cased ? upper : 0;
    s.dirty = true;
    s.chunk = chunk_;
    *out = {s.code, cased && sym == upper ? 1 : 0};
    return true;
}

std::vector<KeySlot*> KeySlots::dirty() {
    std::vector<KeySlot*> out;
    for (KeySlot& s : slots_)
        if (s.dirty) out.push_back(&s);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->code < b->code; });
    return out;
}

void KeySlots::used(KeyClock::time_point now) {
    for (KeySlot& s : slots_)
        if (s.chunk == chunk_) s.lastUse = now;
}

}  // namespace ks::platform::x11
