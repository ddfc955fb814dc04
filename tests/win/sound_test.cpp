// The listening chime as the system's player sees it.
// ctest: microphone
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

#include <gtest/gtest.h>

#include "notice/chime.h"

namespace tessivo::win {
namespace {

TEST(ListeningSound, TheSystemPlaysTheImage) {
  const auto wav = listening_sound_wav();
  // Synchronously and without a default sound: true only when the image itself played.
  EXPECT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(wav.data()), nullptr,
                         SND_MEMORY | SND_NODEFAULT | SND_SYNC));
}

}  // namespace
}  // namespace tessivo::win
