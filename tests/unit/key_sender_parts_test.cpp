// SPDX-License-Identifier: GPL-3.0-or-later
// The keystroke sender's parts that decide without an X server: keysyms, slots, the locks'
// note, the receiver wait and the keysyms part of the keyboard extension's map.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/x11/key_locks.h"
#include "platform/x11/key_slots.h"
#include "platform/x11/key_sym_map.h"
#include "platform/x11/keysyms.h"
#include "platform/x11/receiver_wait.h"

namespace ks::platform::x11 {
namespace {

using namespace std::chrono_literals;

// Takes the test's name from the row's name field, so a case type needs such a member, and its
// values must be unique and usable in a test name.
template <class Case>
std::string rowName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// --- Keysyms ------------------------------------------------------------------------------------

struct KeysymCase {
    const char* name;
    KeyEvent event;
    Keysym keysym;
};

// The byte is read as code page 1252, so 0x80 to 0x9f can be printable characters. unicodeEvent()
// leaves the byte 0 and fills the code point instead, and namedEvent() needs neither.
KeyEvent charEvent(unsigned char b) { return {KeyEvent::Action::Tap, Key::Char, b, 0}; }
KeyEvent unicodeEvent(char32_t cp) { return {KeyEvent::Action::Tap, Key::Unicode, 0, cp}; }
KeyEvent namedEvent(Key k) { return {KeyEvent::Action::Tap, k, 0, 0}; }

class KeysymOf : public testing::TestWithParam<KeysymCase> {};

TEST_P(KeysymOf, EventToKeysym) { EXPECT_EQ(keysymOf(GetParam().event), GetParam().keysym); }

// Latin-1 characters keep their own value as keysym, and others are 0x01000000 plus the code
// point: byte 0x80 is U+20AC, giving 0x010020ac. 0 means there is nothing to type, as for control
// characters, the undefined byte 0x81 and values past U+10FFFF. Newline and Tab are the exceptions
// among the controls and become the Return and Tab keys.
INSTANTIATE_TEST_SUITE_P(
    Table, KeysymOf,
    testing::Values(KeysymCase{"Ascii", charEvent('a'), 0x61},
                    KeysymCase{"Latin1UpperHalf", charEvent(0xe9), 0xe9},
                    KeysymCase{"Cp1252Euro", charEvent(0x80), 0x010020ac},
                    KeysymCase{"Cp1252SCaron", charEvent(0x8a), 0x01000160},
                    KeysymCase{"Cp1252YDiaeresis", charEvent(0x9f), 0x01000178},
                    KeysymCase{"Cp1252RightQuote", charEvent(0x92), 0x01002019},
                    KeysymCase{"Cp1252Undefined", charEvent(0x81), 0},
                    KeysymCase{"NewlineIsReturn", charEvent('\n'), 0xff0d},
                    KeysymCase{"CharTab", charEvent('\t'), 0xff09},
                    KeysymCase{"ControlCharNothing", charEvent(0x07), 0},
                    KeysymCase{"Delete", charEvent(0x7f), 0},
                    KeysymCase{"UnicodeCyrillic", unicodeEvent(0x0416), 0x01000416},
                    KeysymCase{"UnicodeLatin1", unicodeEvent(0xfc), 0xfc},
                    KeysymCase{"UnicodeC1Control", unicodeEvent(0x85), 0},
                    KeysymCase{"UnicodeBeyondRange", unicodeEvent(0x110000), 0},
                    KeysymCase{"NamedEnter", namedEvent(Key::Enter), 0xff0d},
                    KeysymCase{"NamedF10", namedEvent(Key::F10), 0xffc7},
                    KeysymCase{"NamedDel", namedEvent(Key::Del), 0xffff}),
    rowName<KeysymCase>);

// One character can have two keysyms, such as the old EuroSign 0x20ac and the Unicode form
// 0x010020ac. They must be brought to one spelling before they are compared, or a key that is
// already bound would be missed.
TEST(Keysyms, CanonicalSpellingAndCasePairs) {
    EXPECT_EQ(canonical(0x010000e9), 0xe9u);        // Unicode spelling of a Latin-1 keysym
    EXPECT_EQ(canonical(0x20ac), 0x010020acu);      // EuroSign
    EXPECT_EQ(canonical(0x01000416), 0x01000416u);  // already one spelling

    struct Pair {
        Keysym s, lower, upper;
    };
    // Either half of a pair gives both. The halves need not lie in the same range: ÿ is Latin-1
    // 0xff, but its capital is U+0178 and takes the Unicode form.
    for (const Pair& p : {Pair{'q', 'q', 'Q'}, Pair{'Q', 'q', 'Q'}, Pair{0xc9, 0xe9, 0xc9},
                          Pair{0xff, 0xff, 0x01000178}, Pair{0x01000160, 0x01000161, 0x01000160}}) {
        Keysym lower = 0, upper = 0;
        ASSERT_TRUE(casePair(p.s, &lower, &upper)) << std::hex << p.s;
        EXPECT_EQ(lower, p.lower) << std::hex << p.s;
        EXPECT_EQ(upper, p.upper) << std::hex << p.s;
    }
    // The signs 0xd7 and 0xf7 lie 0x20 apart just as é and É do, so a plain offset rule would
    // wrongly pair them. The digit and ß have no partner either.
    for (const Keysym none : {Keysym{'1'}, Keysym{0xd7}, Keysym{0xf7}, Keysym{0xdf}}) {
        Keysym lower = 0, upper = 0;
        EXPECT_FALSE(casePair(none, &lower, &upper)) << std::hex << none;
    }
}

// --- Slots --------------------------------------------------------------------------------------

// Keycodes 8 to 13, two keysyms each: a letter, two empty keys, a modifier key with nothing
// bound, a key a copy of the bar bound the Euro sign to, a digit.
class Slots : public testing::Test {
protected:
    void SetUp() override {
        load({{'a', 'A'}, {0, 0}, {0, 0}, {0, 0}, {0x010020ac, 0}, {'1', '!'}});
        slots.nextChunk();  // as a Send begins
    }

