// The label decoder and the spans of labelled tokens.
#include "privacy/token_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace tessivo {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Label numbers by role and category.
constexpr TokenLabel O = 0;
constexpr TokenLabel B(unsigned c) { return static_cast<TokenLabel>(1 + 4 * c); }
constexpr TokenLabel I(unsigned c) { return static_cast<TokenLabel>(2 + 4 * c); }
constexpr TokenLabel E(unsigned c) { return static_cast<TokenLabel>(3 + 4 * c); }
constexpr TokenLabel S(unsigned c) { return static_cast<TokenLabel>(4 + 4 * c); }

std::vector<float> random_scores(std::mt19937& random, std::size_t n) {
  std::normal_distribution<float> normal(0.0f, 2.0f);
  std::vector<float> scores(n * kLabelCount);
  for (float& score : scores) score = normal(random);
  return scores;
}

bool legal(const std::vector<TokenLabel>& labels) {
  if (labels.empty()) return true;
  const LabelRole first = label_role(labels.front());
  const LabelRole last = label_role(labels.back());
  if (first == LabelRole::Inside || first == LabelRole::End) return false;
  if (last != LabelRole::Outside && last != LabelRole::End && last != LabelRole::Single) {
    return false;
  }
  for (std::size_t t = 1; t < labels.size(); ++t) {
    if (!label_may_follow(labels[t - 1], labels[t])) return false;
  }
  return true;
}

// Every legal sequence of n labels, scored on the log-softmax rows in token order as the
// decoder adds them; the best one.
std::vector<TokenLabel> brute_force(const std::vector<float>& scores, std::size_t n) {
  const std::vector<float> rows = log_softmax_rows(scores);
  std::vector<TokenLabel> sequence(n, 0), best;
  float best_score = -std::numeric_limits<float>::infinity();
  for (;;) {
    if (legal(sequence)) {
      float total = rows[sequence[0]];
      for (std::size_t t = 1; t < n; ++t) total = total + rows[t * kLabelCount + sequence[t]];
      if (best.empty() || total > best_score) {
        best_score = total;
        best = sequence;
      }
    }
    std::size_t t = 0;
    while (t < n && ++sequence[t] == kLabelCount) sequence[t++] = 0;
    if (t == n) break;
  }
  return best;
}

TEST(DecodeTokenLabels, FindsTheBestLegalSequenceOfUpToFourTokens) {
  std::mt19937 random(2024);
  for (std::size_t n = 1; n <= 4; ++n) {
    for (int round = 0; round < (n == 4 ? 3 : 20); ++round) {
      const std::vector<float> scores = random_scores(random, n);
      EXPECT_EQ(decode_token_labels(scores), brute_force(scores, n)) << "n " << n;
    }
  }
}

TEST(DecodeTokenLabels, GivesLegalSequencesOnRandomScores) {
  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = 1 + random() % 64;
    std::vector<float> scores = random_scores(random, n);
    // Some rows lean hard towards one label, B among them, as a trained model's do.
    for (std::size_t t = 0; t < n; ++t) {
      if (random() % 3 == 0) scores[t * kLabelCount + random() % kLabelCount] += 20.0f;
    }
    const std::vector<TokenLabel> labels = decode_token_labels(scores);
    ASSERT_EQ(labels.size(), n);
    EXPECT_TRUE(legal(labels)) << "round " << round;
  }
}

// A row that prefers one label by far.
std::vector<float> preferring(TokenLabel label) {
  std::vector<float> row(kLabelCount, 0.0f);
  row[label] = 30.0f;
  return row;
}

std::vector<float> rows(std::initializer_list<std::vector<float>> list) {
  std::vector<float> out;
  for (const auto& row : list) out.insert(out.end(), row.begin(), row.end());
  return out;
}

