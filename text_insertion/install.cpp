#include "text_insertion/text_insertion.h"

namespace ks::text_insertion {

void install(QWidget& /*bar*/, editor_link::EditorLink& /*editor*/) {}

}  // namespace ks::text_insertion
