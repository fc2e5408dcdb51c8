// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// xcb's XKB header, which names a field "explicit", a C++ keyword: renaming it is the only way
// to include it, which clang's -Wpedantic would report.

#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#ifdef __clang__
#pragma clang diagnostic pop
#endif