    // Flattens the pairs into two keysyms a keycode, starting at keycode 8; six pairs end at 13.
    // Keycode 11 is passed as a modifier key, and by default 12 is remembered as a slot that holds
    // the Euro sign.
    void load(const std::vector<std::pair<Keysym, Keysym>>& keys,
              const RememberedSlots& remembered = {{12, {0x010020ac, 0}}}) {
        syms.clear();
        for (const auto& [s0, s1] : keys) syms.insert(syms.end(), {s0, s1});
        slots.load({8, 8 + static_cast<int>(keys.size()) - 1, 2, syms.data()}, {11}, remembered);
    }

    // bind() calls back with the time of the last events that used the slot it is about to change.
    // The tests record these times in awaited instead of waiting, so an empty list means that no
    // wait was needed.
    KeyPlace bindOrFail(Keysym s) {
        KeyPlace p;
        EXPECT_TRUE(slots.bind(s, &p, [&](KeyClock::time_point t) { awaited.push_back(t); }));
        return p;
    }

    std::vector<Keysym> syms;
    KeySlots slots;
    std::vector<KeyClock::time_point> awaited;
};

TEST_F(Slots, KeymapPlacesAndSpareKeycodes) {
    std::vector<Keycode> codes;
    for (const KeySlot& s : slots.all()) codes.push_back(s.code);
    // 9 and 10 are empty in the keymap. 12 is not empty, but it counts as a slot because its
    // content matches what was remembered for it.
    EXPECT_EQ(codes, (std::vector<Keycode>{9, 10, 12}));  // not the modifier key 11

    KeyPlace p;
    ASSERT_TRUE(slots.find('A', &p));
    EXPECT_EQ(p.code, 8);
    EXPECT_EQ(p.level, 1);
    ASSERT_TRUE(slots.find('!', &p));
    EXPECT_EQ(p.code, 13);
    ASSERT_TRUE(slots.find(0x010020ac, &p));  // the remembered slot
    EXPECT_EQ(p.code, 12);
    EXPECT_EQ(p.level, 0);
    EXPECT_FALSE(slots.find('b', &p));

    // x is on no key, so the search goes on to 1 on keycode 13; with nothing found the result is
    // 0. levelOf() also answers for a character that is not bound yet: b would take level 0 and B
    // level 1.
    EXPECT_EQ(slots.codeOf({'x', '1'}), 13);
    EXPECT_EQ(slots.codeOf({'x'}), 0);
    EXPECT_EQ(slots.levelOf('b'), 0);  // once bound
    EXPECT_EQ(slots.levelOf('B'), 1);
    EXPECT_EQ(slots.levelOf('!'), 1);
}

// With no empty key and nothing remembered there are no slots. What the keymap already has can
// still be typed, while b gets level -1 and cannot be bound.
TEST_F(Slots, WithoutSpareKeycodesOnlyTheKeymapTypes) {
    load({{'a', 'A'}, {'1', '!'}}, {});
    EXPECT_EQ(slots.levelOf('a'), 0);
    EXPECT_EQ(slots.levelOf('b'), -1);
    KeyPlace p;
    EXPECT_FALSE(slots.bind('b', &p, {}));
}

TEST_F(Slots, LeastRecentlyUsedIsReboundNeverOneOfTheChunk) {
    const KeyClock::time_point t0{};
    slots.nextChunk();
    EXPECT_EQ(bindOrFail('b').code, 9);  // never bound: nothing to wait for
    slots.used(t0 + 1s);
    slots.nextChunk();
    EXPECT_EQ(bindOrFail('c').code, 10);
    slots.used(t0 + 2s);
    slots.nextChunk();
    // Slots 9 and 10 were used at 1 s and 2 s, while 12 has no use recorded in this run, so it
    // goes first. Its old content came from an earlier copy, whose events may still be unread,
    // hence the one wait.
    EXPECT_EQ(bindOrFail('D').code, 12);  // the Euro sign's slot, used longest ago
    slots.used(t0 + 3s);
    ASSERT_EQ(awaited.size(), 1u);  // for the Euro sign's events
    awaited.clear();

    slots.nextChunk();
    KeyPlace p;
    // Finding a bound character also claims its slot for the chunk. Without that, e would take
    // slot 9, the one used longest ago, and the b still to be sent would come out as e.
    ASSERT_TRUE(slots.find('b', &p));  // slot 9 is this chunk's now
    EXPECT_EQ(bindOrFail('e').code, 10);
    EXPECT_EQ(bindOrFail('f').code, 12);
    EXPECT_EQ(awaited, (std::vector<KeyClock::time_point>{t0 + 2s, t0 + 3s}));
    // 9 is claimed by b, 10 by e and 12 by f, so bind() gives up rather than change a key the
    // chunk needs. The caller has to send the chunk and begin a new one, after which g gets slot
    // 9.
    EXPECT_FALSE(slots.bind('g', &p, {}));  // every slot holds events not sent yet

    slots.nextChunk();
    EXPECT_EQ(bindOrFail('g').code, 9);
}

TEST_F(Slots, CaseAndUpperHalves) {
    const KeyPlace upper = bindOrFail(0xc9);  // É binds é and É
    EXPECT_EQ(upper.level, 1);
    KeyPlace p;
    ASSERT_TRUE(slots.find(0xe9, &p));
    EXPECT_EQ(p.code, upper.code);
    EXPECT_EQ(p.level, 0);

    // A character without case takes the free upper half of a slot whose lower keysym has
    // none: first the remembered Euro sign's, then that of the slot it bound itself.
    const KeyPlace zhe = bindOrFail(0x01000416);
    EXPECT_EQ(zhe.code, 12);
    EXPECT_EQ(zhe.level, 1);
    const KeyPlace alef = bindOrFail(0x010005d0);
    EXPECT_EQ(alef.code, 10);
    EXPECT_EQ(alef.level, 0);
    const KeyPlace bet = bindOrFail(0x010005d1);
    EXPECT_EQ(bet.code, 10);
    EXPECT_EQ(bet.level, 1);
    // Filling an empty upper half leaves the lower keysym as it was, so events already sent with
    // that key keep their meaning and no wait is needed.
    EXPECT_TRUE(awaited.empty());

    std::vector<Keycode> dirty;
    for (const KeySlot* s : slots.dirty()) dirty.push_back(s->code);
    // Slot 12 counts as changed although half of it was filled before; the other two were bound
    // from empty.
    EXPECT_EQ(dirty, (std::vector<Keycode>{9, 10, 12}));
}

TEST_F(Slots, RecordedSlotsAreFoundAgainByTheNextCopy) {
    slots.nextChunk();
    bindOrFail('b');
    const std::vector<std::uint32_t> record = slots.record();
    // Three numbers a slot: keycode, lower keysym and upper keysym. Slot 10 has nothing bound and
    // is left out, and the Euro sign's zero keeps the triple complete.
    EXPECT_EQ(record, (std::vector<std::uint32_t>{9, 'b', 'B', 12, 0x010020ac, 0}));

    const RememberedSlots remembered =
        KeySlots::remembered(record.data(), static_cast<int>(record.size()));
    // The next copy: key 9 still holds b/B; key 12 was given to something else since.
    KeySlots next;
    std::vector<Keysym> map{'a', 'A', 'b', 'B', 0, 0, 0, 0, 'z', 'Z', '1', '!'};
    next.load({8, 13, 2, map.data()}, {11}, remembered);
    std::vector<Keycode> codes;
    for (const KeySlot& s : next.all()) codes.push_back(s.code);
    // Keycode 12 is recorded with the Euro sign, but the map shows z and Z there, so it is left to
    // its new owner. 9 matches its record, and 10 is a slot because it is empty.
    EXPECT_EQ(codes, (std::vector<Keycode>{9, 10}));
    KeyPlace p;
    ASSERT_TRUE(next.find('B', &p));
    EXPECT_EQ(p.code, 9);
    EXPECT_TRUE(next.dirty().empty());
}

TEST_F(Slots, MoreGroupsAKeycodeLowerGroupsFirstAndRememberedWithTheirGroup) {
    std::vector<Keysym> map{'a', 'A', 0, 0, 0, 0};
    slots.load({8, 10, 2, map.data()}, {}, {}, 2);
    std::vector<std::pair<int, int>> cells;  // keycode, group
    for (const KeySlot& s : slots.all()) cells.emplace_back(s.code, s.group);
    // The first group of both keycodes comes before the second group of either. Three letters
    // therefore fill 9 and 10 in group 0 before D goes to group 1 of keycode 9.
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{9, 0}, {10, 0}, {9, 1}, {10, 1}}));
    slots.nextChunk();
    const KeyPlace b = bindOrFail('b'), c = bindOrFail('c'), d = bindOrFail('D');
    EXPECT_EQ(std::make_tuple(b.code, b.group), std::make_tuple(9, 0));
    EXPECT_EQ(std::make_tuple(c.code, c.group), std::make_tuple(10, 0));
    EXPECT_EQ(std::make_tuple(d.code, d.level, d.group), std::make_tuple(9, 1, 1));
    // A keycode is written whole: both groups of 9, the first of 10.
    std::vector<std::pair<int, int>> dirty;
    for (const KeySlot* s : slots.dirtyKeys()) dirty.emplace_back(s->code, s->group);
    EXPECT_EQ(dirty, (std::vector<std::pair<int, int>>{{9, 0}, {9, 1}, {10, 0}, {10, 1}}));
    const std::vector<std::uint32_t> record = slots.record();
    // The group is recorded in the same number as the keycode, 256 for each group: 9 + 256 is
    // keycode 9 in group 1.
    EXPECT_EQ(record, (std::vector<std::uint32_t>{9, 'b', 'B', 10, 'c', 'C', 9 + 256, 'd', 'D'}));

    // The next copy finds all three again where the core map shows the first two groups.
    std::vector<Keysym> bound{'a', 'A', 0, 0, 'b', 'B', 'd', 'D', 'c', 'C', 0, 0};
    KeySlots next;
    next.load({8, 10, 4, bound.data()}, {},
              KeySlots::remembered(record.data(), static_cast<int>(record.size())), 2);
    KeyPlace p;
    ASSERT_TRUE(next.find('d', &p));
    EXPECT_EQ(std::make_tuple(p.code, p.level, p.group), std::make_tuple(9, 0, 1));
    ASSERT_TRUE(next.find('C', &p));
    EXPECT_EQ(std::make_tuple(p.code, p.level, p.group), std::make_tuple(10, 1, 0));
    EXPECT_TRUE(next.dirty().empty());
}

