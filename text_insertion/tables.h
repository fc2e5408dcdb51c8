// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item tables of the palettes, the smart quotes and the stamps, and their click
// handlers. Captions and scripts are cp1252 bytes. Each array reads its index in its own
// table; an index the table does not hold does nothing.

#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace ks::editor_link {
class EditorLink;
}

namespace ks::platform {
class Clock;
class MessageBoxes;
}  // namespace ks::platform

namespace ks::text_insertion {

struct PaletteItem {
    std::int16_t index;
    const char* caption;
    const char* script;
    const char* description;  // what it types, for a screen reader
};

std::span<const PaletteItem> ansyTable();   // mark: 0..11
std::span<const PaletteItem> ansyaTable();  // num: 11..20
std::span<const PaletteItem> ansybTable();  // Alp: 20..40

void onAnsy(editor_link::EditorLink& editor, int index);
void onAnsya(editor_link::EditorLink& editor, int index);
void onAnsyb(editor_link::EditorLink& editor, int index);

struct QuoteItem {
    std::int16_t index;
    const char* caption;  // nullptr for a separator
    const char* script;   // nullptr when the item shows a message instead
    const char* message;
    const char* title;
    const char* description;  // what it types or shows, for a screen reader
};

inline constexpr platform::MsgBoxStyle kHelpStyle = platform::MsgBoxStyle::Exclamation;

std::span<const QuoteItem> smartQTable();  // SmartQmen: 0..9
// The help items show their message with msg.
void onSmartQ(editor_link::EditorLink& editor, platform::MessageBoxes& msg, int index);

struct StampItem {
    std::int16_t index;
    const char* caption;  // nullptr for a separator
    const char* picture;
    const char* description;  // what it types, for a screen reader
};

std::span<const StampItem> tdTable();  // Stamps: 0..15
void onTd(editor_link::EditorLink& editor, platform::Clock& clock, int index);

}  // namespace ks::text_insertion
