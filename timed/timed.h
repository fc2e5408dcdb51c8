#pragma once
// AutoSave and the clock: wires SvTime, Savetimer, Clk, Clktog and Clktogf of the bar.

#include <memory>

class QWidget;

namespace ks::editor_link {
class EditorLink;
}

namespace ks::timed {

class ClockText;

void install(QWidget& bar, editor_link::EditorLink& editor,
             const std::shared_ptr<ClockText>& clockText);

}  // namespace ks::timed
