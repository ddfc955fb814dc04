#pragma once
// Names for saved screenshots and recordings: the settings' template expanded at the moment
// of saving, and the first name that does not exist yet in the folder.

#include <functional>
#include <string>
#include <string_view>

namespace tessivo {

struct LocalTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Every "{date}" becomes YYYY-MM-DD and every "{time}" HH-MM-SS of `now`; then the
// characters Windows forbids become "-" and white space is trimmed. May be empty.
std::string expand_name_template(std::string_view name_template, const LocalTime& now);

// \ / : * ? " < > | each become "-"; nothing else changes.
std::string sanitize_file_name(std::string_view text);

// True when the file system can read the metadata of a file of that name in the folder.
using NameTaken = std::function<bool(std::string_view file_name)>;

// "stem.ext", else "stem (2).ext", "stem (3).ext"... the first one not taken.
std::string unique_file_name(std::string_view stem, std::string_view extension,
                             const NameTaken& taken);

}  // namespace tessivo