// --- Locks and the note
// ---------------------------------------------------------------------------

TEST(Locks, OnlyLevelLocksAreLetGo) {
    // Lock, Num Lock (Mod2, kept) and Control locked, group 2.
    const Locks l = Locks::of(0x02 | 0x10 | 0x04, 2, 0x10);
    EXPECT_EQ(l.clearMods, 0x02);
    EXPECT_EQ(l.userMods, 0x16);
    EXPECT_TRUE(l.clearGroup);
    EXPECT_EQ(l.userGroup, 2);
    // Control is no level lock and Num Lock is passed as kept, so there is nothing to let go even
    // though both are locked.
    EXPECT_FALSE(Locks::of(0x04 | 0x10, 0, 0x10).any());
    EXPECT_TRUE(Locks::of(0x80, 0, 0).any());  // Mod5, the level-five lock
}

// After the tag, a number and the time, the note holds the modifiers let go, the modifiers that
// were locked, the flag for a group let go and the group that was locked.
struct NoteCase {
    const char* name;
    LockNote note;
    bool accepted;
};

// The first word of a note. A note that starts with another value is refused, as the OtherTag row
// shows.
constexpr std::uint32_t kTag = 0x4b535701;

class NoteAcceptance : public testing::TestWithParam<NoteCase> {};

