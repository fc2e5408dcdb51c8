#include "timed/timed.h"

#include "timed/clock_text.h"

namespace ks::timed {

void install(QWidget& /*bar*/, editor_link::EditorLink& /*editor*/,
             std::shared_ptr<ClockText> /*clockText*/) {}

}  // namespace ks::timed
