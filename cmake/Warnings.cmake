# Per-target warning policy: every target of ours calls testpn_warnings().
function(testpn_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
                         -Wnon-virtual-dtor)
  if(TESTPN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
