// The clipboard's data blocks, byte for byte.
#include "clipboard/clipboard_blocks.h"

#include <gtest/gtest.h>

namespace tessivo {
namespace {

uint32_t u32_at(const std::vector<uint8_t>& b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

uint16_t u16_at(const std::vector<uint8_t>& b, std::size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

std::vector<uint8_t> utf16_bytes(std::u16string_view units) {
  std::vector<uint8_t> out;
  for (char16_t u : units) out.insert(out.end(), {uint8_t(u), uint8_t(u >> 8)});
  return out;
}

TEST(DibBlock, HeaderThenTheRowsBottomUp) {
  Image image = Image::blank(2, 2);
  image.pixels = {1, 2,  3,  4,  5,  6,  7,  8,    // top row
                  9, 10, 11, 12, 13, 14, 15, 16};  // bottom row
  const auto block = dib_block(image);
  ASSERT_TRUE(block.has_value());
  ASSERT_EQ(block->size(), 40u + 16u);
  // clang-format off
  const std::vector<uint8_t> header = {
      40, 0, 0, 0,   2, 0, 0, 0,   2, 0, 0, 0,  // size, width, height (positive: bottom-up)
      1, 0,   32, 0,   0, 0, 0, 0,  16, 0, 0, 0,  // planes, bits, BI_RGB, image bytes
      0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0};  // resolution, colours
  // clang-format on
  EXPECT_EQ(std::vector<uint8_t>(block->begin(), block->begin() + 40), header);
  EXPECT_EQ(std::vector<uint8_t>(block->begin() + 40, block->end()),
            (std::vector<uint8_t>{9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(DibBlock, OddSizesKeepWidthHeightAndByteCount) {
  Image image = Image::blank(3, 5);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i);
  const auto block = dib_block(image);
  ASSERT_TRUE(block.has_value());
  ASSERT_EQ(block->size(), 40u + 60u);
  EXPECT_EQ(u32_at(*block, 4), 3u);
  EXPECT_EQ(u32_at(*block, 8), 5u);
  EXPECT_EQ(u32_at(*block, 20), 60u);
  for (uint32_t row = 0; row < 5; ++row) {  // block row `row` is image row 4 - row
    EXPECT_EQ(block->at(40 + row * 12), uint8_t((4 - row) * 12)) << row;
  }
}

TEST(DibBlock, RefusesImagesWithoutPixels) {
  Image short_pixels = Image::blank(2, 2);
  short_pixels.pixels.resize(12);
  for (const Image& image : {Image{}, Image::blank(0, 3), short_pixels}) {
    EXPECT_FALSE(dib_block(image).has_value());
  }
}

TEST(UnicodeTextBlock, LineFeedsBecomeCrLfAndOneNulEnds) {
  const struct {
    std::string_view text;
    std::u16string_view units;  // without the terminating NUL
  } cases[] = {
      {"a\nb", u"a\r\nb"},
      {"", u""},
      {"\n\n", u"\r\n\r\n"},
      {"a\r\nb", u"a\r\r\nb"},          // a CR already there stays
      {"tab\there\r", u"tab\there\r"},  // nothing else changes
      {"\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80\n", u"\u00E9t\u00E9 \U0001F600\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> expected = utf16_bytes(c.units);
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(unicode_text_block(c.text), expected) << c.text;
  }
  EXPECT_EQ(unicode_text_block("a\nb").size(), 10u);  // a, CR, LF, b, NUL
}

TEST(FileDropBlock, WideHeaderThenThePathAndTwoNuls) {
  const auto block = file_drop_block(u"C:\\a.mp4");  // 8 characters
  ASSERT_EQ(block.size(), 20u + 2u * (8u + 2u));
  EXPECT_EQ(u32_at(block, 0), 20u);  // pFiles
  EXPECT_EQ(u32_at(block, 4), 0u);   // pt.x
  EXPECT_EQ(u32_at(block, 8), 0u);   // pt.y
  EXPECT_EQ(u32_at(block, 12), 0u);  // fNC
  EXPECT_EQ(u32_at(block, 16), 1u);  // fWide
  std::vector<uint8_t> list = utf16_bytes(u"C:\\a.mp4");
  list.insert(list.end(), {0, 0, 0, 0});
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 20, block.end()), list);
}

TEST(FileDropBlock, CharactersBeyondTheBmpStayAsSurrogatePairs) {
  const std::u16string path = u"D:\\\U0001F600.gif";
  const auto block = file_drop_block(path);
  ASSERT_EQ(block.size(), 20u + 2u * (path.size() + 2u));
  EXPECT_EQ(u16_at(block, 20 + 3 * 2), 0xD83Du);
  EXPECT_EQ(u16_at(block, 20 + 4 * 2), 0xDE00u);
  EXPECT_EQ(u16_at(block, block.size() - 4), 0u);
  EXPECT_EQ(u16_at(block, block.size() - 2), 0u);
}

}  // namespace
}  // namespace tessivo
