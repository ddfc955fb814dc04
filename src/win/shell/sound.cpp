#include "win/shell/sound.h"

// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include "notice/chime.h"

namespace tessivo::win {

void play_listening_sound() {
  // The image lives as long as the process, as an asynchronous memory sound needs.
  const auto wav = listening_sound_wav();
  PlaySoundW(reinterpret_cast<LPCWSTR>(wav.data()), nullptr,
             SND_MEMORY | SND_NODEFAULT | SND_ASYNC);
}

}  // namespace tessivo::win
