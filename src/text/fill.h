#pragma once
// Fills the placeholders of a translated template.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tessivo {

struct Placeholder {
  std::string_view name;  // "{path}", "{version}"... or "{}"
  std::string_view value;
};

// One pass over the template: a named placeholder is replaced at every occurrence; each
// "{}" takes the next of the "{}" values, in the order given (a "{}" left over stays as it
// is). Values put in are never searched again, so a value holding "{path}" stays as written.
std::string fill(std::string_view text, std::initializer_list<Placeholder> values);

// Fills a page or script template, whose code is full of "{": its markers are "@@name@@"
// (given whole as the names), which no script or page code holds. One pass, as fill: a
// value put in is never searched again; an "@@" that begins no given marker stays.
std::string fill_markers(std::string_view text, std::initializer_list<Placeholder> values);

}  // namespace tessivo
