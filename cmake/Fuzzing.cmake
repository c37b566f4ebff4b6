# The libFuzzer build (TESTPN_FUZZ): every library instrumented for libFuzzer's coverage
# and checked by ASan and UBSan; only the fuzz targets (tests/fuzz) link libFuzzer's
# own main. The window and the benchmarks are left out: they read no outside input
# the libraries do not, and Qt is not built for libFuzzer.
if(TESTPN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESTPN_FUZZ needs clang for libFuzzer: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(TESTPN_SANITIZE)
    message(FATAL_ERROR "TESTPN_FUZZ brings its own sanitizers; leave TESTPN_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
