# How the folders become targets. New modules and tests are picked up by their file names,
# so adding one needs no change here:
#   src/<module>/*.cpp          -> tessivo_core (every target)
#   src/win/<module>/*.cpp      -> tessivo_win (Windows only)
#   tests/<area>/*_test.cpp     -> test_<area>, on the host and also for Windows under Wine
#   tests/<area>/*_host_test.cpp-> host only (tests that call host tools or oracles)
#   tests/win/*_test.cpp        -> one Windows test executable per file
#   tests/e2e/*_test.cpp        -> one Windows executable per file, driving tessivo.exe
# A Windows test file holding the line "// ctest: desktop" gets RESOURCE_LOCK desktop; one
# holding "// ctest: microphone" gets RESOURCE_LOCK microphone (the prefix's sound devices:
# the tests' PulseAudio microphone, and the driver a test may switch off). The test discovery
# passes no list of locks, so a microphone test program runs as one test.
# A host test file holding the line "// ctest: without sanitizers" labels its area's tests
# without_sanitizers, which the ASan+UBSan run leaves out (for libraries not built with them).
# Video files: each program links one implementation through one small file of its own,
# never through a library (so no name is defined twice): tessivo_video_implementation below.
# Windows test programs and tools get Media Foundation unless their file holds the line
# "// video: stand-in"; the host's and the areas' tests get the stand-in.

include(GoogleTest)

# Wine sees the build machine's root as drive Z:.
if(WIN32)
  set(TESSIVO_TEST_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}")
  set(TESSIVO_TEST_BINARY_DIR "Z:${CMAKE_BINARY_DIR}")
else()
  set(TESSIVO_TEST_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
  set(TESSIVO_TEST_BINARY_DIR "${CMAKE_BINARY_DIR}")
endif()

function(tessivo_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    TESSIVO_SOURCE_DIR="${TESSIVO_TEST_SOURCE_DIR}"
    TESSIVO_BINARY_DIR="${TESSIVO_TEST_BINARY_DIR}"
    TESSIVO_TEST_OUTPUT_DIR="${TESSIVO_TEST_BINARY_DIR}/test-output")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)
endfunction()

# tessivo_add_gtest(<name> SOURCES ... LIBS ... [DESKTOP] [LABELS ...])
function(tessivo_add_gtest name)
  cmake_parse_arguments(arg "DESKTOP;MICROPHONE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE tessivo_options ${arg_LIBS} dep::gmock dep::gtest)
  tessivo_test_definitions(${name})
  set(properties TIMEOUT 120)
  if(WIN32)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/win_main.cpp)
    if(arg_DESKTOP)
      list(APPEND properties RESOURCE_LOCK desktop)
    endif()
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/host_main.cpp)
  endif()
  if(arg_LABELS)
    list(APPEND properties LABELS "${arg_LABELS}")
  endif()
  if(WIN32 AND arg_MICROPHONE)
    set(locks microphone)
    if(arg_DESKTOP)
      list(APPEND locks desktop)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 RESOURCE_LOCK "${locks}")
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES NO_PRETTY_TYPES
    PROPERTIES ${properties})
endfunction()

# <out> = <when> if a line of the file begins with <marker>, else <otherwise>.
function(tessivo_file_marker file marker when otherwise out)
  file(STRINGS ${file} found REGEX "^${marker}")
  if(found)
    set(${out} "${when}" PARENT_SCOPE)
  else()
    set(${out} "${otherwise}" PARENT_SCOPE)
  endif()
endfunction()

# without_sanitizers when one of the files holds the line "// ctest: without sanitizers".
function(tessivo_area_labels out)
  set(result "")
  foreach(file ${ARGN})
    tessivo_file_marker(${file} "// ctest: without sanitizers" without_sanitizers "" found)
    if(found)
      set(result without_sanitizers)
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(tessivo_test_locks file out)
  tessivo_file_marker(${file} "// ctest: desktop" DESKTOP "" desktop)
  tessivo_file_marker(${file} "// ctest: microphone" MICROPHONE "" microphone)
  set(${out} ${desktop} ${microphone} PARENT_SCOPE)
endfunction()

# tessivo_video_implementation(<target> MEDIA_FOUNDATION|STAND_IN): the file that chooses the
# video files' implementation for one program. The stand-in (tests/support/video_standin.*)
# writes Matroska and reads it; on Windows it hands every other file to Media Foundation.
function(tessivo_video_implementation target kind)
  if(kind STREQUAL "MEDIA_FOUNDATION")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/win/video/choice/media_foundation.cpp)
  elseif(kind STREQUAL "STAND_IN")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/video_standin_choice.cpp)
    target_link_libraries(${target} PRIVATE tessivo_video_standin)
  else()
    message(FATAL_ERROR "tessivo_video_implementation: MEDIA_FOUNDATION or STAND_IN, not ${kind}")
  endif()
endfunction()

function(tessivo_video_marker file out)
  tessivo_file_marker(${file} "// video: stand-in" STAND_IN MEDIA_FOUNDATION result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()
