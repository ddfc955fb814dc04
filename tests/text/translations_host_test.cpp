// Checks the translation documents against the program's source: every English text that
// the code passes to translate() or marks with english() must be in every document, with
// its placeholders, and the documents must keep their one shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../support/test_support.h"
#include "base/embedded.h"
#include "base/utf.h"
#include "text/text.h"

namespace tessivo {
namespace {

using ordered_json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------------------
// Finding the English texts in C++ source.

struct Found {
  std::string text;
  std::string where;  // file:line
};

class Scanner {
 public:
  Scanner(std::string_view src, std::string file) : src_(src), file_(std::move(file)) {}

  std::vector<Found> run() {
    while (pos_ < src_.size()) {
      if (skip_comment() || skip_literal()) continue;
      const char c = src_[pos_];
      if (is_ident_start(c)) {
        const std::size_t start = pos_;
        while (pos_ < src_.size() && is_ident(src_[pos_])) ++pos_;
        const std::string_view word = src_.substr(start, pos_ - start);
        if (pos_ < src_.size() && src_[pos_] == '"' && is_string_prefix(word)) {
          pos_ = start;  // a prefixed literal: skip it whole
          literal();
          continue;
        }
        if (word == "translate" || word == "english") call(start, word == "translate");
        continue;
      }
      if (c >= '0' && c <= '9') {  // a number, whose ' separators are no character literal
        while (pos_ < src_.size() &&
               (is_ident(src_[pos_]) || src_[pos_] == '\'' || src_[pos_] == '.'))
          ++pos_;
        continue;
      }
      ++pos_;
    }
    return std::move(found_);
  }

  std::string error;  // the first thing the scanner could not read

 private:
  static bool is_ident_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }
  static bool is_ident(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
  static bool is_string_prefix(std::string_view w) {
    return w == "R" || w == "u8" || w == "u" || w == "U" || w == "L" || w == "u8R" || w == "uR" ||
           w == "UR" || w == "LR";
  }

  std::size_t line_of(std::size_t at) const {
    return 1 + static_cast<std::size_t>(std::count(src_.begin(), src_.begin() + at, '\n'));
  }
  std::string where(std::size_t at) const { return file_ + ":" + std::to_string(line_of(at)); }
  void fail(std::size_t at, const std::string& what) {
    if (error.empty()) error = where(at) + ": " + what;
  }

  bool skip_comment() {
    if (src_.compare(pos_, 2, "//") == 0) {
      const std::size_t end = src_.find('\n', pos_);
      pos_ = end == std::string_view::npos ? src_.size() : end;
      return true;
    }
    if (src_.compare(pos_, 2, "/*") == 0) {
      const std::size_t end = src_.find("*/", pos_ + 2);
      pos_ = end == std::string_view::npos ? src_.size() : end + 2;
      return true;
    }
    return false;
  }

  void skip_space_and_comments() {
    while (pos_ < src_.size()) {
      if (skip_comment()) continue;
      const char c = src_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
        continue;
      }
      break;
    }
  }

  // A string or character literal at pos_ (with or without prefix); its decoded text.
  std::optional<std::string> literal() {
    std::size_t p = pos_;
    std::string_view prefix;
    while (p < src_.size() && is_ident(src_[p])) ++p;
    prefix = src_.substr(pos_, p - pos_);
    if (p >= src_.size() || (src_[p] != '"' && src_[p] != '\'')) return std::nullopt;
    if (!prefix.empty() && !is_string_prefix(prefix)) return std::nullopt;
    const char quote = src_[p];
    if (quote == '"' && prefix.ends_with('R')) return raw(p);
    std::string out;
    ++p;
    while (p < src_.size() && src_[p] != quote) {
      if (src_[p] == '\n') {
        fail(p, "a line break inside a literal");
        break;
      }
      if (src_[p] == '\\') {
        p = escape(p, out);
      } else {
        out += src_[p++];
      }
    }
    pos_ = std::min(p + 1, src_.size());
    return out;
  }

