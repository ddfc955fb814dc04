#include "mask/pattern_rewrite.h"

namespace tessivo {
namespace {

// ASCII first: those characters are found in the class's own bitmap, before any property.
constexpr std::string_view word_members =
    R"(A-Za-z0-9_\p{Alphabetic}\p{M}\p{Nd}\p{Pc}\x{200C}\x{200D})";
// The White_Space property spelled out: unlike a property, a list lets PCRE2 work out which
// characters a match can start with. \S inside a class has no such form and keeps the property.
constexpr std::string_view space_members =
    R"(\x{9}-\x{D} \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";
constexpr std::string_view non_space_in_class = R"(\P{White_Space})";

std::string space_class(bool negated) {
  std::string out = negated ? "[^" : "[";
  out.append(space_members).append("]");
  return out;
}

// Only \d as it stands: ASCII digits directly, others through the property. The same
// characters, but PCRE2 can now tell where a match may start (a property alone hides that).
constexpr std::string_view digit = R"((?:[0-9]|(?=[^\x{0}-\x{7F}])\d))";

std::string word_class(bool negated) {
  std::string out = negated ? "[^" : "[";
  out.append(word_members).append("]");
  return out;
}

// A word character on exactly one side (or, for \B, on both or neither). "A word character
// follows" is written (?!(?!w)) rather than (?=w): PCRE2 looks for the characters a match can
// start with past negative lookaheads but gives up at a positive one holding properties, and
// without that every position of the text would be tried.
std::string boundary(bool negated) {
  const std::string w = word_class(false);
  const std::string before = "(?<=" + w + ")";
  const std::string not_before = "(?<!" + w + ")";
  const std::string after = "(?!(?!" + w + "))";
  const std::string not_after = "(?!" + w + ")";
  if (negated) return "(?:" + before + after + "|" + not_before + not_after + ")";
  return "(?:" + before + not_after + "|" + not_before + after + ")";
}

class Rewriter {
 public:
  explicit Rewriter(std::string_view in) : in_(in) {}

  Result<std::string> run() {
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '\\') {
        if (auto r = escape(); !r) return std::unexpected(r.error());
      } else if (c == '[') {
        if (auto r = char_class(); !r) return std::unexpected(r.error());
      } else {
        out_.push_back(c);
        ++pos_;
      }
    }
    return std::move(out_);
  }

 private:
  // \Q...\E is copied whole: nothing in it is an escape.
  bool quoted() {
    if (in_.compare(pos_, 2, "\\Q") != 0) return false;
    const std::size_t end = in_.find("\\E", pos_ + 2);
    const std::size_t stop = end == std::string_view::npos ? in_.size() : end + 2;
    out_.append(in_.substr(pos_, stop - pos_));
    pos_ = stop;
    return true;
  }

  Result<void> escape() {
    if (quoted()) return {};
    if (pos_ + 1 >= in_.size()) return fail("the pattern ends with a backslash");
    const char e = in_[pos_ + 1];
    pos_ += 2;
    switch (e) {
      case 's':
        out_.append(space_class(false));
        break;
      case 'S':
        out_.append(space_class(true));
        break;
      case 'w':
        out_.append(word_class(false));
        break;
      case 'W':
        out_.append(word_class(true));
        break;
      case 'b':
        word_boundary();
        break;
      case 'B':
        out_.append(boundary(true));
        break;
      case 'd':
        out_.append(digit);
        break;
      default:
        out_.push_back('\\');
        out_.push_back(e);
        break;
    }
    return {};
  }

  // Before a literal word character that must be there, \b only asks that no word character
  // comes before it. Testing the literal first and then looking back past it spares the
  // lookarounds wherever the literal is absent, at every branch of an alternation.
  void word_boundary() {
    const auto is_word_literal = [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    };
    const bool literal = pos_ < in_.size() && is_word_literal(in_[pos_]);
    const bool quantified = pos_ + 1 < in_.size() &&
                            std::string_view("?*+{").find(in_[pos_ + 1]) != std::string_view::npos;
    if (!literal || quantified) {
      out_.append(boundary(false));
      return;
    }
    out_.push_back(in_[pos_++]);
    out_.append("(?<!").append(word_class(false)).append("(?s:.))");
  }

  Result<void> char_class() {
    out_.push_back('[');
    ++pos_;
    if (pos_ < in_.size() && in_[pos_] == '^') out_.push_back(in_[pos_++]);
    // A "]" right at the start is a member, not the end.
    if (pos_ < in_.size() && in_[pos_] == ']') out_.push_back(in_[pos_++]);
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == ']') {
        out_.push_back(c);
        ++pos_;
        return {};
      }
      if (c == '[' && pos_ + 1 < in_.size() &&
          (in_[pos_ + 1] == ':' || in_[pos_ + 1] == '.' || in_[pos_ + 1] == '=')) {
        posix_class();
        continue;
      }
      if (c == '\\') {
        if (auto r = class_escape(); !r) return r;
        continue;
      }
      out_.push_back(c);
      ++pos_;
    }
    return fail("a character class is not closed");
  }

  void posix_class() {
    const char kind = in_[pos_ + 1];
    const char closing[] = {kind, ']', '\0'};
    const std::size_t end = in_.find(closing, pos_ + 2);
    const std::size_t stop = end == std::string_view::npos ? in_.size() : end + 2;
    out_.append(in_.substr(pos_, stop - pos_));
    pos_ = stop;
  }

  Result<void> class_escape() {
    if (quoted()) return {};
    if (pos_ + 1 >= in_.size()) return fail("the pattern ends with a backslash");
    const char e = in_[pos_ + 1];
    pos_ += 2;
    switch (e) {
      case 's':
        out_.append(space_members);
        break;
      case 'S':
        out_.append(non_space_in_class);
        break;
      case 'w':
        out_.append(word_members);
        break;
      case 'W':
        return fail("\\W inside a character class has no Unicode form here");
      // Inside a class \b is a backspace, and stays one.
      default:
        out_.push_back('\\');
        out_.push_back(e);
        break;
    }
    return {};
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::string out_;
};

}  // namespace

Result<std::string> rewrite_unicode_escapes(std::string_view pattern) {
  return Rewriter(pattern).run();
}

}  // namespace tessivo
