#pragma once
// Editor window size and page orientation, exits, clipboard and about: wires their items
// and the XBoth / Xpb buttons.

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::commands {

void install(QWidget& bar, editor_link::EditorLink& editor);

}  // namespace ks::commands