  std::string raw(std::size_t quote) {
    const std::size_t open = src_.find('(', quote);
    if (open == std::string_view::npos) {
      fail(quote, "a raw literal without its parenthesis");
      pos_ = src_.size();
      return {};
    }
    const std::string close = ")" + std::string(src_.substr(quote + 1, open - quote - 1)) + "\"";
    const std::size_t end = src_.find(close, open);
    if (end == std::string_view::npos) {
      fail(quote, "an unterminated raw literal");
      pos_ = src_.size();
      return {};
    }
    pos_ = end + close.size();
    return std::string(src_.substr(open + 1, end - open - 1));
  }

  // Decodes the escape at p (a backslash) into out; returns the position after it.
  std::size_t escape(std::size_t p, std::string& out) {
    if (p + 1 >= src_.size()) return src_.size();
    const char e = src_[p + 1];
    static const std::map<char, char> simple = {
        {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}, {'"', '"'}, {'\'', '\''},
        {'?', '?'},  {'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'v', '\v'}};
    if (auto it = simple.find(e); it != simple.end()) {
      out += it->second;
      return p + 2;
    }
    auto number = [&](std::size_t from, int base, std::size_t max_digits) {
      std::size_t q = from;
      unsigned long value = 0;
      while (q < src_.size() && q - from < max_digits) {
        const char d = src_[q];
        int digit = -1;
        if (d >= '0' && d <= '9') digit = d - '0';
        if (base == 16 && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
        if (base == 16 && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
        if (digit < 0 || digit >= base) break;
        value = value * base + static_cast<unsigned long>(digit);
        ++q;
      }
      return std::pair{value, q};
    };
    if (e >= '0' && e <= '7') {
      const auto [value, next] = number(p + 1, 8, 3);
      out += static_cast<char>(value);
      return next;
    }
    if (e == 'x') {
      const auto [value, next] = number(p + 2, 16, 8);
      out += static_cast<char>(value);
      return next;
    }
    if (e == 'u' || e == 'U') {
      const auto [value, next] = number(p + 2, 16, e == 'u' ? 4 : 8);
      append_utf8(out, static_cast<char32_t>(value));
      return next;
    }
    fail(p, std::string("an unknown escape \\") + e);
    out += e;
    return p + 2;
  }

  bool skip_literal() {
    const std::size_t at = pos_;
    if (at >= src_.size() || (src_[at] != '"' && src_[at] != '\'')) return false;
    literal();
    return true;
  }

  // pos_ is after the name. Reads the argument list when a call follows.
  void call(std::size_t name_at, bool any_argument) {
    skip_space_and_comments();
    if (pos_ >= src_.size() || src_[pos_] != '(') return;
    ++pos_;
    for (int index = 0;; ++index) {
      skip_space_and_comments();
      const std::size_t arg_at = pos_;
      std::optional<std::string> text;
      while (pos_ < src_.size() && (src_[pos_] == '"' || is_string_prefix_here())) {
        auto piece = literal();
        if (!piece) break;
        text = text.value_or("") + *piece;
        skip_space_and_comments();
      }
      const bool ends_here = pos_ < src_.size() && (src_[pos_] == ',' || src_[pos_] == ')');
      if (text && ends_here && (any_argument || index == 0)) {
        found_.push_back({*text, where(arg_at)});
      } else if (!ends_here) {
        skip_expression();
      }
      if (pos_ >= src_.size()) {
        fail(name_at, "an unterminated call");
        return;
      }
      if (src_[pos_++] == ')') return;
    }
  }

  bool is_string_prefix_here() const {
    std::size_t p = pos_;
    while (p < src_.size() && is_ident(src_[p])) ++p;
    return p > pos_ && p < src_.size() && src_[p] == '"' &&
           is_string_prefix(src_.substr(pos_, p - pos_));
  }

  // Moves to the ',' or ')' that ends the current argument. Calls nested inside it are
  // read too, so translate(english("a")) finds "a".
  void skip_expression() {
    int depth = 0;
    while (pos_ < src_.size()) {
      if (skip_comment() || skip_literal()) continue;
      const char c = src_[pos_];
      if (is_ident_start(c)) {
        const std::size_t start = pos_;
        while (pos_ < src_.size() && is_ident(src_[pos_])) ++pos_;
        const std::string_view word = src_.substr(start, pos_ - start);
        if (pos_ < src_.size() && src_[pos_] == '"' && is_string_prefix(word)) {
          pos_ = start;
          literal();
        } else if (word == "translate" || word == "english") {
          call(start, word == "translate");
        }
        continue;
      }
      if (depth == 0 && (c == ',' || c == ')')) return;
      if (c == '(' || c == '[' || c == '{') ++depth;
      if (c == ')' || c == ']' || c == '}') --depth;
      ++pos_;
    }
  }

  std::string_view src_;
  std::string file_;
  std::size_t pos_ = 0;
  std::vector<Found> found_;
};

struct Scan {
  std::vector<Found> texts;
  std::vector<std::string> errors;
};

Scan scan_sources() {
  Scan scan;
  const auto root = test::source_path("src");
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".hpp"))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    const std::string source = test::read_file(path);
    Scanner scanner(source, std::filesystem::relative(path, test::source_path("")).string());
    for (auto& f : scanner.run()) scan.texts.push_back(std::move(f));
    if (!scanner.error.empty()) scan.errors.push_back(scanner.error);
  }
  return scan;
}

const Scan& sources() {
  static const Scan scan = scan_sources();
  return scan;
}

// ---------------------------------------------------------------------------------------
// The documents.

constexpr std::string_view SECTIONS[] = {"program", "settings", "guide",     "invite", "languages",
                                         "keys",    "recorded", "installer", "clip"};

struct Document {
  std::string code;
  std::optional<ordered_json> json;  // nothing when it does not parse
  std::string problem;
};

std::vector<Document> load_documents() {
  std::vector<Document> docs;
  for (Language i = 1; i < kLanguageCount; ++i) {
    Document d{std::string(LANGUAGES[i].code), std::nullopt, ""};
    const auto path = test::source_path(LANGUAGES[i].document);
    if (!std::filesystem::exists(path)) {
      d.problem = std::string(LANGUAGES[i].document) + " is missing";
    } else {
      auto parsed = ordered_json::parse(test::read_file(path), nullptr, false);
      if (parsed.is_discarded()) {
        d.problem = std::string(LANGUAGES[i].document) + " is not valid JSON";
      } else {
        d.json = std::move(parsed);
      }
    }
    docs.push_back(std::move(d));
  }
  return docs;
}

const std::vector<Document>& documents() {
  static const std::vector<Document> docs = load_documents();
  return docs;
}

// The string members of a section, or nothing when the document lacks a usable one.
const ordered_json* section(const Document& d, std::string_view name) {
  if (!d.json || !d.json->is_object()) return nullptr;
  const auto it = d.json->find(std::string(name));
  return it != d.json->end() && it->is_object() ? &*it : nullptr;
}

std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '"')
      out += "\\\"";
    else
      out += c;
  }
  return "\"" + (out.size() > 90 ? out.substr(0, 90) + "…" : out) + "\"";
}

