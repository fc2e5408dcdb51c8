// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key watch: a small process the bar starts (X11::watchKeys) that outlives it just long
// enough to mend the keyboard. A Send holds modifiers down and lets the user's locks go while
// it runs, and a bar killed mid-send leaves them so; the X server never lets go of keys a
// client pressed through XTest. The watch waits for the bar's X connection to go (the
// server destroys the bar's own window with it), and then does what the next bar would do
// as it starts: it lets go the keys left down and puts the locks back, from the note the Send
// left on the root window (key_locks.h). Then it ends, whether there was a note or not: no
// watch outlives its bar by more than that, and one that loses the server ends too.
//
// The watch is the bar's own program started again under another name (kWatchName as its
// argv[0], the bar's window as its one argument), so it needs no file of its own.

namespace ks::platform::x11 {

inline constexpr char kWatchName[] = "kswrite-keys";

// Whether this process was started as a key watch.
bool isKeyWatch(int argc, char** argv);
// The watch itself; returns the process's exit status.
int runKeyWatch(int argc, char** argv);

}  // namespace ks::platform::x11
