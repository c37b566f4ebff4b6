# testpn420.exe's Windows resources: version information, icon and manifest, compiled by
# the resource compiler (mingw's windres) into the program. The version is the build's own
# (cmake/ProgramVersion.cmake): its text as it stands in FileVersion and ProductVersion,
# and four numbers from it for the numeric fields and the manifest: a tag's digits
# (v1.2.3, v1.2.3-4-g<hash> gives 1.2.3.4), otherwise the project's version (0.1.0.0).

function(testpn_numeric_version text out)
  if(text MATCHES "^[vV]?([0-9]+)\\.([0-9]+)(\\.([0-9]+))?(\\.([0-9]+))?(-([0-9]+)-g[0-9a-f]+)?")
    # The fourth number: a four-part tag's own, else the commits since the tag.
    set(fourth "${CMAKE_MATCH_6}")
    if(fourth STREQUAL "")
      set(fourth "${CMAKE_MATCH_8}")
    endif()
    set(parts "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_4}" "${fourth}")
  else()
    set(parts "${PROJECT_VERSION_MAJOR}" "${PROJECT_VERSION_MINOR}" "${PROJECT_VERSION_PATCH}" "${PROJECT_VERSION_TWEAK}")
  endif()
  set(numbers "")
  foreach(part IN LISTS parts)
    if(part STREQUAL "")
      set(part 0)
    endif()
    # A field of the version resource holds 16 bits.
    if(part GREATER 65535)
      set(part 65535)
    endif()
    math(EXPR part "${part}")
    list(APPEND numbers "${part}")
  endforeach()
  set(${out} "${numbers}" PARENT_SCOPE)
endfunction()

function(testpn_windows_resources target)
  get_property(TESTPN420_VERSION GLOBAL PROPERTY TESTPN420_VERSION)
  if(NOT TESTPN420_VERSION)
    set(TESTPN420_VERSION "${PROJECT_VERSION}")
  endif()
  testpn_numeric_version("${TESTPN420_VERSION}" numbers)
  list(JOIN numbers "," TESTPN_RC_VERSION_COMMAS)
  list(JOIN numbers "." TESTPN_RC_VERSION_DOTS)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/resources")
  set(TESTPN_RC_ICON "${PROJECT_SOURCE_DIR}/packaging/windows/testpn420.ico")
  set(TESTPN_RC_MANIFEST "${dir}/testpn420.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/testpn420.manifest.in" "${TESTPN_RC_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/testpn420.rc.in" "${dir}/testpn420.rc" @ONLY)
  target_sources(${target} PRIVATE "${dir}/testpn420.rc")
  # The resource compiler reads the icon and the manifest: a change to either rebuilds it.
  set_source_files_properties("${dir}/testpn420.rc" PROPERTIES
    OBJECT_DEPENDS "${TESTPN_RC_ICON};${TESTPN_RC_MANIFEST}")
  message(STATUS "testpn420.exe resources: version ${TESTPN420_VERSION} (${TESTPN_RC_VERSION_DOTS})")
endfunction()