struct Placeholders {
  std::multiset<std::string> names;  // "{}" kept once per occurrence, named ones once
  bool operator==(const Placeholders&) const = default;
};

Placeholders placeholders_of(const std::string& text) {
  static const std::regex pattern(R"(\{[a-z_]*\})");
  std::set<std::string> named;
  Placeholders p;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    const std::string m = it->str();
    if (m == "{}") {
      p.names.insert(m);
    } else if (named.insert(m).second) {
      p.names.insert(m);
    }
  }
  return p;
}

std::string listed(const Placeholders& p) {
  std::string out;
  for (const auto& n : p.names) out += (out.empty() ? "" : " ") + n;
  return out.empty() ? "none" : out;
}

// ---------------------------------------------------------------------------------------
// The scanner itself.

struct ScanCase {
  const char* name;
  std::string_view source;
  std::vector<std::string> texts;
};

TEST(SourceScanner, Cases) {
  const ScanCase cases[] = {
      {"plain", R"(x = translate("Ask Google");)", {"Ask Google"}},
      {"language first", R"(translate(language, "Pencil"))", {"Pencil"}},
      {"qualified and spaced", "tessivo::translate (\n  lang,\n  \"Line\" )", {"Line"}},
      {"english marker", R"(constexpr auto a = english("Brush");)", {"Brush"}},
      {"adjacent literals over lines", "english(\"# a\\n\"\n        \"# b\")", {"# a\n# b"}},
      {"escapes", R"(english("say \"hi\"\tC:\\x \u00e9 \x41"))", {"say \"hi\"\tC:\\x é A"}},
      {"curly quotes as they are", R"(english("the tool “{}”"))", {"the tool “{}”"}},
      {"raw literal", R"x(english(R"(a "b" \n)"))x", {"a \"b\" \\n"}},
      {"raw literal with delimiter", R"x(translate(R"d(x)"y)d"))x", {"x)\"y"}},
      {"comment between pieces", "english(\"a\" /* c */ \"b\" // d\n \"c\")", {"abc"}},
      {"not a literal argument", R"(translate(language, english_text);)", {}},
      {"literal inside an expression", R"(translate(flag ? "a" : "b"))", {}},
      {"nested marker", R"(translate(english("nested")))", {"nested"}},
      {"declarations",
       "std::string_view translate(Language l, std::string_view english);\n"
       "constexpr std::string_view english(std::string_view s) { return s; }",
       {}},
      {"names inside words", R"(find_translation("x"); translated("y"); my_english("z");)", {}},
      {"call inside a comment", "// translate(\"no\")\n/* english(\"no\") */", {}},
      {"call inside a literal", R"x(log("translate(\"no\")");)x", {}},
      {"character literals", R"(c = '"'; translate("yes"); d = '\'';)", {"yes"}},
      {"digit separators", R"(n = 1'000; translate("after"); m = 'x';)", {"after"}},
      {"member enumerator", R"(Icon::translate; Mode::images)", {}},
      {"two calls in a row", R"(translate("a") + translate("b"))", {"a", "b"}},
      {"empty literal", R"(english(""))", {""}},
      {"prefixed literals outside calls",
       "a = u8\"x\"; b = R\"(y)\"; translate(\"z\"); f(u8\"w\");",
       {"z"}},
  };
  for (const auto& c : cases) {
    Scanner scanner(c.source, "case");
    std::vector<std::string> texts;
    for (const auto& f : scanner.run()) texts.push_back(f.text);
    EXPECT_EQ(texts, c.texts) << c.name;
    EXPECT_EQ(scanner.error, "") << c.name;
  }
}

