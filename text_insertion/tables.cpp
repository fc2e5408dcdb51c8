// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_insertion/tables.h"

#include <algorithm>
#include <string>

#include "editor_link/editor_link.h"
#include "platform/platform.h"
#include "text_insertion/picture.h"

namespace ks::text_insertion {

namespace {

// Bytes above 0x7E are written as escapes; a literal goes on in a new piece wherever a hex
// digit would follow an escape.
constexpr PaletteItem kAnsy[] = {
    {0, "\xA9", "\xA9", "Types the copyright sign \xA9"},
    // The sign between the bar's own reduce-font and enlarge-font scripts comes out smaller.
    {1, "\xAE", "%(cp)%(CR)\xAE%(CE)%(cp) ", "Types the registered sign \xAE, in smaller type"},
    {2, "\xB6", "\xB6", "Types the paragraph sign \xB6"},
    {3, "\xA7", "\xA7", "Types the section sign \xA7"},
    {4, "\xA2", "\xA2", "Types the cent sign \xA2"},
    {5, "\xA3", "\xA3", "Types the pound sign \xA3"},
    {6, "\xA5", "\xA5", "Types the yen sign \xA5"},
    {7, "\xAB", "\xAB", "Types the left guillemet \xAB"},
    {8, "\xBB", "\xBB", "Types the right guillemet \xBB"},
    {9, " \xB7 SmBlt", "\xB7", "Types a small bullet \xB7"},
    {10, " \x81 LgBlt", "^(w)", "Types the editor's large bullet"},
    {11, "TM", "\x99", "Types the trade mark sign \x99"},
};

// The indexes start at 11, a number the first palette uses as well, and 20 appears both here and
// in the next table. An index therefore means something only together with its array. Captions may
// carry extra characters to make the sign readable in a menu; the script holds just the sign.
constexpr PaletteItem kAnsya[] = {
    {11, "e\xB9", "\xB9", "Types superscript one \xB9"},
    {12, "e\xB2", "\xB2", "Types superscript two \xB2"},
    {13, "e\xB3", "\xB3", "Types superscript three \xB3"},
    {14, "\xBC (1/4)", "\xBC", "Types one quarter \xBC"},
    {15, "\xBD (1/2)", "\xBD", "Types one half \xBD"},
    {16, "\xBE (3/4)", "\xBE", "Types three quarters \xBE"},
    {17, "\xB1", "\xB1", "Types the plus-minus sign \xB1"},
    {18, "\xD7", "\xD7", "Types the multiplication sign \xD7"},
    {19, "-\xF7-", "\xF7", "Types the division sign \xF7"},
    {20, "x\xB0 (deg)", "\xB0", "Types the degree sign \xB0"},
};

// Capital and small letters alternate, the small one 0x20 above its capital in cp1252, as in \xC0
// and \xE0. Sharp s closes the table without a partner.
constexpr PaletteItem kAnsyb[] = {
    {20, "\xC0", "\xC0", "Types capital A with grave \xC0"},
    {21, "\xE0", "\xE0", "Types small a with grave \xE0"},
    {22, "\xC2", "\xC2", "Types capital A with circumflex \xC2"},
    {23, "\xE2", "\xE2", "Types small a with circumflex \xE2"},
    {24, "\xC4", "\xC4", "Types capital A with diaeresis \xC4"},
    {25, "\xE4", "\xE4", "Types small a with diaeresis \xE4"},
    {26, "\xC6", "\xC6", "Types capital AE \xC6"},
    {27, "\xE6", "\xE6", "Types small ae \xE6"},
    {28, "\xC8", "\xC8", "Types capital E with grave \xC8"},
    {29, "\xE8", "\xE8", "Types small e with grave \xE8"},
    {30, "\xC9", "\xC9", "Types capital E with acute \xC9"},
    {31, "\xE9", "\xE9", "Types small e with acute \xE9"},
    {32, "\xCA", "\xCA", "Types capital E with circumflex \xCA"},
    {33, "\xEA", "\xEA", "Types small e with circumflex \xEA"},
    {34, "\xD1", "\xD1", "Types capital N with tilde \xD1"},
    {35, "\xF1", "\xF1", "Types small n with tilde \xF1"},
    {36, "\xD6", "\xD6", "Types capital O with diaeresis \xD6"},
    {37, "\xF6", "\xF6", "Types small o with diaeresis \xF6"},
    {38, "\xDC", "\xDC", "Types capital U with diaeresis \xDC"},
    {39, "\xFC", "\xFC", "Types small u with diaeresis \xFC"},
    {40, "\xDF", "\xDF", "Types sharp s \xDF"},
};

// Message of the "Smart Quotes &Help" row. The adjacent literals are joined into one string, so
// each piece needs its own space at the end.
constexpr const char* kHelp1 =
    "Smart Quotes are typographical quotes, and should be used whenever possible to make your "
    "documents look their best. The Sets will enter a left and right quote and put the "
    "insertion point between the two marks.";
// Message of the "&Using Quotation Marks" row.
constexpr const char* kHelp2 =
    "In American English, commas and periods always go inside the terminal quotation mark, "
    "except when a computer command is the quoted phrase. Colons and semicolons go outside; "
    "other marks depend upon context.";

// Rows come in three shapes, and onSmartQ tells them apart by which pointers are null. Without a
// caption the row is a separator; with a script it types; with a caption but no script it shows
// its message under its title. A help row therefore needs both message and title. In the set rows
// {LEFT} follows the two marks and steps back over the closing one, which leaves the insertion
// point between them.
constexpr QuoteItem kSmartQ[] = {
    {0, "\"Left/&Start Double Quotes", "\x93", nullptr, nullptr,
     "Types a left double quotation mark \x93"},
    {1, "Right/&Terminal Double Quotes\"", "\x94", nullptr, nullptr,
     "Types a right double quotation mark \x94"},
    {2, "'&Left Single Quote", "\x91", nullptr, nullptr, "Types a left single quotation mark \x91"},
    {3, "&Right Single Quote' (Apostrophe)", "\x92", nullptr, nullptr,
     "Types a right single quotation mark \x92, also the apostrophe"},
    {4, nullptr, nullptr, nullptr, nullptr, nullptr},
    {5, "\"&Double Set\"", "\x93\x94{LEFT}", nullptr, nullptr,
     "Types a pair of double quotation marks \x93\x94 and puts the insertion point between them"},
    {6, "'S&ingle Set'", "\x91\x92{LEFT}", nullptr, nullptr,
     "Types a pair of single quotation marks \x91\x92 and puts the insertion point between them"},
    {7, nullptr, nullptr, nullptr, nullptr, nullptr},
    {8, "Smart Quotes &Help", nullptr, kHelp1, "Keystrip/Write",
     "Tells what smart quotes are; types nothing"},
    {9, "&Using Quotation Marks", nullptr, kHelp2, "Punctuate correctly!",
     "Tells where punctuation goes with quotation marks; types nothing"},
};

constexpr StampItem kTd[] = {
    {0, "11:30 AM (U.S.A.)", "h:mm AM/PM",
     "Types the time now, in hours and minutes with AM or PM"},
    {1, "23:30 (Military, Intl.)", "h:mm",
     "Types the time now, in hours and minutes from 0:00 to 23:59"},
    {2, nullptr, nullptr, nullptr},
    {3, "October 21, 1957 (U.S.A.)", "mmmm d, yyyy",
     "Types today's date with the month's name, the month first"},
    {4, "Oct. 21, 1957", "mmm\\.\\ d, yyyy",
     "Types today's date with the month's short name, the month first"},
    {5, "21 October 1957 (Europe)", "d mmmm yyyy",
     "Types today's date with the month's name, the day first"},
    {6, nullptr, nullptr, nullptr},
    {7, "10/21/57 (U.S.A.)", "m/d/yy", "Types today's date in figures, month/day/year"},
    {8, "21/10/57 (Canada, Intl.)", "d/m/yy", "Types today's date in figures, day/month/year"},
    {9, nullptr, nullptr, nullptr},
    {10, "Monday", "dddd", "Types today's day of the week"},
    {11, "Mon.", "ddd\\.\\ ", "Types today's day of the week, short"},
    {12, nullptr, nullptr, nullptr},
    {13, "11:30 AM, 10/21/57", "h:mm AM/PM, m/d/yy",
     "Types the time now and today's date in figures"},
    {14, "Monday, October 21, 1957  11:30 AM", "dddd, mmmm d, yyyy  h:mm AM/PM",
     "Types the day of the week, today's date and the time now"},
    {15, "October 21, 1957  11:30 AM", "mmmm d, yyyy  h:mm AM/PM",
     "Types today's date and the time now"},
};

// Searches by the stored index, not by position, because two palettes do not start at 0. The
// result points into the table itself and stays valid after the call, as the tables here have
// static storage.
template <typename Item>
const Item* find(std::span<const Item> table, int index) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [index](const Item& i) { return i.index == index; });
    return it == table.end() ? nullptr : &*it;
}