// Num Lock on Mod2 is kept locked.
TEST_P(NoteAcceptance, OnlyWhatASendLetsGo) {
    EXPECT_EQ(noteLocks(GetParam().note, 0x10).has_value(), GetParam().accepted);
}

// An accepted note must be one a Send could have written with Num Lock kept. Locked 0x12 less the
// kept 0x10 leaves 0x02 let go, so CapsWithNumLockKept passes. LetGoLessThanLocked fails because
// locked 0x03 would have let go 0x03, not 0x02. The flag and the group must agree as well: flag 1
// with group 0, or flag 0 with group 1, is refused, and 3 is the highest group.
INSTANTIATE_TEST_SUITE_P(
    Table, NoteAcceptance,
    testing::Values(NoteCase{"CapsLock", {kTag, 5, 1000, 0x02, 0x02, 0, 0}, true},
                    NoteCase{"CapsWithNumLockKept", {kTag, 5, 1000, 0x02, 0x12, 0, 0}, true},
                    NoteCase{"GroupOnly", {kTag, 5, 1000, 0, 0, 1, 3}, true},
                    NoteCase{"OtherTag", {kTag + 1, 5, 1000, 0x02, 0x02, 0, 0}, false},
                    NoteCase{"NothingLetGo", {kTag, 5, 1000, 0, 0x10, 0, 0}, false},
                    NoteCase{"LetGoControl", {kTag, 5, 1000, 0x06, 0x06, 0, 0}, false},
                    NoteCase{"LetGoAKeptLock", {kTag, 5, 1000, 0x12, 0x12, 0, 0}, false},
                    NoteCase{"LetGoLessThanLocked", {kTag, 5, 1000, 0x02, 0x03, 0, 0}, false},
                    NoteCase{"ModsBeyondAByte", {kTag, 5, 1000, 0x102, 0x102, 0, 0}, false},
                    NoteCase{"GroupLetGoNoneLocked", {kTag, 5, 1000, 0, 0, 1, 0}, false},
                    NoteCase{"GroupLockedNotLetGo", {kTag, 5, 1000, 0x02, 0x02, 0, 1}, false},
                    NoteCase{"GroupFlagNotABool", {kTag, 5, 1000, 0, 0, 2, 1}, false},
                    NoteCase{"NoSuchGroup", {kTag, 5, 1000, 0, 0, 1, 4}, false}),
    rowName<NoteCase>);

