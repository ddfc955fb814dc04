#pragma once

namespace tessivo::win {

// The listening chime, asynchronously: returns at once and cuts off a sound still playing.
void play_listening_sound();

}  // namespace tessivo::win
