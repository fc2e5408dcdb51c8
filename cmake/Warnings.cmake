# Every project target calls ks_target(); it sets the shared include root and warnings.
function(ks_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(KS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