TEST(LockNoteTest, WrittenNoteReadsBackAndAges) {
    const Locks l = Locks::of(0x02 | 0x01, 1, 0);
    const LockNote note = makeNote(0x400001, 1000, l);
    EXPECT_EQ(note, (LockNote{kTag, 0x400001, 1000, 0x03, 0x03, 1, 1}));
    EXPECT_EQ(noteLocks(note, 0), l);

    EXPECT_TRUE(noteFresh(note, 1000));
    // 60000 ms is the last age that counts as fresh; one more is too old.
    EXPECT_TRUE(noteFresh(note, 61000));
    EXPECT_FALSE(noteFresh(note, 61001));
    EXPECT_FALSE(noteFresh(note, 999));                          // from the future: not trusted
    // In 32-bit arithmetic 0x100 minus 0xffffff00 is 0x200, an age of 512 ms, so a note written
    // just before the wrap is still accepted.
    EXPECT_TRUE(noteFresh(makeNote(1, 0xffffff00u, l), 0x100));  // the server time wraps
}

TEST(LockNoteTest, PutBackOnlyWhileStillLetGo) {
    const Locks caps = Locks::of(0x02, 0, 0);
    // The last two arguments are the modifiers and the group locked now. Num Lock does not matter
    // for a Caps Lock that was let go, and Caps Lock does not matter for a group; what counts is
    // whether the lock that was let go is still off.
    EXPECT_TRUE(stillLetGo(caps, 0x10, 0));
    EXPECT_FALSE(stillLetGo(caps, 0x02, 0));  // the user locked it again since
    const Locks group = Locks::of(0, 2, 0);
    EXPECT_TRUE(stillLetGo(group, 0x02, 0));
    EXPECT_FALSE(stillLetGo(group, 0, 1));
}

