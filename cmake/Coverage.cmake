# SPDX-License-Identifier: GPL-3.0-or-later
# KS_COVERAGE: gcov instrumentation, for scripts/coverage in a build directory of its own. gcov
# writes a program's counts when it exits; every program of this build also writes them when
# a signal ends it and when it leaves by _exit (platform/posix/coverage_dump.cpp, linked into
# each program by ks_target), so the end-to-end tests, which end their programs by signal, and
# the tests' forked children count.
option(KS_COVERAGE "Build with gcov instrumentation (scripts/coverage)" OFF)

if(KS_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "KS_COVERAGE needs g++ (gcov, read by gcovr)")
  endif()
  # Atomic counters: the File Finder's readers and Qt's threads run the same code at once.
  add_compile_options(--coverage -fprofile-update=atomic)
  add_link_options(--coverage)
endif()
