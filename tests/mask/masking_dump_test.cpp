// The kept files of a masking run: the marked copy pixel by pixel, and the three files written
// in order through a writer that can fail at any step.
#include "mask/masking_dump.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/utf.h"
#include "image/png.h"

namespace tessivo {
namespace {

using Pixel = std::array<uint8_t, 4>;  // blue, green, red, alpha

Image filled(uint32_t w, uint32_t h, Pixel p) {
  Image image = Image::blank(w, h);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = p[i % 4];
  return image;
}

Pixel at(const Image& image, uint32_t x, uint32_t y) {
  const uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

constexpr Pixel frame(uint8_t alpha) { return {40, 40, 230, alpha}; }

// Every pixel of the picture: 'F' frame, 'B' blended from `old`, '.' untouched.
void expect_marks(const Image& marked, const Image& old, const std::vector<std::string>& rows,
                  Pixel blended) {
  ASSERT_EQ(rows.size(), marked.height);
  for (uint32_t y = 0; y < marked.height; ++y) {
    for (uint32_t x = 0; x < marked.width; ++x) {
      const char kind = rows[y][x];
      const Pixel expected = kind == 'F'   ? frame(at(old, x, y)[3])
                             : kind == 'B' ? blended
                                           : at(old, x, y);
      EXPECT_EQ(at(marked, x, y), expected) << x << "," << y;
    }
  }
}

TEST(MarkMaskRects, NoRectangleLeavesThePixelsEqual) {
  const Image picture = filled(4, 3, {1, 2, 3, 4});
  EXPECT_EQ(mark_mask_rects(picture, {}), picture);
}

TEST(MarkMaskRects, FramesAndBlends) {
  struct Case {
    const char* name;
    uint32_t width, height;
    Pixel old;
    std::vector<IntRect> rects;
    std::vector<std::string> rows;
    Pixel blended;
  };
  const std::vector<Case> cases = {
      {"one pixel wide is all frame",
       4,
       4,
       {9, 9, 9, 9},
       {{1, 0, 2, 4}},
       {".F..", ".F..", ".F..", ".F.."},
       {}},
      {"two by two is all frame",
       4,
       4,
       {9, 9, 9, 9},
       {{1, 1, 3, 3}},
       {"....", ".FF.", ".FF.", "...."},
       {}},
      {"three by three: the centre of 0",
       3,
       3,
       {0, 0, 0, 17},
       {{0, 0, 3, 3}},
       {"FFF", "FBF", "FFF"},
       {21, 21, 80, 17}},
      {"three by three: the centre of 128",
       3,
       3,
       {128, 128, 128, 200},
       {{0, 0, 3, 3}},
       {"FFF", "FBF", "FFF"},
       {104, 104, 163, 200}},
      {"three by three: the centre of 255",
       3,
       3,
       {255, 255, 255, 255},
       {{0, 0, 3, 3}},
       {"FFF", "FBF", "FFF"},
       {186, 186, 246, 255}},
      {"past the edges: the frame on the edges",
       6,
       5,
       {0, 0, 0, 0},
       {{2, -4, 9, 4}},
       {"..FFFF", "..FBBF", "..FBBF", "..FFFF", "......"},
       {21, 21, 80, 0}},
      {"wholly outside, or empty: nothing",
       3,
       3,
       {5, 5, 5, 5},
       {{-5, 0, 0, 3}, {3, 0, 9, 3}, {1, 1, 1, 3}, {2, 2, 1, 1}},
       {"...", "...", "..."},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image old = filled(c.width, c.height, c.old);
    expect_marks(mark_mask_rects(old, c.rects), old, c.rows, c.blended);
  }
}

// Folders and files in memory; the step numbered `fail_at` (0 the folder, then each file in
// order) fails.
class FakeWriter final : public KeptFileWriter {
 public:
  std::optional<int> fail_at;
  std::vector<std::string> folders;
  std::map<std::string, std::vector<uint8_t>> files;  // by path, in UTF-8

  Result<void> create_folders(std::u16string_view folder) override {
    if (step()) return fail("no folder");
    folders.push_back(to_utf8(folder));
    return {};
  }
  Result<void> write_file(std::u16string_view path, std::span<const uint8_t> bytes) override {
    if (step()) return fail("disk full " + to_utf8(path));
    files[to_utf8(path)].assign(bytes.begin(), bytes.end());
    return {};
  }

 private:
  bool step() { return fail_at && steps_++ == *fail_at; }
  int steps_ = 0;
};

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(KeepMaskingFiles, ThePictureTheMarkedCopyAndTheReport) {
  const Image picture = filled(8, 6, {10, 20, 30, 255});
  const std::vector<IntRect> rects{{1, 1, 5, 4}};
  const std::string report = "Reading 1:\nanna@example.org\n  rules: e-mail anna@example.org\n";
  FakeWriter writer;
  // A folder that ends in a separator gets none added.
  const std::u16string folder = u"C:\\kept \u00e9t\u00e9\\";
  ASSERT_TRUE(keep_masking_files(writer, folder, "mask-17", picture, report, rects));
  EXPECT_EQ(writer.folders, std::vector<std::string>{to_utf8(folder)});
  const std::string base = to_utf8(folder) + "mask-17";
  const std::map<std::string, std::vector<uint8_t>> expected{
      {base + ".png", *encode_png(picture)},
      {base + ".masked.png", *encode_png(mark_mask_rects(picture, rects))},
      {base + ".txt", bytes_of(report)},
  };
  EXPECT_EQ(writer.files, expected);
  EXPECT_NE(expected.at(base + ".png"), expected.at(base + ".masked.png"));
}

TEST(KeepMaskingFiles, AFailureEndsItAndTheEarlierFilesStay) {
  struct Case {
    int fail_at;
    std::string error;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {0, "no folder", {}},
      {1, "disk full kept\\mask-1.png", {}},
      {2, "disk full kept\\mask-1.masked.png", {"kept\\mask-1.png"}},
      {3, "disk full kept\\mask-1.txt", {"kept\\mask-1.masked.png", "kept\\mask-1.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_at);
    FakeWriter writer;
    writer.fail_at = c.fail_at;
    const auto kept =
        keep_masking_files(writer, u"kept", "mask-1", filled(2, 2, {1, 1, 1, 1}), "report", {});
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error().text(), c.error);
    std::vector<std::string> written;
    for (const auto& [path, bytes] : writer.files) written.push_back(path);
    EXPECT_EQ(written, c.files);
  }
  // A picture that cannot be encoded: the folder is made, no file written.
  FakeWriter writer;
  const auto kept = keep_masking_files(writer, u"kept", "mask-1", Image{}, "report", {});
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error(), encode_png(Image{}).error());
  EXPECT_EQ(writer.folders.size(), 1u);
  EXPECT_TRUE(writer.files.empty());
}

TEST(KeptFilesName, MillisecondsSince1970) {
  EXPECT_EQ(kept_files_name(1700000000123), "mask-1700000000123");
  EXPECT_EQ(kept_files_name(0), "mask-0");
  EXPECT_EQ(kept_files_name(-5), "mask-0");  // a clock before 1970
}

}  // namespace
}  // namespace tessivo
