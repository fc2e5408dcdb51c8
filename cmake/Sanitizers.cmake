# SPDX-License-Identifier: GPL-3.0-or-later
# KS_SANITIZE: every target of the build under AddressSanitizer and UndefinedBehaviorSanitizer
# (LeakSanitizer comes with ASan). Undefined behaviour ends the program at its first report,
# so a test cannot pass over it. Used by scripts/sanitize in a build directory of its own.
#
# KS_FUZZ: the libFuzzer targets of fuzz/ (clang only). The project's libraries get libFuzzer's
# coverage instrumentation so the fuzzers see the branches of the code they drive.
option(KS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KS_FUZZ "Build the libFuzzer targets of fuzz/ (clang, implies KS_SANITIZE)" OFF)

if(KS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KS_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(KS_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(KS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 loses track of initialisation in ASan-instrumented <regex> and <functional>
    # code and warns about reads of members it set itself (false positives in libstdc++).
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
