#pragma once
// The answer card beside the selection, as the rest of the program reaches it.

namespace tessivo::win {

// Lets the hidden answer window go and destroys the card; nothing without a card.
void close_card();

}  // namespace tessivo::win
