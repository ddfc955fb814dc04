# tessivo_embed(<library> <namespace> <files...>): a static library holding each file's
# bytes as a generated C++ source, found by its path relative to the source tree through
# tessivo::<namespace>::find and files() (the program's own set is "embedded", declared in
# base/embedded.h; other sets get a generated header <library>.h).
set(TESSIVO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)
set(TESSIVO_JOIN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/join_files.cmake)

# Pages written in parts. Each list names the page's path (also its path in the build
# folder, where the page tests read it) and then its parts in the order they are joined;
# "NAME=file" joins a JSON file as "const NAME = <file>;". Parts under the folder named
# after the page (pages/clip/ for pages/clip.js) are embedded only inside the page.
set(TESSIVO_JOIN_CLIP pages/clip.js
  pages/clip/begin.js
  pages/shared/flags.js
  TERMS=pages/guide/terms.json
  LANGUAGE_LIST=pages/clip/languages.json
  pages/clip/words.js
  pages/clip/text.js
  pages/clip/kit.js
  pages/clip/picture.js
  pages/clip/panels.js
  pages/clip/apps.js
  pages/clip/chapters_editor.js
  pages/clip/chapters_output.js
  pages/clip/chapters_google.js
  pages/clip/chapters_program.js
  pages/clip/style.js
  pages/clip/player.js
  pages/clip/end.js)
set(TESSIVO_JOIN_LANGUAGES pages/languages.html
  pages/languages/begin.html
  pages/shared/flags.js
  pages/languages/end.html)
set(TESSIVO_JOIN_INVITE pages/invite.html
  pages/invite/head.html
  pages/shared/flags.js
  pages/invite/tail.html)
set(TESSIVO_JOINED_PAGES TESSIVO_JOIN_CLIP TESSIVO_JOIN_LANGUAGES TESSIVO_JOIN_INVITE)

# tessivo_join_pages(<files-var>): adds the joined pages to the list of files to embed,
# takes out their own parts, and writes each page at build time.
function(tessivo_join_pages files_var)
  set(files ${${files_var}})
  foreach(list_name ${TESSIVO_JOINED_PAGES})
    set(entries ${${list_name}})
    list(POP_FRONT entries page)
    string(REGEX REPLACE "\\.[^./]*$" "/" own_folder ${page})
    set(output ${CMAKE_BINARY_DIR}/${page})
    set(parts_text "")
    set(depends)
    foreach(entry ${entries})
      if(entry MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
        set(file ${CMAKE_MATCH_2})
      else()
        set(file ${entry})
      endif()
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${file})
        message(FATAL_ERROR "${page}: its part ${file} is missing")
      endif()
      list(APPEND depends ${CMAKE_SOURCE_DIR}/${file})
      string(APPEND parts_text "${entry}\n")
      if(file MATCHES "^${own_folder}")
        list(REMOVE_ITEM files ${CMAKE_SOURCE_DIR}/${file})
      endif()
    endforeach()
    string(MAKE_C_IDENTIFIER ${page} list_stem)
    set(list_file ${CMAKE_BINARY_DIR}/joined/${list_stem}.parts)
    file(WRITE ${list_file}.new "${parts_text}")
    file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DLIST=${list_file} -DOUTPUT=${output}
              -P ${TESSIVO_JOIN_SCRIPT}
      DEPENDS ${depends} ${list_file} ${TESSIVO_JOIN_SCRIPT}
      COMMENT "Joining ${page}" VERBATIM)
    list(APPEND files ${output})
  endforeach()
  set(${files_var} ${files} PARENT_SCOPE)
endfunction()

function(tessivo_embed library namespace)
  set(out_dir ${CMAKE_BINARY_DIR}/embedded/${library})
  set(sources)
  set(declarations "")
  set(entries "")
  set(index 0)
  # Sorted by the path the program finds a file by: a file of the build folder (a joined
  # page) is found by its path there.
  set(keyed)
  foreach(file ${ARGN})
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${file} NORMALIZE generated)
    if(generated)
      file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${file})
    else()
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
    endif()
    list(APPEND keyed "${rel}\t${file}")
  endforeach()
  list(SORT keyed)
  foreach(pair ${keyed})
    string(REGEX REPLACE "^([^\t]*)\t(.*)$" "\\1" rel "${pair}")
    string(REGEX REPLACE "^([^\t]*)\t(.*)$" "\\2" file "${pair}")
    set(symbol ${library}_${index})
    set(out ${out_dir}/${symbol}.cpp)
    # A page of the source tree is also written to pages/ in the build folder, where the page
    # tests load the bytes the program holds (a joined page is written there already).
    set(page_copy)
    set(page_output)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${file} NORMALIZE generated)
    if(NOT generated AND rel MATCHES "^pages/")
      set(page_output ${CMAKE_BINARY_DIR}/${rel})
      set(page_copy COMMAND ${CMAKE_COMMAND} -E copy ${file} ${page_output})
    endif()
    add_custom_command(OUTPUT ${out} ${page_output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${symbol} -P ${TESSIVO_EMBED_SCRIPT}
      ${page_copy}
      DEPENDS ${file} ${TESSIVO_EMBED_SCRIPT}
      COMMENT "Embedding ${rel}" VERBATIM)
    list(APPEND sources ${out})
    string(APPEND declarations "extern const char ${symbol}[];\nextern const std::size_t ${symbol}_size;\n")
    string(APPEND entries "    {\"${rel}\", {${symbol}, ${symbol}_size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  if(index EQUAL 0)
    set(entries "    {\"\", {}},\n")
    set(count 0)
  else()
    set(count ${index})
  endif()
  set(index_source ${out_dir}/index.cpp.new)
  file(WRITE ${index_source} "// Generated by cmake/embed.cmake.
#include \"${library}.h\"

#include <algorithm>
#include <array>

${declarations}
namespace tessivo::${namespace} {
using embedded::File;
namespace {
constexpr std::size_t count = ${count};
}  // namespace

// Built on first use, so that no static initialiser depends on another's order.
std::span<const File> files() {
  static const File table[] = {
${entries}  };
  return {table, count};
}

std::optional<std::string_view> find(std::string_view path) {
  auto all = files();
  auto it = std::lower_bound(all.begin(), all.end(), path,
                             [](const File& f, std::string_view p) { return f.path < p; });
  if (it == all.end() || it->path != path) return std::nullopt;
  return it->bytes;
}
}  // namespace tessivo::${namespace}
")
  # Rewrite only on change, so an unchanged list does not rebuild the index.
  file(COPY_FILE ${index_source} ${out_dir}/index.cpp ONLY_IF_DIFFERENT)
  file(WRITE ${out_dir}/${library}.h.new "// Generated by cmake/embed.cmake.
#pragma once
#include \"base/embedded.h\"
namespace tessivo::${namespace} {
std::span<const embedded::File> files();
std::optional<std::string_view> find(std::string_view path);
}  // namespace tessivo::${namespace}
")
  file(COPY_FILE ${out_dir}/${library}.h.new ${out_dir}/${library}.h ONLY_IF_DIFFERENT)
  add_library(${library} STATIC ${sources} ${out_dir}/index.cpp)
  target_link_libraries(${library} PRIVATE tessivo_options)
  target_include_directories(${library} INTERFACE ${out_dir})
endfunction()
