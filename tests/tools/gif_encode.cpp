// gif_encode FRAMES WIDTH HEIGHT FPS FROM TO OUT
// Encodes raw frames (WIDTH x HEIGHT x 4 bytes each: blue, green, red, ignored; "-" reads them
// from standard input) as the program's GIF export does, frame k at k / FPS seconds, the kept
// range FROM to TO in seconds, into OUT. Prints only errors, and then ends with exit code 1.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gif/gif_export.h"

namespace {

using namespace tessivo;

class RawFrames : public GifFrameSource {
 public:
  RawFrames(std::FILE* in, uint32_t width, uint32_t height, double fps) : in_(in), fps_(fps) {
    frame_.width = width;
    frame_.height = height;
    frame_.pixels.resize(std::size_t{width} * height * 4);
  }

  Result<const VideoFrame*> next_frame() override {
    const std::size_t got = std::fread(frame_.pixels.data(), 1, frame_.pixels.size(), in_);
    if (got < frame_.pixels.size()) {
      if (std::ferror(in_)) return fail(std::string("reading the frames: ") + std::strerror(errno));
      return nullptr;  // a last part frame is dropped
    }
    frame_.time = export_ticks(static_cast<double>(count_++) / fps_);
    return &frame_;
  }

 private:
  std::FILE* in_;
  double fps_;
  uint64_t count_ = 0;
  VideoFrame frame_;
};

class FileOutput : public ByteOutput {
 public:
  explicit FileOutput(std::FILE* out) : out_(out) {}
  Result<void> write(std::span<const uint8_t> bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
      return fail(std::string("writing the GIF: ") + std::strerror(errno));
    }
    return {};
  }

 private:
  std::FILE* out_;
};

bool number(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  double width = 0, height = 0, fps = 0, from = 0, to = 0;
  if (argc != 8 || !number(argv[2], width) || !number(argv[3], height) || !number(argv[4], fps) ||
      !number(argv[5], from) || !number(argv[6], to) || width < 1 || height < 1 || fps <= 0 ||
      width > 65535 || height > 65535) {
    std::fprintf(stderr, "usage: gif_encode FRAMES WIDTH HEIGHT FPS FROM TO OUT\n");
    return 1;
  }
  const bool from_stdin = std::strcmp(argv[1], "-") == 0;
  std::FILE* in = from_stdin ? stdin : std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "gif_encode: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::FILE* out = std::fopen(argv[7], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "gif_encode: %s: %s\n", argv[7], std::strerror(errno));
    return 1;
  }
  RawFrames frames(in, static_cast<uint32_t>(width), static_cast<uint32_t>(height), fps);
  FileOutput file(out);
  const ExportOutcome outcome =
      encode_gif(frames, static_cast<uint32_t>(width), static_cast<uint32_t>(height), file,
                 export_ticks(from), export_ticks(to), {});
  const bool closed = std::fclose(out) == 0;
  if (!from_stdin) std::fclose(in);
  if (const auto* error = std::get_if<std::string>(&outcome)) {
    std::fprintf(stderr, "gif_encode: %s\n", error->c_str());
    return 1;
  }
  if (!closed) {
    std::fprintf(stderr, "gif_encode: writing the GIF: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
