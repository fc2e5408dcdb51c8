#pragma once
// Character palettes, smart quotes and time/date stamps: fills the submenus mark, num, Alp,
// SmartQmen and Stamps of the bar and wires their items.

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::text_insertion {

void install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::text_insertion
