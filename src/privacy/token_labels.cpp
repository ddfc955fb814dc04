#include "privacy/token_labels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

namespace tessivo {
namespace {

constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// For each label, the labels that may stand before it, in increasing order.
struct Predecessors {
  std::array<std::array<TokenLabel, kLabelCount>, kLabelCount> labels{};
  std::array<std::uint8_t, kLabelCount> count{};
};

const Predecessors& predecessors() {
  static const Predecessors table = [] {
    Predecessors t;
    for (std::size_t next = 0; next < kLabelCount; ++next) {
      for (std::size_t previous = 0; previous < kLabelCount; ++previous) {
        if (label_may_follow(static_cast<TokenLabel>(previous), static_cast<TokenLabel>(next))) {
          t.labels[next][t.count[next]++] = static_cast<TokenLabel>(previous);
        }
      }
    }
    return t;
  }();
  return table;
}

// IEEE 754 totalOrder as a signed integer: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int32_t total_order_key(float value) {
  const auto bits = std::bit_cast<std::int32_t>(value);
  return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

bool may_end(TokenLabel label) {
  const LabelRole role = label_role(label);
  return role == LabelRole::Outside || role == LabelRole::End || role == LabelRole::Single;
}

}  // namespace

LabelRole label_role(TokenLabel label) {
  if (label == 0) return LabelRole::Outside;
  switch ((label - 1) % 4) {
    case 0:
      return LabelRole::Begin;
    case 1:
      return LabelRole::Inside;
    case 2:
      return LabelRole::End;
    default:
      return LabelRole::Single;
  }
}

unsigned label_category(TokenLabel label) { return label == 0 ? 0 : (label - 1u) / 4u; }

PrivateKind category_kind(unsigned category) {
  static constexpr std::array<PrivateKind, 8> kinds = {
      PrivateKind::AccountNumber, PrivateKind::Address, PrivateKind::Date, PrivateKind::Email,
      PrivateKind::Name,          PrivateKind::Phone,   PrivateKind::Link, PrivateKind::Secret,
  };
  return kinds[category % kinds.size()];
}

bool label_may_follow(TokenLabel previous, TokenLabel next) {
  const LabelRole before = label_role(previous);
  switch (label_role(next)) {
    case LabelRole::Inside:
    case LabelRole::End:
      return (before == LabelRole::Begin || before == LabelRole::Inside) &&
             label_category(previous) == label_category(next);
    default:
      return before == LabelRole::Outside || before == LabelRole::End ||
             before == LabelRole::Single;
  }
}

std::vector<float> log_softmax_rows(std::span<const float> scores) {
  std::vector<float> out(scores.begin(), scores.end());
  for (std::size_t row = 0; row + kLabelCount <= out.size(); row += kLabelCount) {
    const std::span<float> x(out.data() + row, kLabelCount);
    float maximum = x[0];
    for (const float value : x) {
      if (value > maximum) maximum = value;
    }
    float sum = 0.0f;
    for (const float value : x) sum += std::exp(value - maximum);
    const float log_sum = std::log(sum);
    for (float& value : x) value = value - maximum - log_sum;
  }
  return out;
}

std::vector<float> initial_label_scores(std::span<const float> first_row) {
  std::vector<float> out(first_row.begin(),
                         first_row.begin() + std::min(first_row.size(), kLabelCount));
  for (std::size_t label = 0; label < out.size(); ++label) {
    const LabelRole role = label_role(static_cast<TokenLabel>(label));
    if (role == LabelRole::Inside || role == LabelRole::End) out[label] = kMinusInfinity;
  }
  return out;
}

std::vector<TokenLabel> decode_token_labels(std::span<const float> scores) {
  const std::size_t n = scores.size() / kLabelCount;
  if (n == 0) return {};
  const std::vector<float> rows = log_softmax_rows(scores.first(n * kLabelCount));
  const Predecessors& allowed = predecessors();

  std::array<float, kLabelCount> running{};
  std::ranges::copy(initial_label_scores(std::span(rows).first(kLabelCount)), running.begin());
  // back[(t - 1) * 33 + L]: the best label before L on token t.
  std::vector<TokenLabel> back((n - 1) * kLabelCount);
  std::array<float, kLabelCount> next{};
  for (std::size_t t = 1; t < n; ++t) {
    const float* row = rows.data() + t * kLabelCount;
    TokenLabel* from = back.data() + (t - 1) * kLabelCount;
    for (std::size_t label = 0; label < kLabelCount; ++label) {
      float best = kMinusInfinity;
      TokenLabel best_label = 0;
      for (std::size_t i = 0; i < allowed.count[label]; ++i) {
        const TokenLabel previous = allowed.labels[label][i];
        if (running[previous] > best) {
          best = running[previous];
          best_label = previous;
        }
      }
      next[label] = best + row[label];
      from[label] = best_label;
    }
    running = next;
  }

  TokenLabel last = 0;
  for (std::size_t label = 1; label < kLabelCount; ++label) {
    if (may_end(static_cast<TokenLabel>(label)) &&
        total_order_key(running[label]) >= total_order_key(running[last])) {
      last = static_cast<TokenLabel>(label);
    }
  }
  std::vector<TokenLabel> labels(n);
  labels[n - 1] = last;
  for (std::size_t t = n - 1; t > 0; --t) {
    labels[t - 1] = back[(t - 1) * kLabelCount + labels[t]];
  }
  return labels;
}

std::vector<PrivateSpan> labels_to_spans(std::span<const TokenLabel> labels,
                                         std::span<const ByteRange> offsets) {
  std::vector<PrivateSpan> spans;
  std::optional<std::size_t> open_start;
  const std::size_t count = std::min(labels.size(), offsets.size());
  for (std::size_t j = 0; j < count; ++j) {
    const TokenLabel label = labels[j];
    const ByteRange& token = offsets[j];
    switch (label_role(label)) {
      case LabelRole::Begin:
        open_start = token.start;
        break;
      case LabelRole::Single:
        spans.push_back({token.start, token.end, category_kind(label_category(label))});
        break;
      case LabelRole::End:
        if (open_start) {
          spans.push_back({*open_start, token.end, category_kind(label_category(label))});
          open_start.reset();
        }
        break;
      default:
        break;
    }
  }
  return spans;
}

}  // namespace tessivo
