#pragma once
// A small GIF89a reader of the tests' own: the blocks as they stand in the file, each frame's
// indices LZW-decoded, and the picture shown after each frame (disposal "leave in place",
// transparent pixels keep what was there). Anything it cannot read is a test failure.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessivo::test {

struct GifFrame {
  uint32_t delay = 0;
  uint8_t control_flags = 0;
  std::optional<uint8_t> transparent;
  uint32_t left = 0, top = 0, width = 0, height = 0;
  uint8_t descriptor_flags = 0;
  std::vector<std::array<uint8_t, 3>> palette;
  uint8_t min_code_size = 0;
  std::vector<std::size_t> block_sizes;     // of the image data's sub-blocks
  std::size_t clear_codes = 0;              // after the first
  std::vector<std::size_t> table_at_clear;  // the decoder's table size at each of those
  std::vector<uint8_t> indices;
  std::vector<uint8_t> shown;  // the whole picture afterwards, blue, green, red, 255
};

struct GifFile {
  uint32_t width = 0, height = 0;
  uint8_t screen_flags = 0;
  bool loops_forever = false;
  std::vector<GifFrame> frames;
  std::size_t size = 0;
};

class GifParser {
 public:
  explicit GifParser(const std::vector<uint8_t>& bytes) : b_(bytes) {}

  std::optional<GifFile> parse() {
    GifFile gif;
    gif.size = b_.size();
    if (!take_text("GIF89a")) return fail("no GIF89a header");
    gif.width = u16(), gif.height = u16();
    gif.screen_flags = u8();
    u8(), u8();
    if (gif.screen_flags & 0x80) return fail("a global colour table");
    std::optional<GifFrame> control;
    std::vector<uint8_t> canvas(std::size_t{gif.width} * gif.height * 4, 0);
    while (ok_) {
      const uint8_t kind = u8();
      if (kind == 0x3B) {
        if (at_ != b_.size()) return fail("bytes after the trailer");
        return gif;
      }
      if (kind == 0x21) {
        const uint8_t label = u8();
        if (label == 0xFF) {
          const std::vector<uint8_t> app = sub_blocks();
          if (app.size() == 11 + 3 && std::string(app.begin(), app.begin() + 11) == "NETSCAPE2.0" &&
              app[11] == 1 && app[12] == 0 && app[13] == 0) {
            gif.loops_forever = true;
          }
        } else if (label == 0xF9) {
          if (u8() != 4) return fail("a graphic control extension of another size");
          GifFrame frame;
          frame.control_flags = u8();
          frame.delay = u16();
          const uint8_t transparent = u8();
          if (frame.control_flags & 1) frame.transparent = transparent;
          if (u8() != 0) return fail("no terminator after the graphic control extension");
          control = frame;
        } else {
          sub_blocks();
        }
        continue;
      }
      if (kind != 0x2C) return fail("an unknown block");
      GifFrame frame = control.value_or(GifFrame{});
      control.reset();
      frame.left = u16(), frame.top = u16(), frame.width = u16(), frame.height = u16();
      frame.descriptor_flags = u8();
      if (frame.descriptor_flags & 0x80) {
        const std::size_t entries = std::size_t{2} << (frame.descriptor_flags & 7);
        for (std::size_t i = 0; i < entries; ++i) frame.palette.push_back({u8(), u8(), u8()});
      }
      frame.min_code_size = u8();
      const std::vector<uint8_t> data = sub_blocks(&frame.block_sizes);
      if (!ok_) break;
      if (!decode(data, frame)) return fail("LZW data that does not decode: " + error_);
      if (frame.left + frame.width > gif.width || frame.top + frame.height > gif.height) {
        return fail("a frame beyond the screen");
      }
      for (uint32_t y = 0; y < frame.height; ++y) {
        for (uint32_t x = 0; x < frame.width; ++x) {
          const uint8_t index = frame.indices[std::size_t{y} * frame.width + x];
          if (frame.transparent && index == *frame.transparent) continue;
          if (index >= frame.palette.size()) return fail("an index beyond the colour table");
          uint8_t* p = &canvas[((std::size_t{frame.top} + y) * gif.width + frame.left + x) * 4];
          const auto& c = frame.palette[index];
          p[0] = c[2], p[1] = c[1], p[2] = c[0], p[3] = 255;
        }
      }
      frame.shown = canvas;
      gif.frames.push_back(std::move(frame));
    }
    return fail("the file ends without a trailer");
  }

