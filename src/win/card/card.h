#pragma once
// The answer card beside the selection, as the rest of the program reaches it.

#include "base/rect.h"

namespace tessivo::win {

// Closes any card, then shows a new one beside the selection (screen pixels) with the waiting
// text until the hidden answer window delivers the answer.
void card_create(const IntRect& selection);
// Lets the hidden answer window go and destroys the card; nothing without a card.
void close_card();

}  // namespace tessivo::win
