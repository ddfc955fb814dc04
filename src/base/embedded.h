#pragma once
// Files of pages/ and data/ built into the program, found by their path in the source
// tree ("data/translations/de.json").

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tessivo::embedded {

struct File {
  std::string_view path;
  std::string_view bytes;
};

// Sorted by path.
std::span<const File> files();
std::optional<std::string_view> find(std::string_view path);

}  // namespace tessivo::embedded
