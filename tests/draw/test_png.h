#pragma once
// Writes pixmaps as RGBA PNG files for a person to look at (the colours un-premultiplied).

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "../support/test_support.h"
#include "draw/pixmap.h"

namespace tessivo::test {

inline void append_be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

inline void append_chunk(std::string& out, const char* type, const std::string& data) {
  append_be32(out, uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  append_be32(out,
              uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

inline std::string png_of(ConstPixmapView pixmap) {
  std::string raw;
  for (int y = 0; y < pixmap.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < pixmap.width; ++x) {
      const uint8_t* p = pixmap.pixel(x, y);
      const uint32_t a = p[3];
      const auto plain = [a](uint32_t c) {
        return a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a);
      };
      raw.push_back(char(plain(p[2])));
      raw.push_back(char(plain(p[1])));
      raw.push_back(char(plain(p[0])));
      raw.push_back(char(a));
    }
  }
  uLongf size = compressBound(uLong(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
  packed.resize(size);
  std::string header;
  append_be32(header, uint32_t(pixmap.width));
  append_be32(header, uint32_t(pixmap.height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  append_chunk(png, "IHDR", header);
  append_chunk(png, "IDAT", packed);
  append_chunk(png, "IEND", "");
  return png;
}

inline std::filesystem::path write_png(const std::string& name, ConstPixmapView pixmap) {
  const auto path = output_dir() / name;
  write_file(path, png_of(pixmap));
  return path;
}

}  // namespace tessivo::test
