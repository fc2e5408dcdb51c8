#include "launchers/launchers.h"

namespace ks::launchers {

void install(QWidget& /*bar*/, editor_link::EditorLink& /*editor*/) {}

}  // namespace ks::launchers
