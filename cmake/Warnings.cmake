# SPDX-License-Identifier: GPL-3.0-or-later
# Every project target calls ks_target(); it sets the warnings.
function(ks_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(KS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
