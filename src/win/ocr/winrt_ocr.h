#pragma once
// Text recognition on Windows' own recogniser (Windows.Media.Ocr), reached through the Windows
// Runtime activation of its classes. Every call runs on the calling thread, which must be in
// the multithreaded apartment; a recognition blocks it until Windows has finished.

#include "ocr/recognize.h"

namespace tessivo::win {

class WinRtOcr final : public OcrPlatform {
 public:
  Result<std::vector<std::string>> preferred_languages() override;
  Result<std::unique_ptr<Language>> make_language(std::string_view tag) override;
  Result<bool> is_language_supported(const Language& language) override;
  Result<std::unique_ptr<Engine>> engine_for_language(const Language& language) override;
  Result<std::unique_ptr<Engine>> engine_for_user_profile() override;
  Result<std::vector<std::unique_ptr<Language>>> available_languages() override;
  Result<uint32_t> max_image_dimension() override;
  Result<std::unique_ptr<Bitmap>> make_bitmap(const Image& pixels) override;
  Result<std::optional<std::vector<OcrPassLine>>> recognize(Engine& engine,
                                                            const Bitmap& bitmap) override;
};

}  // namespace tessivo::win
