// Encoded files read by libpng and checked by pngcheck, two decoders of their own.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "../support/test_support.h"
#include "image/png.h"
#include "png_reading.h"

namespace tessivo {
namespace {

struct LibpngResult {
  bool ok = false;
  uint32_t width = 0, height = 0, format = 0;
  std::vector<uint8_t> rgb;
  std::string message;
};

LibpngResult read_with_libpng(const std::vector<uint8_t>& png) {
  LibpngResult r;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    r.message = image.message;
    return r;
  }
  r.width = image.width;
  r.height = image.height;
  r.format = image.format;  // the file's own format before it is changed below
  image.format = PNG_FORMAT_RGB;
  r.rgb.resize(PNG_IMAGE_SIZE(image));
  r.ok = png_image_finish_read(&image, nullptr, r.rgb.data(), 0, nullptr) &&
         image.warning_or_error == 0;
  r.message = image.message;
  png_image_free(&image);
  return r;
}

// pngcheck's verdict on a file: its exit status 0 means no fault found.
int pngcheck(const std::filesystem::path& file) {
  const std::string command = "pngcheck -q '" + file.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// libpng reads `png` as exactly the image's RGB, and pngcheck finds no fault in it (the file
// stays under the test output folder as `name`.png).
void expect_read_by_libpng_and_pngcheck(const std::string& name, const Image& image,
                                        const std::vector<uint8_t>& png) {
  const LibpngResult r = read_with_libpng(png);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.width, image.width);
  EXPECT_EQ(r.height, image.height);
  EXPECT_EQ(r.format, uint32_t{PNG_FORMAT_RGB});  // truecolour, 8 bits, no alpha
  EXPECT_EQ(r.rgb, test::expected_rgb(image));

  const std::filesystem::path dir = test::output_dir() / "png";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / (name + ".png");
  test::write_file(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  EXPECT_EQ(pngcheck(file), 0) << file;
}

TEST(EncodePngReadByLibpng, GivesExactlyTheImagesRgbAndPassesPngcheck) {
  const struct {
    const char* name;
    Image image;
  } cases[] = {
      {"random-3x2", test::random_image(3, 2, 11)},
      {"random-257x131", test::random_image(257, 131, 12)},
      {"flat-200x100", test::flat_image(200, 100, 0x00FFFFFF)},
      {"1x1", test::flat_image(1, 1, 0xFFE53935)},
      {"wide-7001x2", test::mixed_image(7001, 2, 13)},
      {"tall-2x3001", test::mixed_image(2, 3001, 14)},
      {"mixed-1000x1200", test::mixed_image(1000, 1200, 15)},
      {"stored-noise-800x700", test::random_image(800, 700, 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto png = encode_png(c.image);
    ASSERT_TRUE(png.has_value()) << png.error().text();
    expect_read_by_libpng_and_pngcheck(c.name, c.image, *png);
  }
}

TEST(EncodePngReadByLibpng, EveryBandCountIsReadExactlyAndPassesPngcheck) {
  for (const test::BandCase& c : test::band_cases()) {
    for (const uint32_t bands : test::band_counts) {
      const std::string name = std::string(c.name) + " in " + std::to_string(bands) + " bands";
      SCOPED_TRACE(name);
      const auto png = encode_png_in_bands(c.image, bands);
      ASSERT_TRUE(png.has_value()) << png.error().text();
      expect_read_by_libpng_and_pngcheck(name, c.image, *png);
    }
  }
}

TEST(EncodePngReadByLibpng, PngcheckFindsADamagedFile) {
  // The check above only counts if pngcheck does refuse a broken file.
  auto png = *encode_png(test::mixed_image(40, 30, 17));
  png[png.size() / 2] ^= 0x40;
  const std::filesystem::path file = test::output_dir() / "png" / "damaged.png";
  std::filesystem::create_directories(file.parent_path());
  test::write_file(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  EXPECT_NE(pngcheck(file), 0);
}

}  // namespace
}  // namespace tessivo