TEST(ModifierMapTest, HoldableKeysAndKeptLocks) {
    // Two keycodes per modifier: Shift, Lock, Control, Mod1 to Mod5.
    const Keycode codes[] = {50, 62, 66, 0, 37, 105, 64, 0, 77, 0, 0, 0, 133, 0, 92, 78};
    const ModifierMap map{codes, 16, 2};
    // Keycode 66 on Lock and 77 on Mod2 are missing from the list, since pressing them would
    // switch a lock instead of holding a modifier. The other eight stay, in the order of the
    // table.
    EXPECT_EQ(holdableModifiers(map), (std::vector<Keycode>{50, 62, 37, 105, 64, 133, 92, 78}));
    EXPECT_EQ(modifierKeys(map).size(), 10u);
    EXPECT_EQ(keptLocks(map, 77, 78), 0x10 | 0x80);  // Num Lock on Mod2, Scroll Lock on Mod5
    // 0 means there is no such key. It must not be matched with the zeros that fill unused places
    // in the table, which would mark modifiers as kept.
    EXPECT_EQ(keptLocks(map, 0, 0), 0);
}

// --- The receiver wait
// ----------------------------------------------------------------------------

TEST(ReceiverWait, OnlyForKeysRecentAndNotSeenRead) {
    const KeyClock::time_point t0 = KeyClock::time_point{} + 10s;
    ReceiverClock r;
    r.sentAt = t0;
    r.caughtUpAt = t0 - 1s;
    // The keys were sent after the receiver was last seen to catch up, so they may be unread. The
    // limit itself still waits: 2000 ms does, 2001 ms does not.
    EXPECT_TRUE(r.awaitBeforeSend(t0 + 100ms, 2000ms));
    EXPECT_TRUE(r.awaitBeforeSend(t0 + 2000ms, 2000ms));
    EXPECT_FALSE(r.awaitBeforeSend(t0 + 2001ms, 2000ms));  // sent long ago
    // Compared with the last time the receiver had caught up, one second before the send: a key
    // sent at that very moment may still be unread, an earlier one is not.
    EXPECT_TRUE(r.mayBeUnread(t0 - 1s));
    EXPECT_FALSE(r.mayBeUnread(t0 - 2s));

    r.caughtUpAt = t0 + 1ms;  // read since
    EXPECT_FALSE(r.awaitBeforeSend(t0 + 100ms, 2000ms));
}