TEST(SourceScanner, ReadsTheWholeSourceTree) {
  for (const auto& e : sources().errors) ADD_FAILURE() << e;
  std::set<std::string> texts;
  for (const auto& f : sources().texts) texts.insert(f.text);
  // Texts that stand in tables and as templates: the scan must not miss such forms.
  for (const char* expected :
       {"Ask Google", "Screenshot {date} {time}", "Magic pencil", "the tool “{}”",
        "\"left\" or \"right\"", "# Start the program with Windows.",
        "# The hotkey that freezes the screen; ~ is the key left of 1.\n"
        "# Other examples: \"Ctrl+~\", \"PrintScreen\", \"Ctrl+PrintScreen\"."}) {
    EXPECT_TRUE(texts.contains(expected)) << "the scan of src/ did not find " << shown(expected);
  }
  std::size_t blocks = 0;
  for (const auto& t : texts) blocks += t.starts_with("#") ? 1 : 0;
  EXPECT_GE(blocks, 18u) << "the 18 comment blocks of the settings file";
}

// ---------------------------------------------------------------------------------------
// The documents against the source and against each other.

TEST(TranslationDocuments, ParseWithTheNineSectionsInOrder) {
  for (const auto& d : documents()) {
    if (!d.json) {
      ADD_FAILURE() << d.code << ": " << d.problem;
      continue;
    }
    if (!d.json->is_object()) {
      ADD_FAILURE() << d.code << ": the document is not a JSON object";
      continue;
    }
    std::vector<std::string> names;
    for (const auto& [name, _] : d.json->items()) names.push_back(name);
    const std::vector<std::string> expected(std::begin(SECTIONS), std::end(SECTIONS));
    if (names != expected) {
      std::string got;
      for (const auto& n : names) got += (got.empty() ? "" : ", ") + n;
      ADD_FAILURE() << d.code << ": the sections are [" << got
                    << "], not program, settings, guide, invite, languages, keys, recorded, "
                       "installer, clip in that order";
    }
    for (const auto& [name, members] : d.json->items()) {
      if (!members.is_object()) {
        ADD_FAILURE() << d.code << ": section \"" << name << "\" is not an object";
        continue;
      }
      for (const auto& [key, value] : members.items()) {
        if (!value.is_string())
          ADD_FAILURE() << d.code << ": " << name << "[" << shown(key) << "] is not a string";
      }
    }
  }
}

