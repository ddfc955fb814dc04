#pragma once
// From the privacy model's scores to findings: 33 labels a token (O, then B, I, E and S for
// each of eight categories), a Viterbi decoder that picks the best label sequence the BIOES
// rules allow, and the labelled token runs as byte spans of the text.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "mask/pattern.h"
#include "mask/private_span.h"

namespace tessivo {

inline constexpr std::size_t kLabelCount = 33;

using TokenLabel = std::uint8_t;

enum class LabelRole : std::uint8_t { Outside, Begin, Inside, End, Single };

LabelRole label_role(TokenLabel label);
// The category (0 to 7) of a label other than O.
unsigned label_category(TokenLabel label);
PrivateKind category_kind(unsigned category);
// Whether `next` may follow `previous` on the next token.
bool label_may_follow(TokenLabel previous, TokenLabel next);

// Rows of 33 scores, one a token: each row becomes its log-softmax, in single precision.
std::vector<float> log_softmax_rows(std::span<const float> scores);
// The decoder's first running scores: the first row with every I and E label at -infinity.
std::vector<float> initial_label_scores(std::span<const float> first_row);
// The best legal labels for n tokens of scores (n x 33, row-major; a partial last row is
// ignored), in token order.
std::vector<TokenLabel> decode_token_labels(std::span<const float> scores);

// Spans of the labelled runs, in token order, over as many tokens as both lists have.
std::vector<PrivateSpan> labels_to_spans(std::span<const TokenLabel> labels,
                                         std::span<const ByteRange> offsets);

}  // namespace tessivo
