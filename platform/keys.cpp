// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keys.h"

#include <ostream>

namespace ks::platform {

std::ostream& operator<<(std::ostream& os, Delivery d) {
    switch (d) {
        case Delivery::Typed: return os << "Typed";
        case Delivery::NoKeycode: return os << "NoKeycode";
        case Delivery::ReceiverGone: return os << "ReceiverGone";
        case Delivery::FocusLost: return os << "FocusLost";
        default: break;  // one added since: its number
    }
    return os << "Delivery(" << static_cast<int>(d) << ')';
}

}  // namespace ks::platform