// Shared by the three palettes. The array's name does not choose the table, it only builds the key
// for the editor's profile, so a caller must pass a table and a name that belong together.
void typePaletteItem(editor_link::EditorLink& editor, std::span<const PaletteItem> table, int index,
                     const char* array) {
    const PaletteItem* item = find(table, index);
    if (!item) return;
    // Characters are the same in every editor; the few items that use write.exe's own
    // commands have a row in the other editors' profiles.
    const std::string what = editor_link::itemName(item->caption);
    // The key has the form "Ansya(11)". With the array in it, the superscript one of that palette
    // and the trade mark sign, "Ansy(11)", stay apart.
    const std::string name = std::string(array) + "(" + std::to_string(index) + ")";
    // An item the profile lists goes out as a command under its key, with the table's script
    // passed along; an item it does not list is run with the script alone.
    if (editor_link::listed(editor.profile(), name))
        editor.runCommand(what, name, item->script);
    else
        editor.run(what, {item->script});
}

}  // namespace

// The spans take their length from the arrays, so a new row reaches both the menu and the click
// handler without a count to update.
std::span<const PaletteItem> ansyTable() { return kAnsy; }
std::span<const PaletteItem> ansyaTable() { return kAnsya; }
std::span<const PaletteItem> ansybTable() { return kAnsyb; }

