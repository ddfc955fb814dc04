# Run by ctest: a library holding two objects that define one function is linked the way
# tessivo_link_check links the program's libraries. The link must fail with a multiple
# definition, while the same library without the second object links.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/a.cpp "int tessivo_twice() { return 1; }\n")
file(WRITE ${WORK}/b.cpp "int tessivo_twice() { return 2; }\n")
file(WRITE ${WORK}/main.cpp "int main() { return 0; }\n")

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(status ${status} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

foreach(source a b main)
  run(${COMPILER} -c ${source}.cpp -o ${source}.o)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "compiling ${source}.cpp failed: ${out}")
  endif()
endforeach()
run(${AR} rcs once.a a.o)
run(${AR} rcs twice.a a.o b.o)

run(${COMPILER} main.o -Wl,--whole-archive once.a -Wl,--no-whole-archive -o once.out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "one definition did not link: ${out}")
endif()
run(${COMPILER} main.o -Wl,--whole-archive twice.a -Wl,--no-whole-archive -o twice.out)
if(status EQUAL 0)
  message(FATAL_ERROR "two definitions of one name linked")
endif()
if(NOT out MATCHES "multiple definition")
  message(FATAL_ERROR "the link failed for another reason: ${out}")
endif()
message(STATUS "two definitions of one name were refused")