TEST(TranslationDocuments, HoldEveryTextOfTheProgram) {
  ASSERT_FALSE(sources().texts.empty());
  for (const auto& d : documents()) {
    const ordered_json* program = section(d, "program");
    if (!program) {
      ADD_FAILURE() << d.code << ": no \"program\" section";
      continue;
    }
    std::set<std::string> reported;
    std::ostringstream lacking;
    for (const auto& f : sources().texts) {
      if (program->contains(f.text) || !reported.insert(f.text).second) continue;
      lacking << "\n  " << shown(f.text) << " (" << f.where << ")";
    }
    if (!reported.empty()) {
      ADD_FAILURE() << d.code << ": \"program\" lacks " << reported.size()
                    << " text(s) of the program:" << lacking.str();
    }
  }
}

TEST(TranslationDocuments, KeepThePlaceholders) {
  for (const auto& d : documents()) {
    const ordered_json* program = section(d, "program");
    if (!program) continue;  // reported above
    for (const auto& [english, value] : program->items()) {
      if (!value.is_string()) continue;
      const auto want = placeholders_of(english);
      const auto got = placeholders_of(value.get<std::string>());
      if (want != got) {
        ADD_FAILURE() << d.code << ": " << shown(english) << " has the placeholders "
                      << listed(want) << ", its translation " << listed(got) << ": "
                      << shown(value.get<std::string>());
      }
    }
  }
}

TEST(TranslationDocuments, CommentBlocksStayComments) {
  for (const auto& d : documents()) {
    const ordered_json* program = section(d, "program");
    if (!program) continue;
    for (const auto& [english, value] : program->items()) {
      if (!english.starts_with("#") || !value.is_string()) continue;
      std::istringstream lines(value.get<std::string>());
      std::string line;
      int number = 0;
      while (std::getline(lines, line, '\n')) {
        ++number;
        if (!line.starts_with("#")) {
          ADD_FAILURE() << d.code << ": line " << number << " of the block " << shown(english)
                        << " does not begin with #: " << shown(line);
        }
        const auto bad = std::find_if(line.begin(), line.end(), [](char c) {
          return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        });
        if (bad != line.end()) {
          ADD_FAILURE() << d.code << ": line " << number << " of the block " << shown(english)
                        << " holds the control character " << int(*bad);
        }
      }
      if (value.get<std::string>().empty() || value.get<std::string>().ends_with("\n")) {
        ADD_FAILURE() << d.code << ": the block " << shown(english)
                      << " is empty or ends with an empty line";
      }
    }
  }
}

