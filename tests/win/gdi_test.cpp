// The GDI canvas, the UI font and text masks, with the real GDI (Liberation Sans under Wine).
#include "win/gdi/gdi.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

namespace tessivo::win {
namespace {

const uint8_t* pixel_at(const GdiCanvas& canvas, int x, int y) {
  return canvas.pixels() + (std::size_t(y) * canvas.width() + x) * 4;
}

TEST(GdiCanvas, OnePixelCanvasHasFourBytes) {
  auto canvas = GdiCanvas::create(1, 1);
  ASSERT_TRUE(canvas.has_value()) << canvas.error().text();
  EXPECT_EQ(canvas->byte_size(), 4u);
  EXPECT_EQ(GetObjectType(canvas->bitmap()), DWORD(OBJ_BITMAP));
  EXPECT_EQ(GetCurrentObject(canvas->dc(), OBJ_BITMAP), canvas->bitmap());
  BITMAP info{};
  ASSERT_TRUE(GetObjectW(canvas->bitmap(), sizeof info, &info));
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmBits, canvas->pixels());
}

TEST(GdiCanvas, WhatGdiDrawsLandsInThePixelsTopDown) {
  auto canvas = GdiCanvas::create(20, 10);
  ASSERT_TRUE(canvas.has_value()) << canvas.error().text();
  const HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  const RECT rect{2, 1, 5, 3};
  FillRect(canvas->dc(), &rect, brush);
  delete_gdi_object(brush);
  SetPixelV(canvas->dc(), 19, 9, RGB(200, 100, 50));
  GdiFlush();
  const uint8_t* filled = pixel_at(*canvas, 3, 1);
  EXPECT_EQ(filled[0], 30);  // blue
  EXPECT_EQ(filled[1], 20);  // green
  EXPECT_EQ(filled[2], 10);  // red
  const uint8_t* corner = pixel_at(*canvas, 19, 9);
  EXPECT_EQ((std::vector<uint8_t>{corner[0], corner[1], corner[2]}),
            (std::vector<uint8_t>{50, 100, 200}));
  int touched = 0;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) touched += pixel_at(*canvas, x, y)[1] != 0;
  }
  EXPECT_EQ(touched, 3 * 2 + 1);  // nothing but the rectangle and the corner
}

TEST(GdiCanvas, DestroyReleasesTheBitmapAndTheDc) {
  auto canvas = GdiCanvas::create(8, 8);
  ASSERT_TRUE(canvas.has_value());
  const HBITMAP bitmap = canvas->bitmap();
  const HDC dc = canvas->dc();
  GdiCanvas::destroy(*canvas);
  EXPECT_EQ(GetObjectType(bitmap), 0u);
  EXPECT_EQ(GetObjectType(dc), 0u);
  EXPECT_FALSE(*canvas);
  GdiCanvas::destroy(*canvas);  // a second time does nothing

  HBITMAP dropped = nullptr;
  {
    auto other = GdiCanvas::create(4, 4);
    ASSERT_TRUE(other.has_value());
    dropped = other->bitmap();
  }
  EXPECT_EQ(GetObjectType(dropped), 0u);
}

TEST(GdiCanvas, RefusesSizesWithoutPixels) {
  for (const auto& [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 5}}) {
    auto canvas = GdiCanvas::create(w, h);
    ASSERT_FALSE(canvas.has_value());
    EXPECT_EQ(canvas.error().code(), uint32_t{ERROR_INVALID_PARAMETER});
  }
}

TEST(UiFont, CharacterHeightWeightAndFace) {
  for (const bool semibold : {false, true}) {
    auto font = create_ui_font(20, semibold);
    ASSERT_TRUE(font.has_value()) << font.error().text();
    LOGFONTW lf{};
    ASSERT_TRUE(GetObjectW(font->get(), sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, semibold ? FW_SEMIBOLD : FW_NORMAL);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, L"Segoe UI Variable Text");

    auto canvas = GdiCanvas::create(1, 1);
    ASSERT_TRUE(canvas.has_value());
    const HGDIOBJ before = SelectObject(canvas->dc(), font->get());
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(canvas->dc(), &tm));
    SelectObject(canvas->dc(), before);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);  // a character height, not a cell
  }
}

struct Ink {
  int count = 0, strong = 0, partial = 0;
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // right, bottom inclusive
};

