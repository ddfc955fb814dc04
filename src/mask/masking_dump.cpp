#include "mask/masking_dump.h"

#include <algorithm>
#include <string>

#include "base/utf.h"
#include "image/png.h"
#include "shell/paths.h"

namespace tessivo {
namespace {

// Single precision, clamped, truncated toward zero.
uint8_t blend(uint8_t old, float ink) {
  constexpr float keep = 0.65f;
  constexpr float cover = 0.35f;
  const float v = float(old) * keep + ink * cover;
  return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

void mark(Image& picture, const IntRect& r) {
  const int64_t left = std::max<int64_t>(r.left, 0);
  const int64_t top = std::max<int64_t>(r.top, 0);
  const int64_t right = std::min<int64_t>(r.right, picture.width);
  const int64_t bottom = std::min<int64_t>(r.bottom, picture.height);
  if (left >= right || top >= bottom) return;
  for (int64_t y = top; y < bottom; ++y) {
    uint8_t* row = picture.pixels.data() + std::size_t(y) * picture.width * 4;
    for (int64_t x = left; x < right; ++x) {
      uint8_t* p = row + std::size_t(x) * 4;
      if (x == left || x == right - 1 || y == top || y == bottom - 1) {
        p[0] = 40, p[1] = 40, p[2] = 230;
      } else {
        p[0] = blend(p[0], 60), p[1] = blend(p[1], 60), p[2] = blend(p[2], 230);
      }
    }
  }
}

Result<void> write_png(KeptFileWriter& writer, std::u16string_view folder, std::string_view name,
                       std::string_view extension, const Image& picture) {
  const auto png = encode_png(picture);
  if (!png) return std::unexpected(png.error());
  return write_kept_file(writer, folder, name, extension, *png);
}

}  // namespace

std::string kept_files_name(int64_t unix_milliseconds) {
  return "mask-" + std::to_string(std::max<int64_t>(unix_milliseconds, 0));
}

Image mark_mask_rects(const Image& picture, std::span<const IntRect> rects) {
  Image marked = picture;
  if (!marked.is_consistent()) return marked;
  for (const IntRect& r : rects) mark(marked, r);
  return marked;
}

Result<void> write_kept_file(KeptFileWriter& writer, std::u16string_view folder,
                             std::string_view name, std::string_view extension,
                             std::span<const uint8_t> bytes) {
  std::string file(name);
  file += extension;
  return writer.write_file(join_path(folder, to_utf16(file)), bytes);
}

Result<void> keep_masking_files(KeptFileWriter& writer, std::u16string_view folder,
                                std::string_view name, const Image& picture,
                                std::string_view report, std::span<const IntRect> rects) {
  if (auto made = writer.create_folders(folder); !made) return made;
  if (auto kept = write_png(writer, folder, name, ".png", picture); !kept) return kept;
  const Image marked = mark_mask_rects(picture, rects);
  if (auto kept = write_png(writer, folder, name, ".masked.png", marked); !kept) return kept;
  const auto* bytes = reinterpret_cast<const uint8_t*>(report.data());
  return write_kept_file(writer, folder, name, ".txt", {bytes, report.size()});
}

}  // namespace tessivo
