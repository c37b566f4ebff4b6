# The build's version for the records: `git describe --tags --always --dirty` of the
# source tree, read when CMake configures (run CMake again to take a newer commit), else
# the project's own version. It goes into one generated header that a single source file
# includes, so a new commit recompiles that file only. configure_file rewrites the header
# only when the text changed.
function(testpn_program_version out_dir)
  set(version "${PROJECT_VERSION}")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" describe --tags --always --dirty
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      OUTPUT_VARIABLE described
      RESULT_VARIABLE described_result
      ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(described_result EQUAL 0 AND NOT described STREQUAL "")
      set(version "${described}")
    endif()
  endif()
  # Only what a C string and a file name take without quoting.
  string(REGEX REPLACE "[^A-Za-z0-9._+-]" "_" version "${version}")
  set(TESTPN420_VERSION "${version}")
  # The same value for the Windows program's version resource (packaging/windows).
  set_property(GLOBAL PROPERTY TESTPN420_VERSION "${version}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/TestPN420Version.h.in" "${out_dir}/TestPN420Version.h" @ONLY)
  message(STATUS "TestPN420 version: ${version}")
endfunction()
