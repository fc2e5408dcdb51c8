// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/drive_map.h"

namespace ks::dos {
namespace {

struct MaskCase {
    const char* name;  // row name
    std::string mask;
    std::string file;
    bool match;
};

class MatchMask : public testing::TestWithParam<MaskCase> {};

TEST_P(MatchMask, WholeNameDosRules) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(matchMask(c.mask, c.file), c.match) << "mask " << c.mask << " name " << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatchMask,
    testing::Values(
        MaskCase{"StarDotStarAnyName", "*.*", "letter.wri", true},
        MaskCase{"StarDotStarNoDot", "*.*", "README", true},
        MaskCase{"StarDotStarDotFile", "*.*", ".profile", true},
        MaskCase{"StarAnyName", "*", "x", true},
        MaskCase{"UpperMaskLowerName", "*.WRI", "a.wri", true},
        MaskCase{"LowerMaskMixedName", "*.wri", "Letter.Wri", true},
        MaskCase{"ExtensionIsWholeTail", "*.wri", "a.wri.bak", false},
        MaskCase{"ExtensionLonger", "*.wri", "a.write", false},
        MaskCase{"ExtensionShorter", "*.wri", "a.wr", false},
        MaskCase{"StarMatchesEmpty", "*.wri", ".wri", true},
        MaskCase{"StarCrossesDots", "*.wri", "a.b.c.wri", true},
        MaskCase{"QuestionOneChar", "?.wri", "a.wri", true},
        MaskCase{"QuestionNotZero", "?.wri", ".wri", false},
        MaskCase{"QuestionNotTwo", "?.wri", "ab.wri", false},
        MaskCase{"QuestionsExact", "l?tt?r.*", "LETTER.WRI", true},
        MaskCase{"NoDotMaskExact", "letter", "LETTER", true},
        MaskCase{"NoDotMaskNotPrefix", "letter", "letter.wri", false},
        MaskCase{"NoDotStar", "let*", "letter.wri", true},
        MaskCase{"TrailingDotIsLiteral", "*.", "letter", false},
        MaskCase{"TrailingDotMatchesDot", "*.", "letter.", true},
        MaskCase{"DotInsideMask", "a.*", "a.", true},
        MaskCase{"EmptyMaskOnlyEmpty", "", "a", false},
        MaskCase{"BacktrackManyStars", "*a*b*c", "xaxxbxxxc", true},
        MaskCase{"BacktrackFails", "*a*b*c", "xaxxbxxx", false},
        MaskCase{"NoFoldAbove7F", "\xc3\xa9.wri", "\xc3\x89.wri", false},  // é vs É
        MaskCase{"HighBytesExact", "\xc3\xa9*", "\xc3\xa9t\xc3\xa9.wri", true},
        MaskCase{"QuestionWholeUtf8Char", "?.wri", "\xc3\xa9.wri", true},
        MaskCase{"QuestionInvalidByte", "?.wri", "\xff.wri", true},
        MaskCase{"QuestionTruncatedUtf8", "??.wri", "\xc3\x41.wri", true},
        MaskCase{"Latin1ByteExact", "caf\xe9.wri", "CAF\xe9.WRI", true},
        // The star takes whole characters: "??" are two characters, never two bytes of one.
        MaskCase{"StarNeverSplitsACharacter", "*??\xe2\x82\xac*", "\xe2\x82\xac\xe2\x82\xacx",
                 false},
        MaskCase{"StarThenTwoCharacters", "*??\xe2\x82\xac*", "ab\xe2\x82\xacx", true}),
    [](const testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

// A plain recursive reference of the same rules, against which the backtracking matcher is
// checked on many short random masks and names.
std::size_t refCharLength(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length. Continuation bytes, 0xC0, 0xC1 and 0xF5 upwards cannot start
    // a valid character and count as one byte each.
    const std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                          : c >= 0xE0 && c <= 0xEF ? 3
                          : c >= 0xF0 && c <= 0xF4 ? 4
                                                   : 1;
    // A character cut off by the end of the string counts as one byte; this also keeps the loop
    // below inside the string.
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}
// Consumes the mask from the left and recurses on what remains of both strings. Each star may try
// every tail of the name, so the cost grows steeply with the number of stars; keep the inputs
// short. It has no special case for "*.*".
bool reference(std::string_view m, std::string_view s) {
    if (m.empty()) return s.empty();
    if (m[0] == '*') {
        // The star tries every tail, from the whole name to the empty one, and steps by whole
        // characters. At the end of the name the step is a plain 1, which ends the loop without
        // reading a byte past the end.
        for (std::size_t i = 0; i <= s.size(); i += i < s.size() ? refCharLength(s, i) : 1)
            if (reference(m.substr(1), s.substr(i))) return true;
        return false;
    }
    if (s.empty()) return false;
    if (m[0] == '?') return reference(m.substr(1), s.substr(refCharLength(s, 0)));
    // Folds A to Z only. Bytes above 0x7F compare as they are, so é and É stay different.
    const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // Literals are compared byte by byte; only "*" and "?" step by characters.
    return low(m[0]) == low(s[0]) && reference(m.substr(1), s.substr(1));
}

TEST(MatchMaskAgainstReference, RandomShortCases) {
    // 0xC3 followed by 0xA9 makes a valid two-byte character, while either alone, or 0xFF, does
    // not. Random strings therefore mix whole characters with broken ones. The 9 in the draws
    // below is the size of this array and must change with it.
    const char alphabet[] = {'a', 'A', 'b', '.', '*', '?', '\xc3', '\xa9', '\xff'};
    // The fixed seed gives the same cases on every run, so a failure can be repeated.
    unsigned seed = 7;
    // The unsigned product wraps by definition. The shift drops the low bits, which repeat after
    // short periods in a generator of this kind.
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int i = 0; i < 50000; ++i) {
        std::string mask, name;
        // Masks get 0 to 6 characters and names 0 to 8, so empty strings are covered on both
        // sides.
        for (unsigned n = next() % 7; n > 0; --n) mask += alphabet[next() % 9];
        for (unsigned n = next() % 9; n > 0; --n) name += alphabet[next() % 9];
        // The reference would demand a dot here: it rejects "a" for "*.*", which matchMask must
        // accept.
        if (mask == "*.*") continue;
        ASSERT_EQ(matchMask(mask, name), reference(mask, name))
            << "mask " << mask << " name " << name;
    }
}

struct PathCase {
    const char* name;
    std::string typed;
    std::vector<std::string> base;  // the current directory's names
    char drive;
    bool rooted;
    std::string joined;  // joinPath(drive or 'c', resolveNames(base, parsed))
};

class PathRules : public testing::TestWithParam<PathCase> {};

TEST_P(PathRules, ParseResolveJoin) {
    const PathCase& c = GetParam();
    const TypedPath p = parsePath(c.typed);
    EXPECT_EQ(p.drive, c.drive);
    EXPECT_EQ(p.rooted, c.rooted);
    // Drive 0 means that none was typed, and 'c' stands in for the current drive. Parsed drives
    // are lower case; joinPath writes them in upper case.
    EXPECT_EQ(joinPath(p.drive ? p.drive : 'c', resolveNames(c.base, p)), c.joined);
}

using Names = std::vector<std::string>;

// The base counts only for a path that is not rooted, even when a drive is given: "D:letters" in
// DOCS becomes D:\DOCS\letters. A ".." at the root is dropped, so "..\..\..\..\X" from A gives
// C:\X, and ".." entries in the base itself cannot climb higher either. Only a letter before the
// first colon is a drive; "1:" is an ordinary name.
INSTANTIATE_TEST_SUITE_P(
    Table, PathRules,
    testing::Values(
        PathCase{"Root", "C:\\", {"DOCS"}, 'c', true, "C:\\"},
        PathCase{"RootSlash", "c:/", {"DOCS"}, 'c', true, "C:\\"},
        PathCase{"DriveOnlyIsCurrentDir", "c:", {"DOCS"}, 'c', false, "C:\\DOCS"},
        PathCase{"DriveRelative", "D:letters", {"DOCS"}, 'd', false, "D:\\DOCS\\letters"},
        PathCase{"Absolute", "C:\\DOCS\\LETTER.WRI", {}, 'c', true, "C:\\DOCS\\LETTER.WRI"},
        PathCase{"CaseKept", "c:\\Docs\\a", {}, 'c', true, "C:\\Docs\\a"},
        PathCase{"RelativeBelowBase", "a\\b", {"X"}, 0, false, "C:\\X\\a\\b"},
        PathCase{"RootedNoDriveIgnoresBase", "\\a", {"X", "Y"}, 0, true, "C:\\a"},
        PathCase{"MixedSeparators", "C:/DOCS\\OLD/x", {}, 'c', true, "C:\\DOCS\\OLD\\x"},
        PathCase{"EmptyNamesDropped", "C:\\\\DOCS//\\OLD\\", {}, 'c', true, "C:\\DOCS\\OLD"},
        PathCase{"DotStays", "C:\\DOCS\\.\\OLD\\.", {}, 'c', true, "C:\\DOCS\\OLD"},
        PathCase{"DotAlone", ".", {"X"}, 0, false, "C:\\X"},
        PathCase{"DotDotUp", "C:\\A\\B\\..\\C", {}, 'c', true, "C:\\A\\C"},
        PathCase{"DotDotAtRoot", "C:\\..", {}, 'c', true, "C:\\"},
        PathCase{"DotDotManyAtRoot", "..\\..\\..\\..\\X", {"A"}, 0, false, "C:\\X"},
        PathCase{
            "DotDotNeverAboveRoot", "C:\\..\\..\\etc\\passwd", {}, 'c', true, "C:\\etc\\passwd"},
        PathCase{"BaseDotDotNeverEscapes", "x", {"..", "..", "A"}, 0, false, "C:\\A\\x"},
        PathCase{"ThreeDotsIsAName", "C:\\...", {}, 'c', true, "C:\\..."},
        PathCase{"ColonLaterIsName", "C:\\d:\\x", {}, 'c', true, "C:\\d:\\x"},
        PathCase{"NotADriveDigit", "1:\\x", {}, 0, false, "C:\\1:\\x"},
        PathCase{"Empty", "", {"A"}, 0, false, "C:\\A"},
        PathCase{"HighBytesKept", "C:\\\xff\xfe", {}, 'c', true, "C:\\\xff\xfe"}),
    [](const testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

TEST(NameOrder, FoldThenBytes) {
    std::vector<std::string> v = {"b",    "B",     "a.wri",    "A.WRI", "_x",
                                  "Zeta", "alpha", "\xc3\xa9", "a"};
    std::sort(v.begin(), v.end(), nameLess);
    // "_x" comes first because '_' (0x5F) lies below 'a' (0x61) but above 'A' (0x41): the fold
    // goes to lower case. Names equal after folding are ordered by their bytes, so "A.WRI"
    // precedes "a.wri". Bytes compare as unsigned, which puts 0xC3 last.
    const std::vector<std::string> want = {"_x", "a", "A.WRI", "a.wri",   "alpha",
                                           "B",  "b", "Zeta",  "\xc3\xa9"};
    EXPECT_EQ(v, want);
    EXPECT_TRUE(sameName("Letter.WRI", "lETTER.wri"));
    EXPECT_FALSE(sameName("\xc3\xa9", "\xc3\x89"));
    EXPECT_FALSE(sameName("a", "a "));
}

}  // namespace
}  // namespace ks::dos

namespace ks::platform {
namespace {

TEST(DriveMapRules, ParseAndLongestRoot) {
    const DriveMap m = DriveMap::parse(
        "c=/srv/docs, A=/media/usb/,bad,zz=/x,b=relative,d=, e = /srv/docs/sub/../sub2//");
    // Three of the eight entries survive. Dropped are "bad" (no equals sign), "zz" (not a single
    // letter), "relative" (not an absolute path) and "d=" (no path). The others are trimmed, their
    // letters lowered and their paths cleaned.
    ASSERT_EQ(m.roots.size(), 3u);
    EXPECT_EQ(m.roots.at('c'), "/srv/docs");
    EXPECT_EQ(m.roots.at('a'), "/media/usb");
    EXPECT_EQ(m.roots.at('e'), "/srv/docs/sub2");
    ASSERT_NE(m.root('C'), nullptr);
    EXPECT_EQ(m.root('b'), nullptr);

    std::vector<std::string> names;
    EXPECT_EQ(m.driveOf("/srv/docs/sub2/x", &names), 'e');  // the longest root wins
    EXPECT_EQ(names, (std::vector<std::string>{"x"}));
    EXPECT_EQ(m.driveOf("/srv/docs", &names), 'c');
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(m.driveOf("/srv/docsx", &names), 0);  // a prefix of a name is not a parent
    EXPECT_EQ(m.driveOf("/home", &names), 0);

    const DriveMap s = DriveMap::standard();
    // Drive c starts at the host's root here, so every part of the path becomes a name.
    EXPECT_EQ(s.driveOf("/home/u", &names), 'c');
    EXPECT_EQ(names, (std::vector<std::string>{"home", "u"}));
    // A ".." at the root is dropped: a and b are both undone, the third ".." has nothing left to
    // remove, and c remains.
    EXPECT_EQ(cleanHostPath("/a/./b/../../../c/"), "/c");
    // A root of "/" already ends in a slash, so no second one is added.
    EXPECT_EQ(hostPath("/", {"a", "b"}), "/a/b");
    EXPECT_EQ(hostPath("/r", {}), "/r");
}

}  // namespace
}  // namespace ks::platform