TEST(DecodeTokenLabels, TiesAndEdgeCases) {
  const std::vector<float> flat(kLabelCount, 0.0f);
  std::vector<float> positive_nan = flat;
  positive_nan[0] = kNaN;  // the row's first value: its maximum, so the whole row is NaN
  std::vector<float> one_s_and_o = flat;
  one_s_and_o[S(2)] = 5.0f;
  one_s_and_o[O] = 5.0f;
  std::vector<float> two_e = flat;
  two_e[E(1)] = 5.0f;
  two_e[E(6)] = 5.0f;

  struct Case {
    const char* name;
    std::vector<float> scores;
    std::vector<TokenLabel> labels;
  };
  const Case cases[] = {
      {"no tokens", {}, {}},
      {"a partial row is ignored", std::vector<float>(kLabelCount - 1, 1.0f), {}},
      // O and every S tie at the end: the highest number wins.
      {"one flat token ends on the last S", flat, {S(7)}},
      // On the second token every previous label ties: O and B are the lowest allowed.
      {"two flat tokens", rows({flat, flat}), {O, S(7)}},
      {"the final tie between O and one S goes to S", one_s_and_o, {S(2)}},
      {"the final tie between two E goes to the higher", rows({flat, two_e}), {B(6), E(6)}},
      {"one token preferring B", preferring(B(3)), {S(7)}},
      {"one token preferring I", preferring(I(3)), {S(7)}},
      {"one token preferring S", preferring(S(4)), {S(4)}},
      {"B then O decodes legally", rows({preferring(B(4)), preferring(O)}), {B(4), E(4)}},
      {"B I E", rows({preferring(B(2)), preferring(I(2)), preferring(E(2))}), {B(2), I(2), E(2)}},
      {"no E on the first token", rows({preferring(E(5)), preferring(O)}), {O, O}},
      // A NaN row is NaN throughout; in total order a positive NaN beats every number.
      {"a NaN row ends on the last S", positive_nan, {S(7)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_token_labels(c.scores), c.labels) << c.name;
  }
}

TEST(DecodeTokenLabels, FirstStepsAreLogSoftmaxAndNoIOrEAtTheStart) {
  std::vector<float> row(kLabelCount);
  for (std::size_t i = 0; i < kLabelCount; ++i) row[i] = static_cast<float>(i) * 0.25f - 3.0f;
  const std::vector<float> logs = log_softmax_rows(row);
  float sum = 0.0f;
  for (const float value : logs) sum += std::exp(value);
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(logs[32] - logs[0], 8.0f);
  EXPECT_LT(logs[32], 0.0f);

  const std::vector<float> initial = initial_label_scores(logs);
  for (std::size_t label = 0; label < kLabelCount; ++label) {
    const LabelRole role = label_role(static_cast<TokenLabel>(label));
    if (role == LabelRole::Inside || role == LabelRole::End) {
      EXPECT_EQ(initial[label], -std::numeric_limits<float>::infinity()) << label;
    } else {
      EXPECT_EQ(initial[label], logs[label]) << label;
    }
  }
}

std::vector<ByteRange> tokens(std::size_t count) {
  std::vector<ByteRange> out;
  for (std::size_t j = 0; j < count; ++j) out.push_back({j * 10, j * 10 + 4});
  return out;
}

TEST(LabelsToSpans, Table) {
  using K = PrivateKind;
  struct Case {
    const char* name;
    std::vector<TokenLabel> labels;
    std::size_t offsets;
    std::vector<PrivateSpan> spans;
  };
  const Case cases[] = {
      {"S alone", {O, S(4), O}, 3, {{10, 14, K::Name}}},
      {"B ... E", {B(1), I(1), I(1), E(1)}, 4, {{0, 34, K::Address}}},
      {"E without B", {O, E(2), S(2)}, 3, {{20, 24, K::Date}}},
      {"B left open", {S(3), B(0), I(0)}, 3, {{0, 4, K::Email}}},
      {"I alone is ignored", {I(5), I(5), O}, 3, {}},
      {"a later B moves the open start", {B(6), B(6), E(6)}, 3, {{10, 24, K::Link}}},
      {"S inside an open run keeps the start",
       {B(5), S(7), E(5)},
       3,
       {{10, 14, K::Secret}, {0, 24, K::Phone}}},
      {"the E's category names the kind", {B(0), E(7)}, 2, {{0, 14, K::Secret}}},
      {"fewer offsets than labels",
       {S(0), S(0), S(0)},
       2,
       {{0, 4, K::AccountNumber}, {10, 14, K::AccountNumber}}},
      {"fewer labels than offsets", {S(1)}, 3, {{0, 4, K::Address}}},
  };
  for (const Case& c : cases) {
    const std::vector<ByteRange> offsets = tokens(c.offsets);
    EXPECT_EQ(labels_to_spans(c.labels, offsets), c.spans) << c.name;
  }

  const K kinds[] = {K::AccountNumber, K::Address, K::Date, K::Email,
                     K::Name,          K::Phone,   K::Link, K::Secret};
  for (unsigned category = 0; category < 8; ++category) {
    const std::vector<TokenLabel> labels = {S(category)};
    EXPECT_EQ(labels_to_spans(labels, tokens(1)),
              (std::vector<PrivateSpan>{{0, 4, kinds[category]}}))
        << category;
  }
}

}  // namespace
}  // namespace tessivo
