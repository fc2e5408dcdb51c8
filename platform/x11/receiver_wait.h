// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// When the sender waits for the receiver. Pure: the sender asks the receiver (a ping) and
// records here when it last sent keys and when the receiver last had read them all.
//
// The server hands a key to the window that has the keyboard when it processes the key, not
// when the receiver reads it. Keys of the last Send may open a menu that grabs the keyboard,
// or close one: until the receiver has handled them, the keys of the next Send would go to the
// window that had the keyboard before that, and be lost. So a Send waits, bounded, for the
// receiver; keys sent long ago, or already handled, cost nothing.

#include <chrono>

#include "platform/x11/key_slots.h"

namespace ks::platform::x11 {

struct ReceiverClock {
    KeyClock::time_point caughtUpAt{};  // every key sent before this was read by the receiver
    KeyClock::time_point sentAt{};      // the last key events sent

    // Whether a Send waits for the receiver before it types: the last keys went out less than
    // catchUp ago and the receiver has not been seen to read them.
    bool awaitBeforeSend(KeyClock::time_point now, std::chrono::milliseconds catchUp) const {
        return !(sentAt < caughtUpAt || now - sentAt > catchUp);
    }
    // Whether key events sent at lastUse may still be unread.
    bool mayBeUnread(KeyClock::time_point lastUse) const { return lastUse >= caughtUpAt; }
};

}  // namespace ks::platform::x11