TEST(TranslationDocuments, HaveTheSameKeys) {
  for (const auto name : SECTIONS) {
    // Every key any document has, with the first document that has it.
    std::map<std::string, std::string> all;
    for (const auto& d : documents()) {
      if (const ordered_json* s = section(d, name)) {
        for (const auto& [key, _] : s->items()) all.emplace(key, d.code);
      }
    }
    for (const auto& d : documents()) {
      const ordered_json* s = section(d, name);
      if (!s) continue;  // reported by the shape check
      std::ostringstream lacking;
      std::size_t count = 0;
      for (const auto& [key, holder] : all) {
        if (s->contains(key)) continue;
        ++count;
        lacking << "\n  " << shown(key) << " (in " << holder << ")";
      }
      if (count) {
        ADD_FAILURE() << d.code << ": \"" << name << "\" lacks " << count
                      << " key(s) that other documents have:" << lacking.str();
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// The settings page: its English table (one JSON block in the page) is the one source of
// the "settings" section's keys.

constexpr std::string_view kSettingsTableStart = R"(<script type="application/json" id="english">)";

std::optional<ordered_json> settings_page_table(std::string_view page) {
  const std::size_t start = page.find(kSettingsTableStart);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + kSettingsTableStart.size();
  const std::size_t end = page.find("</script>", from);
  if (end == std::string_view::npos) return std::nullopt;
  auto table = ordered_json::parse(page.substr(from, end - from), nullptr, false);
  if (table.is_discarded() || !table.is_object()) return std::nullopt;
  return table;
}

TEST(SettingsPageTexts, EveryDocumentHoldsThePagesKeysWithTheirPlaceholders) {
  const auto page = embedded::find("pages/settings.html");
  ASSERT_TRUE(page.has_value());
  const auto table = settings_page_table(*page);
  ASSERT_TRUE(table.has_value()) << "the page has no readable English table";
  for (const auto& d : documents()) {
    const ordered_json* s = section(d, "settings");
    if (!s) continue;  // reported by the shape check
    std::ostringstream wrong;
    for (const auto& [key, english] : table->items()) {
      const auto found = s->find(key);
      if (found == s->end()) {
        wrong << "\n  lacks " << shown(key);
      } else if (!found->is_string() || found->get<std::string>().empty()) {
        wrong << "\n  " << shown(key) << " is no text";
      } else if (placeholders_of(english.get<std::string>()) !=
                 placeholders_of(found->get<std::string>())) {
        wrong << "\n  " << shown(key) << " has the placeholders "
              << listed(placeholders_of(found->get<std::string>())) << ", the page's text "
              << listed(placeholders_of(english.get<std::string>()));
      }
    }
    for (const auto& [key, _] : s->items()) {
      if (!table->contains(key)) wrong << "\n  has " << shown(key) << ", which the page lacks";
    }
    const std::string problems = wrong.str();
    EXPECT_TRUE(problems.empty()) << d.code << ": \"settings\"" << problems;
  }
}

TEST(SettingsPageTexts, EveryKeyThePageNamesIsInItsTable) {
  const std::string page(*embedded::find("pages/settings.html"));
  const auto table = settings_page_table(page);
  ASSERT_TRUE(table.has_value());
  // The keys of the data-t attributes and of t('key') calls with a literal key.
  static const std::regex named(R"re((?:data-t(?:-[a-z]+)?="|data-k="|\bt\(')([A-Za-z]+)['"])re");
  std::set<std::string> keys;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), named);
       it != std::sregex_iterator(); ++it)
    keys.insert((*it)[1].str());
  EXPECT_GT(keys.size(), 80u);
  for (const auto& key : keys) EXPECT_TRUE(table->contains(key)) << key;
}

}  // namespace
}  // namespace tessivo
