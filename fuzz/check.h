// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A property a fuzz target holds: when it fails, libFuzzer keeps the input (abort is a crash).

#include <cstdio>
#include <cstdlib>

#define KS_FUZZ_CHECK(cond, what)                                                              \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "property violated: %s (%s, %s:%d)\n", what, #cond, __FILE__, \
                         __LINE__);                                                            \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