// --- The keysyms part of the map
// ---------------------------------------------------------------------

void putKey(std::vector<std::uint8_t>* out, std::uint8_t type, std::uint8_t groups,
            std::uint8_t width, const std::vector<std::uint32_t>& syms) {
    // An entry has a fixed part of 8 bytes: four types, the number of groups, the width and a
    // 16-bit count. The keysyms follow with 4 bytes each in the machine's byte order, so two
    // keysyms make 16 bytes.
    out->insert(out->end(), {type, type, type, type, groups, width});
    const auto n = static_cast<std::uint16_t>(syms.size());
    const auto* b = reinterpret_cast<const std::uint8_t*>(&n);
    out->insert(out->end(), b, b + 2);
    for (const std::uint32_t s : syms) {
        b = reinterpret_cast<const std::uint8_t*>(&s);
        out->insert(out->end(), b, b + 4);
    }
}

TEST(KeySymMapTest, SlotsRewrittenKeysBetweenKeptAsTheServerHasThem) {
    std::vector<std::uint8_t> in;
    putKey(&in, 0, 1, 1, {'x'});                 // keycode 20: a slot
    // Two groups and a type number that the rewritten keys do not use. If the entry were rebuilt
    // instead of copied, these values would be lost.
    putKey(&in, 3, 2, 2, {'y', 'Y', 'q', 'Q'});  // 21: kept byte for byte
    putKey(&in, 0, 0, 0, {});                    // 22: a slot
    KeySlot letter{20, {'b', 'B'}};
    KeySlot other{22, {0x01000416, 0x010005d0}};
    const std::vector<KeySlot*> slots{&letter, &other};

    const auto out = writeKeySymMap(in.data(), in.size(), 20, 3, slots);
    ASSERT_TRUE(out.has_value());
    std::vector<std::uint8_t> want;
    putKey(&want, 2, 1, 2, {'b', 'B'});  // alphabetic: a case pair
    putKey(&want, 3, 2, 2, {'y', 'Y', 'q', 'Q'});
    putKey(&want, 1, 1, 2, {0x01000416, 0x010005d0});  // two-level
    EXPECT_EQ(out->bytes, want);
    // Counts the kept key too: 2 for keycode 20, 4 for 21 and 2 for 22.
    EXPECT_EQ(out->totalSyms, 8);

    // Input that ends inside an entry gives no result, and neither does a count of 4 keys where
    // three entries are present. Nothing half read is returned.
    EXPECT_FALSE(writeKeySymMap(in.data(), in.size() - 1, 20, 3, slots).has_value());
    EXPECT_FALSE(writeKeySymMap(in.data(), in.size(), 20, 4, slots).has_value());
}

TEST(KeySymMapTest, AKeycodeGetsAsManyGroupsAsItsLastBoundSlot) {
    std::vector<std::uint8_t> in;
    putKey(&in, 0, 0, 0, {});  // keycode 30
    KeySlot first{30, {'b', 'B'}};
    // The slot in the middle is empty, but group 2 above it is bound. It has to be written as two
    // zero keysyms, or the third slot's keysyms would move down into group 1.
    KeySlot second{30, {0, 0}};
    second.group = 1;
    KeySlot third{30, {0x01000416, 0x010005d0}};
    third.group = 2;
    const std::vector<KeySlot*> slots{&first, &second, &third};
    const auto out = writeKeySymMap(in.data(), in.size(), 30, 1, slots);
    ASSERT_TRUE(out.has_value());
    // Type 2 marks the case pair in the first group and type 1 the two groups after it. The count
    // of 6 is three groups times width 2, written with the low byte first.
    std::vector<std::uint8_t> want{2, 1, 1, 2, 3, 2, 6, 0};  // types per group, 3 groups, width 2
    for (const std::uint32_t s : {0x62u, 0x42u, 0u, 0u, 0x01000416u, 0x010005d0u}) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&s);
        want.insert(want.end(), b, b + 4);
    }
    EXPECT_EQ(out->bytes, want);
    EXPECT_EQ(out->totalSyms, 6);
}

}  // namespace
}  // namespace ks::platform::x11
