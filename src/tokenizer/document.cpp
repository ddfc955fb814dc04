#include "tokenizer/document.h"

namespace tessivo::tokenizer {

const json* member(const json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::unexpected<Error> malformed(std::string_view part, std::string_view what) {
  return fail("the tokenizer's " + std::string(part) + " " + std::string(what));
}

std::unexpected<Error> unsupported(std::string_view part, std::string_view type) {
  return fail("the tokenizer's " + std::string(part) + " \"" + std::string(type) +
              "\" is not supported");
}

Result<std::string_view> string_member(const json& object, std::string_view name,
                                       std::string_view part) {
  const json* value = member(object, name);
  if (!value) return malformed(part, "lacks \"" + std::string(name) + "\"");
  if (!value->is_string()) {
    return malformed(part, "has a \"" + std::string(name) + "\" that is not a string");
  }
  return std::string_view(value->get_ref<const std::string&>());
}

Result<bool> bool_member(const json& object, std::string_view name, bool fallback,
                         std::string_view part) {
  const json* value = member(object, name);
  if (!value) return fallback;
  if (!value->is_boolean()) {
    return malformed(part, "has a \"" + std::string(name) + "\" that is not true or false");
  }
  return value->get<bool>();
}

Result<std::string_view> part_type(const json& object, std::string_view part) {
  if (!object.is_object()) return malformed(part, "is not an object");
  return string_member(object, "type", part);
}

}  // namespace tessivo::tokenizer

namespace tessivo::tokenizer {
namespace {

constexpr std::string_view model_part = "BPE model";

// Builds the tree as nlohmann's own reader does, except below the model's vocabulary and
// merges, whose entries go into the lists.
class DocumentReader : public nlohmann::json_sax<json> {
 public:
  explicit DocumentReader(ModelLists& lists) : lists_(lists) {}

  json root;
  std::string error;

  bool null() override { return value(nullptr); }
  bool boolean(bool v) override { return value(v); }
  bool number_integer(number_integer_t v) override { return value(v); }
  bool number_unsigned(number_unsigned_t v) override {
    if (mode_ == Mode::Vocab) {
      if (v >= UINT32_MAX) return not_an_id();
      lists_.vocab.emplace_back(std::move(key_), static_cast<std::uint32_t>(v));
      return true;
    }
    return value(v);
  }
  bool number_float(number_float_t v, const string_t&) override { return value(v); }
  bool string(string_t& v) override {
    if (mode_ == Mode::Merges) {
      const std::size_t space = v.find(' ');
      if (space == std::string::npos) {
        return fail_with(
            malformed(model_part, "has the merge \"" + v + "\", which is not two tokens"));
      }
      v.erase(space, 1);
      lists_.merges.push_back({std::move(v), static_cast<std::uint32_t>(space)});
      return true;
    }
    if (mode_ == Mode::MergePair) {
      if (pair_count_ == 0) pair_.left = static_cast<std::uint32_t>(v.size());
      if (++pair_count_ <= 2) pair_.tokens += v;
      return true;
    }
    return value(std::move(v));
  }
  bool binary(binary_t&) override { return value(nullptr); }
  bool start_object(std::size_t) override {
    if (mode_ != Mode::Tree) return mode_ == Mode::Vocab ? not_an_id() : not_a_merge();
    if (pending_ == Pending::Vocab) {
      pending_ = Pending::None;
      lists_.has_vocab = true;
      mode_ = Mode::Vocab;
      return true;
    }
    json* made = place(json::object());
    if (stack_.size() == 1 && last_root_key_ == "model") model_ = made;
    stack_.push_back(made);
    return true;
  }
  bool key(string_t& k) override {
    if (mode_ == Mode::Vocab) {
      key_ = std::move(k);
      return true;
    }
    json* top = stack_.back();
    if (stack_.size() == 1) last_root_key_ = k;
    if (top == model_ && (k == "vocab" || k == "merges")) {
      pending_ = k == "vocab" ? Pending::Vocab : Pending::Merges;
      pending_key_ = std::move(k);
      return true;
    }
    slot_ = &(*top)[std::move(k)];
    return true;
  }
  bool end_object() override {
    if (mode_ == Mode::Vocab) {
      mode_ = Mode::Tree;
      return true;
    }
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (mode_ == Mode::Vocab) return not_an_id();
    if (mode_ == Mode::MergePair) return not_a_merge();
    if (mode_ == Mode::Merges) {
      mode_ = Mode::MergePair;
      pair_ = {};
      pair_count_ = 0;
      return true;
    }
    if (pending_ == Pending::Merges) {
      pending_ = Pending::None;
      lists_.has_merges = true;
      mode_ = Mode::Merges;
      return true;
    }
    stack_.push_back(place(json::array()));
    return true;
  }
  bool end_array() override {
    if (mode_ == Mode::MergePair) {
      if (pair_count_ != 2) return not_a_merge();
      lists_.merges.push_back(std::move(pair_));
      mode_ = Mode::Merges;
      return true;
    }
    if (mode_ == Mode::Merges) {
      mode_ = Mode::Tree;
      return true;
    }
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    std::string reason = e.what();
    if (const auto cut = reason.find("] ");
        reason.starts_with("[json.exception") && cut != std::string::npos) {
      reason.erase(0, cut + 2);
    }
    error = "the tokenizer's document is not JSON: " + reason;
    return false;
  }

 private:
  enum class Mode { Tree, Vocab, Merges, MergePair };
  enum class Pending { None, Vocab, Merges };

  bool fail_with(std::unexpected<Error> e) {
    error = e.error().text();
    return false;
  }
  bool not_an_id() {
    return fail_with(malformed(model_part, "gives \"" + key_ + "\" an id that is not a number"));
  }
  bool not_a_merge() {
    return fail_with(
        malformed(model_part, "has a merge that is neither \"a b\" nor [\"a\", \"b\"]"));
  }

  template <typename V>
  bool value(V&& v) {
    if (mode_ == Mode::Vocab) return not_an_id();
    if (mode_ != Mode::Tree) return not_a_merge();
    place(json(std::forward<V>(v)));
    return true;
  }

  // Where the next value goes: the root, the end of the open list, or the key just read.
  json* place(json v) {
    if (pending_ != Pending::None) {
      pending_ = Pending::None;
      slot_ = &(*stack_.back())[std::move(pending_key_)];
    }
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    json* top = stack_.back();
    if (top->is_array()) {
      top->push_back(std::move(v));
      return &top->back();
    }
    *slot_ = std::move(v);
    return slot_;
  }

  ModelLists& lists_;
  std::vector<json*> stack_;
  json* slot_ = nullptr;
  json* model_ = nullptr;
  std::string last_root_key_;
  Mode mode_ = Mode::Tree;
  Pending pending_ = Pending::None;
  std::string pending_key_;
  std::string key_;
  ModelLists::Merge pair_;
  int pair_count_ = 0;
};

}  // namespace

Result<json> parse_document(std::string_view text, ModelLists& lists) {
  DocumentReader reader(lists);
  if (!json::sax_parse(text.begin(), text.end(), &reader)) {
    return fail(reader.error.empty() ? "the tokenizer's document is not JSON" : reader.error);
  }
  return std::move(reader.root);
}

}  // namespace tessivo::tokenizer
