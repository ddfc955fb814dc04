// An edition of Windows without Media Foundation, played by asking the loader for libraries
// that the system folder does not hold: every video operation fails with the Media Feature
// Pack text in the language in force, and the loader never tries again.
#include <gtest/gtest.h>
#include <windows.h>

#include "../support/test_support.h"
#include "../text/language_scope.h"
#include "export_messages.h"
#include "video/remux.h"
#include "video/video_reader.h"
#include "video/video_writer.h"
#include "win/video/media_foundation.h"

namespace tessivo::win {
namespace {

namespace fs = std::filesystem;

TEST(MediaFoundationMissing, EveryVideoOperationFailsWithTheFeaturePackText) {
  media_foundation_hooks::use_libraries(L"tessivo-no-mfplat.dll", L"tessivo-no-mfreadwrite.dll");
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const fs::path dir = test::fresh_dir();
  test::write_file(dir / "recording.mp4", "not read");
  test::write_file(dir / "voice.pcm", std::string(9600, '\0'));
  const std::string english = "This edition of Windows has no Media Feature Pack (0x80004001)";

  auto writer = VideoWriter::open(dir / "out.mp4", 64, 64, std::nullopt);
  ASSERT_FALSE(writer);
  EXPECT_EQ(writer.error().text(), english);
  EXPECT_EQ(writer.error().code(), 0x80004001u);
  auto reader = VideoReader::open(dir / "recording.mp4");
  ASSERT_FALSE(reader);
  EXPECT_EQ(reader.error().text(), english);
  auto remuxed = remux_with_voice(dir / "recording.mp4", dir / "voice.pcm", dir / "mixed.mp4");
  ASSERT_FALSE(remuxed);
  EXPECT_EQ(remuxed.error().text(), english);

  {
    // Translated at the moment of the failure.
    test::LanguageScope german(test::code("de"));
    const std::string text(translate("This edition of Windows has no Media Feature Pack"));
    EXPECT_NE(text, "This edition of Windows has no Media Feature Pack");
    test::ExportWindow window;
    for (bool video : {false, true}) {
      const fs::path output = dir / (video ? "1.mp4" : "1.gif");
      const auto reports =
          window.run(window.job(dir / "recording.mp4", output, video, 0.5, 1, false));
      const auto* failed = test::failed_of(reports);
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->text, text + " (0x80004001)");
      EXPECT_FALSE(fs::exists(output));
    }
  }
  EXPECT_EQ(load_media_foundation(), nullptr);
  EXPECT_EQ(media_foundation_hooks::library_requests(), 2u) << "loaded once, never again";
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace
}  // namespace tessivo::win
