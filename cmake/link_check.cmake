# One definition per name. The libraries are static, so a linker takes the first object
# that defines a name and never looks at a second one: which of two definitions runs would
# depend on link order. tessivo_link_check(<name> <library>...) links every object of the
# libraries into one program, so a name defined twice fails the build.
function(tessivo_link_check name)
  set(main ${CMAKE_BINARY_DIR}/${name}_main.cpp)
  file(WRITE ${main} "// Nothing to run: the program exists for its link.\nint main() { return 0; }\n")
  add_executable(${name} ${main})
  # Every member of each archive first; then the libraries as usual, for what they need.
  set(whole -Wl,--whole-archive)
  foreach(library ${ARGN})
    list(APPEND whole $<TARGET_FILE:${library}>)
  endforeach()
  list(APPEND whole -Wl,--no-whole-archive)
  target_link_options(${name} PRIVATE ${whole})
  target_link_libraries(${name} PRIVATE tessivo_options ${ARGN})
  add_dependencies(${name} ${ARGN})
endfunction()

# The check's own test: two objects defining one name must not link.
function(tessivo_add_link_check_test)
  add_test(NAME LinkCheck.TwoDefinitionsOfOneNameDoNotLink
    COMMAND ${CMAKE_COMMAND}
      -DCOMPILER=${CMAKE_CXX_COMPILER} -DAR=${CMAKE_AR} -DWORK=${CMAKE_BINARY_DIR}/link-check-test
      -P ${CMAKE_SOURCE_DIR}/cmake/link_check_test.cmake)
endfunction()
