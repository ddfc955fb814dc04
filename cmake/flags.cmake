# Compiler settings shared by every target of our own.
add_library(tessivo_options INTERFACE)
target_compile_options(tessivo_options INTERFACE -Wall -Wextra)
target_include_directories(tessivo_options INTERFACE ${CMAKE_SOURCE_DIR}/src)

if(WIN32)
  target_compile_definitions(tessivo_options INTERFACE
    UNICODE _UNICODE NOMINMAX WINVER=0x0A00 _WIN32_WINNT=0x0A00 NTDDI_VERSION=0x0A000006)
endif()

if(TESSIVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TESSIVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-stdlib=libc++>)
  add_link_options(-stdlib=libc++)
endif()