Ink ink_of(const TextMask& mask, int from_row = 0, int to_row = -1) {
  if (to_row < 0) to_row = mask.height;
  Ink ink;
  for (int y = from_row; y < to_row; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      const uint8_t c = mask.coverage[std::size_t(y) * mask.width + x];
      if (c == 0) continue;
      ++ink.count;
      ink.strong += c == 255;
      ink.partial += c < 255;
      ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

TEST(TextMask, CoversAKnownTextInsideItsBox) {
  const int margin = 4;
  auto mask = render_text_mask("Hello", 24, margin, 5);
  ASSERT_TRUE(mask.has_value()) << mask.error().text();
  ASSERT_EQ(mask->coverage.size(), std::size_t(mask->width) * mask->height);
  EXPECT_GE(mask->line_height, 24);
  EXPECT_LE(mask->line_height, 48);
  EXPECT_EQ(mask->height, mask->line_height + 2 * margin);
  const int text_width = mask->width - 2 * margin;
  EXPECT_GT(text_width, 24);                       // five letters are wider than one em
  EXPECT_LT(text_width, 120);                      // and narrower than five
  EXPECT_EQ(mask->caret_x, mask->width - margin);  // the caret after the last letter
  EXPECT_EQ(mask->caret_y, margin);

  const Ink ink = ink_of(*mask);
  EXPECT_GT(ink.strong, 40);   // opaque stems
  EXPECT_GT(ink.partial, 10);  // grey-scale edges
  // The glyphs stay in the line's box, give or take a pixel of overhang at the sides.
  EXPECT_GE(ink.top, margin);
  EXPECT_LT(ink.bottom, margin + mask->line_height);
  EXPECT_GE(ink.left, margin - 1);
  EXPECT_LE(ink.right, mask->width - margin);
  // "H" starts at the left of the box and "o" ends near its right.
  EXPECT_LE(ink.left, margin + 4);
  EXPECT_GE(ink.right, mask->width - margin - 5);
}

TEST(TextMask, EmptyTextIsOneEmptyLine) {
  auto mask = render_text_mask("", 20, 3, 0);
  ASSERT_TRUE(mask.has_value()) << mask.error().text();
  EXPECT_EQ(mask->width, 1 + 2 * 3);
  EXPECT_EQ(mask->height, mask->line_height + 2 * 3);
  EXPECT_EQ(mask->caret_x, 3);
  EXPECT_EQ(mask->caret_y, 3);
  EXPECT_EQ(ink_of(*mask).count, 0);
}

TEST(TextMask, TrailingLineFeedGivesAnEmptyLastLineWithTheCaret) {
  auto one = render_text_mask("ab", 20, 2, 2);
  auto two = render_text_mask("ab\n", 20, 2, 3);
  ASSERT_TRUE(one.has_value() && two.has_value());
  EXPECT_EQ(two->width, one->width);
  EXPECT_EQ(two->height, 2 * two->line_height + 4);
  EXPECT_EQ(two->caret_x, 2);
  EXPECT_EQ(two->caret_y, 2 + two->line_height);
  EXPECT_EQ(ink_of(*two, 2 + two->line_height).count, 0);  // nothing drawn on the empty line
}

TEST(TextMask, SecondLineIsDrawnOneLineLower) {
  auto mask = render_text_mask("I\nWWW", 20, 2, 1);
  ASSERT_TRUE(mask.has_value());
  const int split = 2 + mask->line_height;
  const Ink first = ink_of(*mask, 0, split), second = ink_of(*mask, split);
  EXPECT_GT(first.count, 0);
  EXPECT_GT(second.count, first.count);  // "WWW" holds more ink than "I"
  EXPECT_GT(second.right, first.right);
  EXPECT_EQ(mask->caret_y, 2);
  // The caret after "I" stands just right of its ink.
  EXPECT_GE(mask->caret_x, first.right - 1);
  EXPECT_LE(mask->caret_x, first.right + 4);
}

TEST(TextMask, CaretInsideACharacterOrBeyondTheTextGoesToTheEnd) {
  const std::string text = "a\xC3\xA9";  // "aé": é takes bytes 1 and 2
  auto end = render_text_mask(text, 20, 2, text.size());
  auto inside = render_text_mask(text, 20, 2, 2);
  auto beyond = render_text_mask(text, 20, 2, 99);
  auto middle = render_text_mask(text, 20, 2, 1);
  ASSERT_TRUE(end && inside && beyond && middle);
  EXPECT_EQ(end->caret_x, end->width - 2);
  EXPECT_EQ(inside->caret_x, end->caret_x);
  EXPECT_EQ(beyond->caret_x, end->caret_x);
  EXPECT_GT(middle->caret_x, 2);             // after "a"
  EXPECT_LT(middle->caret_x, end->caret_x);  // before "é"
}

}  // namespace
}  // namespace tessivo::win
