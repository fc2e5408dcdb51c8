// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/x11/key_slots.h"

#include <algorithm>

namespace ks::platform::x11 {

int slotGroups(int userGroups) {
    userGroups = std::clamp(userGroups, 1, kMaxGroups);
    return kMaxGroups / userGroups * userGroups;
}

void KeySlots::load(const Keymap& map, const std::unordered_set<Keycode>& modifierKeys,
                    const RememberedSlots& remembered, int groups) {
    std::vector<KeySlot> old = std::move(slots_);
    slots_.clear();
    base_.clear();
    if (map.syms == nullptr) return;
    groups = std::clamp(groups, 1, kMaxGroups);
    const int per = map.perCode;
    auto sym = [&](int code, int col) {
        return per > col ? map.syms[(code - map.minCode) * per + col] : Keysym{0};
    };
    std::vector<KeySlot> byGroup[kMaxGroups];
    for (int code = map.minCode; code <= map.maxCode; ++code) {
        bool empty = true;
        for (int col = 0; col < per; ++col) empty = empty && sym(code, col) == 0;
        const auto kc = static_cast<Keycode>(code);
        if (modifierKeys.contains(kc)) continue;
        // Ours while the core map still shows what we bound in its first two groups (it shows
        // the others too, but where depends on the server); at least one of them remembered.
        bool ours = false, mismatch = false;
        for (int g = 0; g < groups; ++g) {
            const auto r = remembered.find(kc | static_cast<std::uint32_t>(g) << 8);
            if (r == remembered.end()) continue;
            ours = true;
            if (g < 2 &&
                (sym(code, 2 * g) != r->second.first || sym(code, 2 * g + 1) != r->second.second))
                mismatch = true;
        }
        ours = ours && !mismatch;
        if (!empty && !ours) continue;
        for (int g = 0; g < groups; ++g) {
            KeySlot s;
            s.code = kc;
            s.group = static_cast<std::uint8_t>(g);
            if (const auto r = remembered.find(kc | static_cast<std::uint32_t>(g) << 8);
                ours && r != remembered.end()) {
                s.sym[0] = r->second.first;
                s.sym[1] = r->second.second;
            }
            for (const KeySlot& o : old)
                if (o.code == kc && o.group == s.group && o.sym[0] == s.sym[0] &&
                    o.sym[1] == s.sym[1])
                    s.lastUse = o.lastUse;
            byGroup[g].push_back(s);
        }
    }
    // Lower groups first: a slot found first is bound first among equals.
    for (auto& g : byGroup) slots_.insert(slots_.end(), g.begin(), g.end());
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
        if (values[i] >> 8 < kMaxGroups) out[values[i]] = {values[i + 1], values[i + 2]};
    return out;
}

std::vector<std::uint32_t> KeySlots::record() const {
    std::vector<std::uint32_t> v;
    for (const KeySlot& s : slots_)
        if (s.sym[0] != 0)
            v.insert(v.end(),
                     {s.code | static_cast<std::uint32_t>(s.group) << 8, s.sym[0], s.sym[1]});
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
                *out = {s.code, level, s.group};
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
        if (best < 0) {
            best = i;
            continue;
        }
        const KeySlot& b = slots_[static_cast<std::size_t>(best)];
        // Used longest ago; of those never used, a free one before one an earlier copy bound.
        if (s.lastUse < b.lastUse || (s.lastUse == b.lastUse && s.sym[0] == 0 && b.sym[0] != 0))
            best = i;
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
                *out = {s.code, 1, s.group};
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
    *out = {s.code, cased && sym == upper ? 1 : 0, s.group};
    return true;
}

std::vector<KeySlot*> KeySlots::dirty() {
    std::vector<KeySlot*> out;
    for (KeySlot& s : slots_)
        if (s.dirty) out.push_back(&s);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->code < b->code; });
    return out;
}

std::vector<KeySlot*> KeySlots::dirtyKeys() {
    std::unordered_set<Keycode> codes;
    for (const KeySlot& s : slots_)
        if (s.dirty) codes.insert(s.code);
    std::vector<KeySlot*> out;
    for (KeySlot& s : slots_)
        if (codes.contains(s.code)) out.push_back(&s);
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) {
        return a->code != b->code ? a->code < b->code : a->group < b->group;
    });
    return out;
}

void KeySlots::used(KeyClock::time_point now) {
    for (KeySlot& s : slots_)
        if (s.chunk == chunk_) s.lastUse = now;
}

}  // namespace ks::platform::x11
