#pragma once
// The answer card beside the selection, as the rest of the program reaches it.

#include <string_view>

#include "base/rect.h"

namespace tessivo::win {

// Closes any card, then shows a new one beside the selection (screen pixels) with the waiting
// text until the hidden answer window delivers the answer.
void card_create(const IntRect& selection);
// Replaces the card's text (line feeds, with or without carriage returns) and lays it out
// again; `waiting`: the waiting text, drawn dimmed. Nothing without a card.
void set_card_text(std::string_view text, bool waiting);
// Lets the hidden answer window go and destroys the card; nothing without a card.
void close_card();

}  // namespace tessivo::win
