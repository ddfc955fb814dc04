#pragma once
// The eleven pattern rules that find keys, passwords, card and account numbers, e-mail
// addresses, phone numbers and IP addresses in recognised text.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "mask/private_span.h"

namespace tessivo {

enum class SpanPart : uint8_t { WholeMatch, Group1 };

struct MaskRule {
  std::string_view name;
  PrivateKind kind;
  SpanPart part;
  std::string_view pattern;
  // The length of the span taken from the start of the part, or nothing to turn it down.
  std::optional<std::size_t> (*check)(std::string_view part);
};

// In the order in which they run.
std::span<const MaskRule> mask_rules();

// Every rule over the text, sorted by start (stably: rule order, then text order).
// Any thread may call it.
std::vector<PrivateSpan> find_private_spans(std::string_view text);

// The spans of the rule of that name alone, in text order; none for an unknown name.
std::vector<PrivateSpan> find_rule_spans(std::string_view rule_name, std::string_view text);

}  // namespace tessivo
