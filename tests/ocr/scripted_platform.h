#pragma once
// A recogniser whose every answer the test writes down beforehand, and which records the
// engines used and the bitmaps handed over.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/recognize.h"

namespace tessivo::test {

// What a pass of one engine gives: lines, an error, or nothing at all.
struct ScriptedPass {
  std::vector<OcrPassLine> lines;
  std::optional<Error> error;
  bool null = false;
};

// How the engine for a language (or for the user profile) comes out.
struct ScriptedEngine {
  std::optional<Error> error;
  bool null = false;
};

class ScriptedPlatform final : public OcrPlatform {
 public:
  struct Lang {
    std::optional<std::string> script = "Latn";  // none: reading it fails
    bool supported = true;
    bool support_fails = false;
  };

  // None: the list cannot be read.
  std::optional<std::vector<std::string>> preferred = std::vector<std::string>{"en-US"};
  std::map<std::string, Lang> languages;  // a tag missing here cannot be made
  std::optional<std::vector<std::string>> available = std::vector<std::string>{"en-US"};
  std::set<std::string> unreadable_tags;          // of available languages
  std::map<std::string, ScriptedEngine> engines;  // by tag; missing: made fine
  ScriptedEngine profile_engine;                  // its passes are those of "profile"
  std::optional<uint32_t> max_dimension = 2600;   // none: the query fails
  std::optional<Error> bitmap_error;
  bool bitmap_null = false;
  std::map<std::string, ScriptedPass> passes;  // by engine tag; missing: no lines

  std::vector<std::string> recognized;  // engine tags, one a pass
  std::vector<Image> bitmaps;           // the pixels given to make_bitmap

  Result<std::vector<std::string>> preferred_languages() override {
    if (!preferred) return std::unexpected(Error::platform(int32_t(0x80004005), "Unspecified"));
    return *preferred;
  }
  Result<std::unique_ptr<Language>> make_language(std::string_view tag) override {
    const auto found = languages.find(std::string(tag));
    if (found == languages.end()) {
      return std::unexpected(Error::platform(int32_t(0x80070057), "The parameter is incorrect."));
    }
    return std::make_unique<ScriptedLanguage>(std::string(tag), found->second.script);
  }
  Result<bool> is_language_supported(const Language& language) override {
    const Lang& l = languages.at(tag_of(language));
    if (l.support_fails) return std::unexpected(Error::platform(int32_t(0x80004005), "Failed"));
    return l.supported;
  }
  Result<std::unique_ptr<Engine>> engine_for_language(const Language& language) override {
    return engine(tag_of(language), engines[tag_of(language)]);
  }
  Result<std::unique_ptr<Engine>> engine_for_user_profile() override {
    return engine("profile", profile_engine);
  }
  Result<std::vector<std::unique_ptr<Language>>> available_languages() override {
    if (!available) return std::unexpected(Error::platform(int32_t(0x80004005), "Unspecified"));
    std::vector<std::unique_ptr<Language>> out;
    for (const std::string& tag : *available) {
      out.push_back(
          std::make_unique<ScriptedLanguage>(tag, std::nullopt, unreadable_tags.contains(tag)));
    }
    return out;
  }
  Result<uint32_t> max_image_dimension() override {
    if (!max_dimension) return std::unexpected(Error::platform(int32_t(0x80004001), "Not here"));
    return *max_dimension;
  }
  Result<std::unique_ptr<Bitmap>> make_bitmap(const Image& pixels) override {
    bitmaps.push_back(pixels);
    if (bitmap_error) return std::unexpected(*bitmap_error);
    if (bitmap_null) return nullptr;
    return std::make_unique<Bitmap>();
  }
  Result<std::optional<std::vector<OcrPassLine>>> recognize(Engine& engine,
                                                            const Bitmap&) override {
    const std::string& tag = static_cast<ScriptedEngineObject&>(engine).tag;
    recognized.push_back(tag);
    const ScriptedPass& pass = passes[tag];
    if (pass.error) return std::unexpected(*pass.error);
    if (pass.null) return std::nullopt;
    return pass.lines;
  }

 private:
  class ScriptedLanguage final : public Language {
   public:
    ScriptedLanguage(std::string tag, std::optional<std::string> script, bool unreadable = false)
        : tag_(std::move(tag)), script_(std::move(script)), unreadable_(unreadable) {}
    Result<std::string> tag() const override {
      if (unreadable_) return std::unexpected(Error::platform(int32_t(0x80004005), "Failed"));
      return tag_;
    }
    Result<std::string> script() const override {
      if (!script_) return std::unexpected(Error::platform(int32_t(0x80004005), "Failed"));
      return *script_;
    }
    const std::string& raw_tag() const { return tag_; }

   private:
    std::string tag_;
    std::optional<std::string> script_;
    bool unreadable_;
  };
  struct ScriptedEngineObject final : Engine {
    explicit ScriptedEngineObject(std::string t) : tag(std::move(t)) {}
    std::string tag;
  };

  static const std::string& tag_of(const Language& language) {
    return static_cast<const ScriptedLanguage&>(language).raw_tag();
  }
  static Result<std::unique_ptr<Engine>> engine(const std::string& tag, const ScriptedEngine& e) {
    if (e.error) return std::unexpected(*e.error);
    if (e.null) return nullptr;
    return std::make_unique<ScriptedEngineObject>(tag);
  }
};

}  // namespace tessivo::test
