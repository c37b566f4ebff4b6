# Per-target warning policy: every target of ours calls testpn_warnings().
function(testpn_warnings target)
  # Shadowed locals: GCC and clang name the same warning differently.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                         $<IF:$<CXX_COMPILER_ID:GNU>,-Wshadow=local,-Wshadow-uncaptured-local>)
  if(TESTPN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
