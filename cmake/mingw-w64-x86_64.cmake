# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread variant:
# the win32 one has no std::thread). Used for Qt and for the station alike.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Only the cross tree answers for libraries and headers; programs (moc, rcc, uic) come from
# the build machine.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Built programs run under wine (tests, and CMake's own try_run checks).
find_program(TESTPN_WINE NAMES wine wine64)
if(TESTPN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESTPN_WINE})
endif()
