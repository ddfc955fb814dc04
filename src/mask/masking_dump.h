#pragma once
// The diagnostic files of a masking run, kept when SCREENSHOT_MASKING_KEEP names a folder: the
// searched picture, a copy with the found rectangles marked in red, and the run's report.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/rect.h"
#include "image/image.h"

namespace tessivo {

// The file calls the dump makes. Paths are UTF-16 units, handed on unit for unit.
class KeptFileWriter {
 public:
  virtual ~KeptFileWriter() = default;
  // The folder and its missing parents; an existing folder is fine.
  virtual Result<void> create_folders(std::u16string_view folder) = 0;
  // The bytes become the file's content, creating it or replacing what it held.
  virtual Result<void> write_file(std::u16string_view path, std::span<const uint8_t> bytes) = 0;
};

// "mask-" and the milliseconds since 1970 (0 for an instant before it).
std::string kept_files_name(int64_t unix_milliseconds);

// A copy of the picture with every rectangle clamped to it and marked: a one-pixel frame in
// (230, 40, 40), the inside blended with (230, 60, 60) at 0.35. Alpha is kept.
Image mark_mask_rects(const Image& picture, std::span<const IntRect> rects);

// folder \ (name + extension) gets the bytes.
Result<void> write_kept_file(KeptFileWriter& writer, std::u16string_view folder,
                             std::string_view name, std::string_view extension,
                             std::span<const uint8_t> bytes);

// Creates the folder, then writes name.png (the picture), name.masked.png (the marked copy)
// and name.txt (the report). The first failure ends it with its error; the files written
// before it stay.
Result<void> keep_masking_files(KeptFileWriter& writer, std::u16string_view folder,
                                std::string_view name, const Image& picture,
                                std::string_view report, std::span<const IntRect> rects);

}  // namespace tessivo