void onAnsy(editor_link::EditorLink& editor, int index) {
    typePaletteItem(editor, kAnsy, index, "Ansy");
}
void onAnsya(editor_link::EditorLink& editor, int index) {
    typePaletteItem(editor, kAnsya, index, "Ansya");
}
void onAnsyb(editor_link::EditorLink& editor, int index) {
    typePaletteItem(editor, kAnsyb, index, "Ansyb");
}

std::span<const QuoteItem> smartQTable() { return kSmartQ; }

// The menu is built from the same table, so an index from a click finds its row. Typing rows send
// their script; help rows call run() with nothing to type and show the message only if that
// reports Typed, so with any other outcome no box appears.
void onSmartQ(editor_link::EditorLink& editor, platform::MessageBoxes& msg, int index) {
    const QuoteItem* item = find(smartQTable(), index);
    // Separators have rows and indexes of their own, so finding a row is not enough: a missing
    // caption also ends the call.
    if (!item || !item->caption) return;
    if (item->script) {
        editor.run(editor_link::itemName(item->caption), {item->script});
    } else if (editor.run() == editor_link::Outcome::Typed) {
        msg.MsgBox(item->message, kHelpStyle, item->title);
    }
}

std::span<const StampItem> tdTable() { return kTd; }

// Unlike the palettes and quotes, a stamp has no fixed text to pass on. It gives run a function
// that reads the clock, formats the moment and returns what send reports. Reading the clock
// outside that function would type the time of the click instead.
void onTd(editor_link::EditorLink& editor, platform::Clock& clock, int index) {
    const StampItem* item = find(tdTable(), index);
    // A separator row has no picture, and formatPicture must not get a null one, since a
    // string_view cannot be built from a null pointer.
    if (!item || !item->picture) return;
    // The time as it is once the editor is there to take it.
    editor.run(editor_link::itemName(item->caption),
               [&] { return editor.send(formatPicture(clock.Now(), item->picture)); });
}

}  // namespace ks::text_insertion