  std::string error;

 private:
  std::nullopt_t fail(std::string why) {
    if (error.empty()) error = why + " at byte " + std::to_string(at_);
    ok_ = false;
    return std::nullopt;
  }
  uint8_t u8() {
    if (at_ >= b_.size()) {
      ok_ = false;
      return 0;
    }
    return b_[at_++];
  }
  uint32_t u16() {
    const uint32_t low = u8();
    return low | uint32_t{u8()} << 8;
  }
  bool take_text(std::string_view text) {
    for (char c : text) {
      if (u8() != static_cast<uint8_t>(c)) return false;
    }
    return true;
  }
  std::vector<uint8_t> sub_blocks(std::vector<std::size_t>* sizes = nullptr) {
    std::vector<uint8_t> data;
    for (;;) {
      const uint8_t n = u8();
      if (!ok_ || n == 0) break;
      if (sizes) sizes->push_back(n);
      for (uint8_t i = 0; i < n; ++i) data.push_back(u8());
    }
    return data;
  }

  bool decode(const std::vector<uint8_t>& data, GifFrame& frame) {
    const uint32_t min = frame.min_code_size;
    const uint32_t clear = 1u << min, end = clear + 1;
    std::vector<std::vector<uint8_t>> table;
    uint32_t width = min + 1;
    auto reset = [&] {
      table.assign(clear + 2, {});
      for (uint32_t i = 0; i < clear; ++i) table[i] = {static_cast<uint8_t>(i)};
      width = min + 1;
    };
    reset();
    std::size_t bit = 0;
    auto code = [&]() -> std::optional<uint32_t> {
      if (bit + width > data.size() * 8) return std::nullopt;
      uint32_t value = 0;
      for (uint32_t i = 0; i < width; ++i, ++bit) {
        value |= ((data[bit / 8] >> (bit % 8)) & 1u) << i;
      }
      return value;
    };
    std::optional<uint32_t> previous;
    bool first = true;
    for (;;) {
      const auto c = code();
      if (!c) return error_ = "no end code", false;
      if (*c == clear) {
        if (!first) ++frame.clear_codes, frame.table_at_clear.push_back(table.size());
        first = false;
        reset();
        previous.reset();
        continue;
      }
      if (first) return error_ = "no clear code first", false;
      if (*c == end) break;
      std::vector<uint8_t> entry;
      if (*c < table.size() && !(table[*c].empty())) {
        entry = table[*c];
        if (previous && table.size() < 4096) {
          std::vector<uint8_t> added = table[*previous];
          added.push_back(entry[0]);
          table.push_back(added);
        }
      } else if (*c == table.size() && previous) {
        entry = table[*previous];
        entry.push_back(entry[0]);
        if (table.size() < 4096) table.push_back(entry);
      } else {
        return error_ = "code " + std::to_string(*c) + " beyond the table", false;
      }
      frame.indices.insert(frame.indices.end(), entry.begin(), entry.end());
      previous = *c;
      if (table.size() == (1u << width) && width < 12) ++width;
    }
    if (frame.indices.size() != std::size_t{frame.width} * frame.height) {
      return error_ = "a pixel count other than the frame's", false;
    }
    return true;
  }

  const std::vector<uint8_t>& b_;
  std::size_t at_ = 0;
  bool ok_ = true;
  std::string error_;
};

inline GifFile parse_gif(const std::vector<uint8_t>& bytes) {
  GifParser parser(bytes);
  auto gif = parser.parse();
  EXPECT_TRUE(gif) << parser.error;
  return gif.value_or(GifFile{});
}

}  // namespace tessivo::test
