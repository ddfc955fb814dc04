#pragma once
// The normalisers of a tokenizer.json document, applied in order to a Work with the origin
// of every byte kept.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer/document.h"
#include "tokenizer/work.h"

namespace tessivo::tokenizer {

class NormalizerStep {
 public:
  virtual ~NormalizerStep() = default;
  virtual void apply(Work& work) const = 0;
};

class Normalizers {
 public:
  // A null document part is no normaliser at all.
  static Result<Normalizers> read(const json* part);

  bool empty() const { return steps_.empty(); }
  void apply(Work& work) const;
  std::string normalize(std::string_view text) const;

 private:
  std::vector<std::unique_ptr<NormalizerStep>> steps_;
};

}  // namespace tessivo::tokenizer
